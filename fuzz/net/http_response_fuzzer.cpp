// An HTTP response from a hostile server: the status line, the headers and the body
// (chunked, of announced length or to the end), read from memory in pieces of a size the
// input's first byte chooses. Checks what must hold whatever comes: the body never holds
// more than arrived, nor more than an announced length.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/http_response.h"
#include "net/transfer_sinks.h"

using namespace tembrovia::net;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  MemorySource source(bytes, piece);
  Deadline deadline = Deadline::Total(0);
  ResponseHead head;
  if (!ReadResponseHead(source, deadline, head).ok()) return 0;
  if (head.status < 0 || head.status > 999) std::abort();
  MemorySink sink(1 << 20);
  uint64_t received = 0;
  const uint64_t stopAt = data[0] & 0x80 ? 17 : UINT64_MAX;
  const TransferError error =
      ReadResponseBody(source, head, sink, 0, [&](uint64_t got) { return got < stopAt; }, received);
  if (received != sink.bytes().size() || received > bytes.size()) std::abort();
  if (error.ok() && head.contentLength && !head.chunked && received > *head.contentLength) std::abort();
  return 0;
}
