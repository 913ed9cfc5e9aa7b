// The URLs of DownloadFile and UploadFile: scheme, host, port, path, FTP credentials and
// representation type. A URL is taken apart first and only its path is escaped for the
// request afterwards, so escaped bytes can never move the host or the credentials.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error_codes.h"

namespace tembrovia::net {

enum class Scheme : uint8_t { kHttp, kHttps, kFtp };

struct TransferUrl {
  Scheme scheme = Scheme::kHttp;
  std::string host;
  uint16_t port = 0;
  std::string hostPart;     // host and port as written (no credentials)
  std::string path;         // from the first "/" on, as written ("/" when there was none)
  std::string requestPath;  // the path as the request line names it
  std::string requestUrl;   // the whole URL as a proxy is asked for it
  std::string user;         // FTP: "anonymous" when the URL names none
  std::string password;
  char ftpType = 0;         // FTP: 'i' or 'a' from ";type=", 0 when the URL has none
};

// The anonymous FTP login's password.
inline constexpr const char* kAnonymousPassword = "guest@example.com";

// Takes a URL apart: ERR_UNKPROTOCOL for a scheme other than http, https and ftp,
// ERR_BADURL for a malformed host part, port or type. escape: the request path is the
// escaped path (a URL from a script); false keeps it as it is (a redirect's Location), but
// for bytes that could never stand in a request line.
ErrorCode ParseTransferUrl(std::string_view url, bool escape, TransferUrl& parsed);

// Every byte of value 32 or less or above 122, and each of " < > % \ ^ [ ] ` + $ , as
// "%xx" (lower-case hexadecimal digits).
std::string EscapeUrl(std::string_view text);

// A redirect's target as a whole URL: an absolute one as it is, "//host/..." with the
// current scheme, "/path" on the current host, anything else beside the current path.
std::string ResolveLocation(const TransferUrl& current, std::string_view location);

// The default port of a scheme.
uint16_t DefaultPort(Scheme scheme);

}  // namespace tembrovia::net
