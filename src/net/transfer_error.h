// How a download or upload failed: the error code with the arguments its message takes.
#pragma once

#include <cstdint>
#include <string>

#include "common/error_codes.h"
#include "net/net_status.h"
#include "net/tcp_connection.h"

namespace tembrovia::net {

struct TransferError {
  ErrorCode code = ERR_NONE;
  std::string text;    // the message's "%s"
  int64_t number = 0;  // the message's "%ld"

  bool ok() const { return code == ERR_NONE; }
  static TransferError Of(ErrorCode code, int64_t number = 0) { return {code, {}, number}; }
  static TransferError WithText(ErrorCode code, std::string text) { return {code, std::move(text), 0}; }
};

// Where downloaded bytes go; a sink that refuses bytes (memory, a write error) says why.
class TransferSink : public ByteSink {
 public:
  TransferError failure;
};

// A receive that failed: ERR_RECVTIMEOUT, ERR_RECVCLOSED, ERR_USERABORT (the user quit),
// ERR_HTTPERROR 1004 (a line past its limit) or ERR_RECVUNKNOWN.
TransferError ReceiveFailure(const NetStatus& status);

}  // namespace tembrovia::net
