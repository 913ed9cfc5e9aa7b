/*
 * Splits http, https and ftp URLs into scheme, credentials, host, port and path, builds the
 * escaped request forms from the parts that were already split, and resolves redirect targets
 * against the current URL. One scheme table serves the parser, DefaultPort and ResolveLocation.
 * Escaping happens only after the host part has been cut out, so a `%` in the path can never
 * change which host is reached.
 */
#include "net/transfer_url.h"

#include <array>

namespace tembrovia::net {
namespace {

struct SchemeEntry {
  const char* prefix;
  Scheme scheme;
  uint16_t port;
};

// Prefix, scheme and default port. Parsing and redirect resolution both look prefixes up here, so
// a new scheme needs only a row.
constexpr std::array<SchemeEntry, 3> kSchemes{{
    {"http://", Scheme::kHttp, 80},
    {"https://", Scheme::kHttps, 443},
    {"ftp://", Scheme::kFtp, 21},
}};

// Folds ASCII letters only, and bytes from 128 up stay as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

// Example: a space becomes "%20", "~" (126) becomes "%7e", and each byte of a UTF-8 "é" becomes
// "%c3" and "%a9". Letters, digits, "/", "?", "&" and "=" pass through unchanged.
bool IsEscaped(unsigned char c) {
  if (c <= 32 || c > 122) return true;
  switch (c) {
    case '"': case '<': case '>': case '%': case '\\': case '^': case '[': case ']':
    case '`': case '+': case '$': case ',':
      return true;
    default: return false;
  }
}

// Every byte that `escaped` picks as "%xx" (lower-case hexadecimal digits).
template <class Picks>
std::string EscapeBytes(std::string_view text, Picks escaped) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const unsigned char c : text) {
    if (escaped(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A redirect's path is sent as it came, except for bytes no request line may hold.
std::string KeepForRequest(std::string_view text) {
  // Existing "%xx" sequences are kept as they are. Example: "/a b%20c" becomes "/a%20b%20c".
  return EscapeBytes(text, [](unsigned char c) { return c <= 32 || c >= 127; });
}

bool HasControl(std::string_view text) {
  for (const unsigned char c : text) {
    if (c < 32 || c == 127) return true;
  }
  return false;
}

}  // namespace

uint16_t DefaultPort(Scheme scheme) {
  for (const SchemeEntry& entry : kSchemes) {
    if (entry.scheme == scheme) return entry.port;
  }
  return 0;
}

std::string EscapeUrl(std::string_view text) { return EscapeBytes(text, IsEscaped); }

ErrorCode ParseTransferUrl(std::string_view url, bool escape, TransferUrl& parsed) {
  parsed = TransferUrl{};
  const SchemeEntry* scheme = nullptr;
  for (const SchemeEntry& entry : kSchemes) {
    if (StartsWithNoCase(url, entry.prefix)) scheme = &entry;
  }
  if (!scheme) return ERR_UNKPROTOCOL;
  parsed.scheme = scheme->scheme;
  parsed.port = scheme->port;
  const std::string_view rest = url.substr(std::string_view(scheme->prefix).size());
  const size_t slash = rest.find('/');
  std::string_view hostPart = rest.substr(0, slash);
  // The host part ends at the first "/". A "@" or ":" after that point belongs to the path.
  parsed.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  const bool ftp = parsed.scheme == Scheme::kFtp;
  if (ftp) {
    // ";type=" and one letter at the end of the path.
    const size_t size = parsed.path.size();
    // ";type=" plus one letter is 7 bytes. Example: "/pub/f;type=I" gives ftpType 'i' and path
    // "/pub/f". Any letter other than i or a is rejected.
    if (size >= 7 && StartsWithNoCase(std::string_view(parsed.path).substr(size - 7), ";type=")) {
      const char type = Lower(parsed.path[size - 1]);
      if (type != 'i' && type != 'a') return ERR_BADURL;
      parsed.ftpType = type;
      parsed.path.resize(size - 7);
      if (parsed.path.empty()) parsed.path = "/";
    }
    // The FTP path goes into a command line as it is.
    if (HasControl(parsed.path)) return ERR_BADURL;
  }
  // Searching from the right lets a user name contain "@". The first ":" splits user from
  // password, so the password may contain ":". Both must be non-empty.
  const size_t at = hostPart.rfind('@');
  if (at != std::string_view::npos) {
    if (!ftp) return ERR_BADURL;
    const std::string_view credentials = hostPart.substr(0, at);
    const size_t colon = credentials.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= credentials.size()) return ERR_BADURL;
    parsed.user = std::string(credentials.substr(0, colon));
    parsed.password = std::string(credentials.substr(colon + 1));
    if (HasControl(parsed.user) || HasControl(parsed.password)) return ERR_BADURL;
    hostPart = hostPart.substr(at + 1);
  } else if (ftp) {
    parsed.user = "anonymous";
    parsed.password = kAnonymousPassword;
  }
  parsed.hostPart = std::string(hostPart);
  // The port check: at most 5 digits and no value above 65535, which fits uint32 without overflow.
  // Port 0 and an empty port after ":" are both rejected.
  const size_t colon = hostPart.find(':');
  parsed.host = std::string(hostPart.substr(0, colon));
  if (colon != std::string_view::npos) {
    const std::string_view digits = hostPart.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return ERR_BADURL;
    uint32_t port = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return ERR_BADURL;
      port = port * 10 + static_cast<uint32_t>(c - '0');
    }
    if (port == 0 || port > 65535) return ERR_BADURL;
    parsed.port = static_cast<uint16_t>(port);
  }
  if (parsed.host.empty() || HasControl(parsed.host)) return ERR_BADURL;
  if (escape) {
    parsed.requestPath = EscapeUrl(parsed.path);
    // The proxy URL is rebuilt from hostPart, which never holds the credentials, so user and
    // password never appear in requestUrl.
    parsed.requestUrl = EscapeUrl(std::string(scheme->prefix) + parsed.hostPart + parsed.path);
  } else {
    parsed.requestPath = KeepForRequest(parsed.path);
    parsed.requestUrl = KeepForRequest(std::string(scheme->prefix) + parsed.hostPart + parsed.path);
  }
  return ERR_NONE;
}

std::string ResolveLocation(const TransferUrl& current, std::string_view location) {
  // An absolute URL: letters (and + - .) up to "://".
  const size_t separator = location.find("://");
  if (separator != std::string_view::npos && separator > 0) {
    bool schemeLike = true;
    for (size_t i = 0; i < separator; ++i) {
      const char c = Lower(location[i]);
      schemeLike &= (c >= 'a' && c <= 'z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    }
    if (schemeLike) return std::string(location);
  }
  std::string prefix;
  for (const SchemeEntry& entry : kSchemes) {
    if (entry.scheme == current.scheme) prefix = entry.prefix;
  }
  if (location.starts_with("//")) return prefix + std::string(location.substr(2));
  const std::string origin = prefix + current.hostPart;
  if (location.starts_with("/")) return origin + std::string(location);
  // Beside the current path: its folder, without a query.
  std::string folder = current.path.substr(0, current.path.find('?'));
  // The path always starts with "/", so rfind finds a slash and the folder keeps its trailing "/".
  folder.resize(folder.rfind('/') + 1);
  if (location.empty()) return origin + current.path;
  if (location.starts_with("?")) return origin + current.path.substr(0, current.path.find('?')) + std::string(location);
  return origin + folder + std::string(location);
}

}  // namespace tembrovia::net
