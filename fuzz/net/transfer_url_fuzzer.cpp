// DownloadFile's URLs and the Location values of redirects: taken apart, escaped, resolved.
// Whatever the text, the request path holds no byte a request line may not (no controls,
// no blanks), so nothing a URL holds can add a header.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/transfer_url.h"

using namespace tembrovia::net;

namespace {

void CheckRequestText(const std::string& text) {
  for (const unsigned char c : text) {
    if (c <= 32 || c == 127) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  const std::string_view url = input.substr(0, split);
  const std::string_view location = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  for (const bool escape : {true, false}) {
    TransferUrl parsed;
    if (ParseTransferUrl(url, escape, parsed) != tembrovia::ERR_NONE) continue;
    CheckRequestText(parsed.requestPath);
    CheckRequestText(parsed.requestUrl);
    if (parsed.host.empty() || parsed.port == 0) std::abort();
    TransferUrl next;
    if (ParseTransferUrl(ResolveLocation(parsed, location), false, next) == tembrovia::ERR_NONE) {
      CheckRequestText(next.requestPath);
    }
  }
  return 0;
}
