/*
 * Each mode moves bytes from TcpConnection's buffer into the result, Consumes exactly what it
 * copied, and calls Fill for more. The idle deadline makes the timeout count from the last bytes
 * that arrived.
 */
#include "net/receive_modes.h"

#include <algorithm>

namespace tembrovia::net {

Received ReceiveEverything(TcpConnection& connection, bool wait, int64_t timeoutMs, NetWaiter& waiter,
                           size_t limit) {
  Received received;
  Deadline deadline = Deadline::Idle(timeoutMs);
  for (;;) {
    const std::string_view buffered = connection.Buffered();
    // With limit 10 and 8 bytes held, only 2 more are copied; the rest stays buffered for the next
    // receive.
    const size_t take = std::min(buffered.size(), limit - received.data.size());
    received.data.append(buffered.substr(0, take));
    connection.Consume(take);
    if (received.data.size() >= limit) return received;  // more may wait: not complete
    received.status = connection.Fill(deadline, waiter, wait);
    if (received.status.result == NetResult::kClosed) {
      // A close before any byte means nothing came, so the receive is not complete.
      received.complete = !received.data.empty();
      return received;
    }
    if (!received.status.ok()) return received;
    // Fill without wait returns ok with an empty buffer when a read would block; with wait it
    // would have waited or timed out instead.
    if (connection.Buffered().empty()) {  // a look without waiting found nothing
      received.complete = true;
      return received;
    }
  }
}

Received ReceiveCount(TcpConnection& connection, size_t count, int64_t timeoutMs, NetWaiter& waiter) {
  Received received;
  Deadline deadline = Deadline::Idle(timeoutMs);
  while (received.data.size() < count) {
    // Fill returns at once while bytes are still buffered, so leftovers from an earlier receive
    // are used first.
    received.status = connection.Fill(deadline, waiter);
    if (!received.status.ok()) return received;
    const std::string_view buffered = connection.Buffered();
    const size_t take = std::min(buffered.size(), count - received.data.size());
    received.data.append(buffered.substr(0, take));
    connection.Consume(take);
  }
  received.complete = true;
  return received;
}

Received ReceiveOneLine(TcpConnection& connection, int64_t timeoutMs, NetWaiter& waiter, size_t limit) {
  Received received;
  Deadline deadline = Deadline::Idle(timeoutMs);
  received.status = connection.ReadLine(received.data, limit, deadline, waiter);
  received.complete = received.status.ok();
  return received;
}

}  // namespace tembrovia::net
