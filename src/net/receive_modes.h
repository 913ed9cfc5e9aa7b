// The three ways a script receives from a connection (ReceiveData): everything that comes,
// a number of bytes, or a line. Each returns what it collected with a completion flag that
// is false when the receive ended by the timeout, the user quitting or a failure before it
// had what it asked for; nothing here fails outright.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/net_status.h"
#include "net/net_wait.h"
#include "net/tcp_connection.h"

namespace tembrovia::net {

// The most one receive returns; more stays for the next one. Bounds the memory a peer can
// make one call hold.
constexpr size_t kReceiveLimit = size_t{16} << 20;

struct Received {
  std::string data;
  bool complete = false;
  NetStatus status;  // how the receive ended (kClosed for a peer that went away ...)
};

// Everything that arrives until the peer closes (complete when at least one byte came) or,
// with wait, nothing arrives for the network timeout (not complete); without wait, until a
// look finds nothing (complete). Stops at limit bytes, not complete.
Received ReceiveEverything(TcpConnection& connection, bool wait, int64_t timeoutMs, NetWaiter& waiter,
                           size_t limit = kReceiveLimit);
// Exactly count bytes; fewer, not complete, when the timeout or the end comes first.
Received ReceiveCount(TcpConnection& connection, size_t count, int64_t timeoutMs, NetWaiter& waiter);
// The bytes up to a line feed (consumed, not returned), carriage returns dropped; a line
// longer than limit ends at limit, not complete, the rest left to read.
Received ReceiveOneLine(TcpConnection& connection, int64_t timeoutMs, NetWaiter& waiter,
                        size_t limit = kReceiveLimit);

}  // namespace tembrovia::net
