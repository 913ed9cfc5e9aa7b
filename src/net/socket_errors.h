// The texts of socket failures, as ERR_SOCKET shows them ("The following network error
// occurred:\n%s"). Failures are named by the reference socket codes (10061 ...): Linux errno
// values and resolver errors are mapped onto them, so a script sees the same texts on every
// platform.
#pragma once

#include <string>

#include "net/net_status.h"

namespace tembrovia::net {

// Which call failed: connect, bind and listen failures and name lookups have short texts of
// their own for the common cases; anything else shows the code's full text.
enum class SocketCall : uint8_t { kConnect, kBind, kListen, kLookup, kOther };

// The reference code of an errno value; 0 when it has none.
int SocketCodeOfErrno(int error);
// The reference code of a getaddrinfo result (EAI_...) or of an h_errno value (lookup: true
// for gethostbyname-style results).
int SocketCodeOfResolver(int error, bool hostErrno);

// The text of a reference code: -2 "closed", -1 "timeout", other values <= 0 "unknown error",
// then the call's short text, then the code's own text ("Unknown error" when it has none).
std::string SocketErrorText(int code, SocketCall call);
// The text of a status: its detail when it has one, else that of its outcome or code.
std::string SocketErrorText(const NetStatus& status, SocketCall call);

}  // namespace tembrovia::net
