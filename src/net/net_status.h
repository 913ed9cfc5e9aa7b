// How a network operation ended: fine, one of the player's own outcomes (timeout, the peer
// closing, the user quitting, a line that never ends), or a socket failure named by its
// reference code (10061 for a refused connection ...), whose text socket_errors.h gives.
#pragma once

#include <cstdint>
#include <string>

namespace tembrovia::net {

enum class NetResult : uint8_t {
  kOk,
  kTimeout,   // the network timeout passed without progress
  kClosed,    // the peer closed the connection
  kStopped,   // the user asked to quit during the wait
  kTooLong,   // a line or a reply went past its limit
  kFailed,    // a socket failure: code (and maybe detail) tell which
};

struct NetStatus {
  NetResult result = NetResult::kOk;
  int code = 0;        // kFailed: the reference socket code
  std::string detail;  // kFailed: a text of our own that replaces the code's (TLS)

  bool ok() const { return result == NetResult::kOk; }
  static NetStatus Of(NetResult result) { return NetStatus{result, 0, {}}; }
  // A failure from a Linux errno value.
  static NetStatus FromErrno(int error);
  static NetStatus Failed(int code, std::string detail = {}) {
    return NetStatus{NetResult::kFailed, code, std::move(detail)};
  }
};

}  // namespace tembrovia::net
