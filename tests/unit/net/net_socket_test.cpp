// The network engine on loopback sockets: connecting, the receive modes with their
// completion flags and limits, UDP datagrams of no bytes and of more than a read takes,
// servers, the waits' steps and the socket watcher.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "net/receive_modes.h"
#include "net/socket_errors.h"
#include "net/socket_watcher.h"
#include "net/tcp_connection.h"
#include "net/tcp_server.h"

namespace tembrovia::net {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// A connected pair over loopback: ours (a TcpConnection) and the peer's raw socket.
struct Pair {
  TcpServer server;
  TcpConnection ours;
  SocketHandle peer;
};

uint16_t LocalPort(int fd) {
  uint32_t address = 0;
  uint16_t port = 0;
  EXPECT_TRUE(SocketAddress(fd, false, address, port));
  return port;
}

void Connect(Pair& pair) {
  BindStep step;
  ASSERT_TRUE(pair.server.Listen(kLoopback, 0, 4, step).ok());
  PlainWaiter waiter;
  ASSERT_TRUE(pair.ours.Connect(kLoopback, LocalPort(pair.server.fd()), Deadline::Total(5000), waiter).ok());
  // The kernel finished the handshake; the server takes it without waiting (a few tries for
  // a machine that is slow to queue it).
  for (int i = 0; i < 500 && !pair.peer.valid(); ++i) {
    if (auto accepted = pair.server.Accept()) pair.peer = std::move(*accepted);
    else usleep(1000);
  }
  ASSERT_TRUE(pair.peer.valid());
}

void PeerSends(Pair& pair, std::string_view bytes) {
  ASSERT_EQ(::send(pair.peer.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// Counts its checks and stops after `limit` of them (0: never).
class CountingWaiter final : public NetWaiter {
 public:
  explicit CountingWaiter(int limit = 0) : limit_(limit) {}
  bool Check(int64_t elapsedUs) override {
    ++checks;
    waitedUs += elapsedUs;
    return limit_ == 0 || checks < limit_;
  }
  int checks = 0;
  int64_t waitedUs = 0;

 private:
  int limit_;
};

TEST(TcpConnectionTest, RefusedConnectionHasItsText) {
  // A port that was just free: nothing listens there.
  SocketHandle probe;
  ASSERT_TRUE(MakeSocket(SOCK_STREAM, probe).ok());
  const sockaddr_in any = MakeAddress(kLoopback, 0);
  ASSERT_EQ(::bind(probe.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
  const uint16_t port = LocalPort(probe.get());
  TcpConnection connection;
  PlainWaiter waiter;
  const NetStatus status = connection.Connect(kLoopback, port, Deadline::Total(5000), waiter);
  ASSERT_EQ(status.result, NetResult::kFailed);
  EXPECT_EQ(SocketErrorText(status, SocketCall::kConnect), "connection refused");
}

TEST(TcpConnectionTest, LinesDropCarriageReturnsAndKeepTheRest) {
  Pair pair;
  Connect(pair);
  PeerSends(pair, "a\r\nb\nrest");
  PlainWaiter waiter;
  Received first = ReceiveOneLine(pair.ours, 1000, waiter);
  EXPECT_EQ(first.data, "a");
  EXPECT_TRUE(first.complete);
  Received second = ReceiveOneLine(pair.ours, 1000, waiter);
  EXPECT_EQ(second.data, "b");
  Received rest = ReceiveCount(pair.ours, 4, 1000, waiter);
  EXPECT_EQ(rest.data, "rest");
  EXPECT_TRUE(rest.complete);
}

TEST(TcpConnectionTest, ATimedOutReceiveIsNotComplete) {
  Pair pair;
  Connect(pair);
  PeerSends(pair, "abc");
  CountingWaiter waiter;
  Received bytes = ReceiveCount(pair.ours, 10, 50, waiter);
  EXPECT_EQ(bytes.data, "abc");
  EXPECT_FALSE(bytes.complete);
  EXPECT_EQ(bytes.status.result, NetResult::kTimeout);
  EXPECT_GT(waiter.checks, 0);  // the wait went in steps through the program's check
  PeerSends(pair, "no line end");
  Received line = ReceiveOneLine(pair.ours, 50, waiter);
  EXPECT_EQ(line.data, "no line end");
  EXPECT_FALSE(line.complete);
  PeerSends(pair, "xyz");
  Received all = ReceiveEverything(pair.ours, true, 50, waiter);
  EXPECT_EQ(all.data, "xyz");
  EXPECT_FALSE(all.complete);  // ended by the timeout
}

TEST(TcpConnectionTest, ReceiveEverythingEndsAtThePeersCloseOrALook) {
  Pair pair;
  Connect(pair);
  PlainWaiter waiter;
  Received none = ReceiveEverything(pair.ours, false, 1000, waiter);
  EXPECT_EQ(none.data, "");
  EXPECT_TRUE(none.complete);  // a look that found nothing
  PeerSends(pair, "hello");
  pair.peer.Close();
  Received all = ReceiveEverything(pair.ours, true, 5000, waiter);
  EXPECT_EQ(all.data, "hello");
  EXPECT_TRUE(all.complete);
  Received after = ReceiveEverything(pair.ours, true, 5000, waiter);
  EXPECT_EQ(after.data, "");
  EXPECT_FALSE(after.complete);  // closed before a byte came
}

TEST(TcpConnectionTest, ReceiveEverythingHoldsNoMoreThanItsLimit) {
  Pair pair;
  Connect(pair);
  PeerSends(pair, std::string(3000, 'x'));
  PlainWaiter waiter;
  Received first = ReceiveEverything(pair.ours, false, 1000, waiter, 1024);
  EXPECT_EQ(first.data.size(), 1024u);
  EXPECT_FALSE(first.complete);
  // The rest stays for the next receive.
  Received second = ReceiveEverything(pair.ours, false, 1000, waiter, 4096);
  EXPECT_EQ(second.data.size(), 3000u - 1024u);
}

TEST(TcpConnectionTest, AQuitEndsAWait) {
  Pair pair;
  Connect(pair);
  CountingWaiter waiter(3);
  const auto start = std::chrono::steady_clock::now();
  Received received = ReceiveCount(pair.ours, 1, 0, waiter);  // no timeout at all
  EXPECT_EQ(received.status.result, NetResult::kStopped);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(TcpConnectionTest, LooksTellDataAndThePeersEnd) {
  Pair pair;
  Connect(pair);
  EXPECT_EQ(pair.ours.LookNow(), TcpConnection::Look::kNothing);
  PeerSends(pair, "z");
  for (int i = 0; i < 1000 && pair.ours.LookNow() == TcpConnection::Look::kNothing; ++i) usleep(1000);
  EXPECT_EQ(pair.ours.LookNow(), TcpConnection::Look::kData);
  PlainWaiter waiter;
  EXPECT_EQ(ReceiveCount(pair.ours, 1, 1000, waiter).data, "z");
  pair.peer.Close();
  for (int i = 0; i < 1000 && pair.ours.LookNow() == TcpConnection::Look::kNothing; ++i) usleep(1000);
  EXPECT_EQ(pair.ours.LookNow(), TcpConnection::Look::kClosed);
}

TEST(TcpConnectionTest, SendingToAGonePeerFailsWithoutASignal) {
  Pair pair;
  Connect(pair);
  pair.peer.Close();
  PlainWaiter waiter;
  Deadline deadline = Deadline::Idle(2000);
  const std::string big(1 << 20, 'x');
  NetStatus status;
  // The first pieces may still go into the socket's buffer; then the reset comes back.
  for (int i = 0; i < 50 && status.ok(); ++i) {
    size_t sent = 0;
    status = pair.ours.Send(big, deadline, waiter, sent);
  }
  EXPECT_EQ(status.result, NetResult::kFailed);  // and the process is still here
}

TEST(TcpServerTest, TheSameAddressTwiceIsInUse) {
  TcpServer first;
  TcpServer second;
  BindStep step;
  ASSERT_TRUE(first.Listen(kLoopback, 0, 4, step).ok());
  const NetStatus status = second.Listen(kLoopback, LocalPort(first.fd()), 4, step);
  EXPECT_EQ(step, BindStep::kBind);
  EXPECT_EQ(SocketErrorText(status, SocketCall::kBind), "address already in use");
}

TEST(UdpSocketTest, EmptyAndLongDatagrams) {
  UdpSocket a;
  UdpSocket b;
  BindStep step;
  ASSERT_TRUE(a.Bind(kLoopback, 0, step).ok());
  ASSERT_TRUE(b.Bind(kLoopback, 0, step).ok());
  const uint16_t portB = LocalPort(b.fd());
  EXPECT_FALSE(b.HasDatagram());
  PlainWaiter waiter;
  size_t sent = 0;
  ASSERT_TRUE(a.SendTo("", 0, kLoopback, portB, Deadline::Total(1000), waiter, sent).ok());
  const std::string long_(20000, 'L');
  ASSERT_TRUE(a.SendTo(long_.data(), long_.size(), kLoopback, portB, Deadline::Total(1000), waiter, sent).ok());
  ASSERT_TRUE(a.SendTo("after", 5, kLoopback, portB, Deadline::Total(1000), waiter, sent).ok());
  for (int i = 0; i < 1000 && !b.HasDatagram(); ++i) usleep(1000);
  // The empty datagram counts as one and is taken, so the ones after it come through.
  ASSERT_TRUE(b.HasDatagram());
  std::string data = "x";
  uint32_t from = 0;
  uint16_t fromPort = 0;
  ASSERT_TRUE(b.Receive(8192, data, from, fromPort));
  EXPECT_EQ(data, "");
  EXPECT_EQ(from, kLoopback);
  EXPECT_EQ(fromPort, LocalPort(a.fd()));
  ASSERT_TRUE(b.HasDatagram());
  ASSERT_TRUE(b.Receive(100000, data, from, fromPort));
  EXPECT_EQ(data, std::string(UdpSocket::kMaxDatagram, 'L'));  // cut to the buffer
  ASSERT_TRUE(b.Receive(3, data, from, fromPort));
  EXPECT_EQ(data, "aft");
  EXPECT_FALSE(b.Receive(8192, data, from, fromPort));
}

TEST(SocketWatcherTest, WakesOnceForNewsAndRestsUntilArmedAgain) {
  Pair pair;
  Connect(pair);
  SocketWatcher watcher;
  std::atomic<int> wakes{0};
  std::promise<void> woke;
  watcher.Arm({pollfd{pair.ours.fd(), POLLIN, 0}}, [&] {
    if (++wakes == 1) woke.set_value();
  });
  PeerSends(pair, "news");
  ASSERT_EQ(woke.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  watcher.Disarm();
  EXPECT_EQ(wakes.load(), 1);
  // Disarmed: news that nobody took wakes nobody.
  watcher.Arm({pollfd{pair.ours.fd(), POLLIN, 0}}, nullptr);
  watcher.Disarm();
}

}  // namespace
}  // namespace tembrovia::net
