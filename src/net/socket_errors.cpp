/*
 * Maps Linux errno values and resolver results onto the reference socket codes, and turns codes
 * into display texts. Lookups are linear scans of small constant tables. A call-specific short
 * text is tried before the full one, and a NetStatus is first reduced to its own detail or to a
 * code.
 */
#include "net/socket_errors.h"

#include <netdb.h>

#include <cerrno>
#include <iterator>

namespace tembrovia::net {
namespace {

// One row of a code-to-text table; the texts are string literals with static lifetime.
struct CodeText {
  int code;
  const char* text;
};

// The reference codes and their texts.
constexpr CodeText kCodeTexts[] = {
    {10004, "Interrupted function call"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Resource temporarily unavailable"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on nonsocket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Cannot assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Cannot send after socket shutdown"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10067, "Too many processes"},
    {10091, "Network subsystem is unavailable"},
    {10092, "Winsock.dll version out of range"},
    {10093, "Successful WSAStartup not yet performed"},
    {10101, "Graceful shutdown in progress"},
    {11001, "Host not found"},
    {11002, "Nonauthoritative host not found"},
    {11003, "Nonrecoverable name lookup error"},
    {11004, "Valid name, no data record of requested type"},
};

// The short texts of connect, bind and listen failures.
constexpr CodeText kConnectTexts[] = {
    {10013, "permission denied"}, {10048, "address already in use"}, {10053, "closed"},
    {10054, "closed"},           {10056, "already connected"},      {10060, "timeout"},
    {10061, "connection refused"},
};

// ... and of name lookups.
constexpr CodeText kLookupTexts[] = {{11001, "host not found"}};

struct ErrnoCode {
  int error;
  int code;
};

// Several errno values share one code (EACCES and EPERM, ECONNRESET and EPIPE, ENOBUFS and
// ENOMEM). An unlisted value maps to 0, which SocketErrorText shows as "unknown error".
constexpr ErrnoCode kErrnoCodes[] = {
    {EINTR, 10004},         {EACCES, 10013},        {EPERM, 10013},
    {EFAULT, 10014},        {EINVAL, 10022},        {EMFILE, 10024},
    {ENFILE, 10024},        {EAGAIN, 10035},        {EINPROGRESS, 10036},
    {EALREADY, 10037},      {ENOTSOCK, 10038},      {EBADF, 10038},
    {EDESTADDRREQ, 10039},  {EMSGSIZE, 10040},      {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},   {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046},  {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},    {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},
    {ENETUNREACH, 10051},   {ENETRESET, 10052},     {ECONNABORTED, 10053},
    {ECONNRESET, 10054},    {EPIPE, 10054},         {ENOBUFS, 10055},
    {ENOMEM, 10055},        {EISCONN, 10056},       {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},     {ETIMEDOUT, 10060},     {ECONNREFUSED, 10061},
    {EHOSTDOWN, 10064},     {EHOSTUNREACH, 10065},
};

// Scans [begin, end) in order; the first row with the code wins, and nullptr means none has it.
const char* Find(const CodeText* begin, const CodeText* end, int code) {
  for (const CodeText* entry = begin; entry != end; ++entry) {
    if (entry->code == code) return entry->text;
  }
  return nullptr;
}

}  // namespace

// An unlisted errno gives code 0, so the status is kFailed while its text is "unknown error".
NetStatus NetStatus::FromErrno(int error) { return Failed(SocketCodeOfErrno(error)); }

int SocketCodeOfErrno(int error) {
  for (const ErrnoCode& entry : kErrnoCodes) {
    if (entry.error == error) return entry.code;
  }
  return 0;
}

// hostErrno chooses between the h_errno set and the getaddrinfo EAI_ set. Both map onto codes
// 11001 to 11004, and anything unlisted gives 0.
int SocketCodeOfResolver(int error, bool hostErrno) {
  if (hostErrno) {
    switch (error) {
      case HOST_NOT_FOUND: return 11001;
      case TRY_AGAIN: return 11002;
      case NO_RECOVERY: return 11003;
      case NO_DATA: return 11004;
      default: return 0;
    }
  }
  switch (error) {
    case EAI_NONAME: return 11001;
    case EAI_AGAIN: return 11002;
    case EAI_FAIL: return 11003;
#ifdef EAI_NODATA
    case EAI_NODATA: return 11004;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return 11004;
#endif
    case EAI_MEMORY: return 10055;
    // EAI_SYSTEM puts the real failure in errno, which is read here rather than passed in, so
    // errno must still hold the resolver's value when this runs.
    case EAI_SYSTEM: return SocketCodeOfErrno(errno);
    default: return 0;
  }
}

std::string SocketErrorText(int code, SocketCall call) {
  // -2 and -1 are what the status overload below passes for kClosed and kTimeout.
  if (code == -2) return "closed";
  if (code == -1) return "timeout";
  if (code <= 0) return "unknown error";
  const char* text = nullptr;
  // Example: 10061 from connect gives "connection refused", while from kOther it falls to the full
  // table and gives "Connection refused"; 10065 from connect has no short text and gives "No route
  // to host".
  if (call == SocketCall::kConnect || call == SocketCall::kBind || call == SocketCall::kListen) {
    text = Find(std::begin(kConnectTexts), std::end(kConnectTexts), code);
  } else if (call == SocketCall::kLookup) {
    text = Find(std::begin(kLookupTexts), std::end(kLookupTexts), code);
  }
  if (!text) text = Find(std::begin(kCodeTexts), std::end(kCodeTexts), code);
  // A positive code missing from every table gives "Unknown error", capitalized unlike the
  // "unknown error" for codes <= 0.
  return text ? text : "Unknown error";
}

std::string SocketErrorText(const NetStatus& status, SocketCall call) {
  switch (status.result) {
    case NetResult::kTimeout: return SocketErrorText(-1, call);
    case NetResult::kClosed: return SocketErrorText(-2, call);
    case NetResult::kFailed:
      // A non-empty detail replaces the text of any code.
      if (!status.detail.empty()) return status.detail;
      return SocketErrorText(status.code, call);
    // kOk, kStopped and kTooLong carry no code and all show "unknown error".
    default: return SocketErrorText(0, call);
  }
}

}  // namespace tembrovia::net
