// FTP replies from a hostile server, one after another as the client reads them, and the
// numbers it takes from their texts (a passive address, an announced size).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/ftp_reply.h"

using namespace tembrovia::net;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  MemorySource source(bytes, 7);
  Deadline deadline = Deadline::Total(0);
  for (int replies = 0; replies < 64; ++replies) {
    FtpReply reply;
    if (!ReadFtpReply(source, deadline, reply).ok()) break;
    if (reply.code < 0 || reply.text.size() > bytes.size()) std::abort();
    if (const auto passive = ParsePassiveReply(reply.text)) {
      if (passive->port > 65535) std::abort();
    }
    AnnouncedSize(reply.text);
  }
  return 0;
}
