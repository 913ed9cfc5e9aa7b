/*
 * Binds and listens TCP sockets, and binds, sends and receives UDP datagrams without blocking.
 * BindSocket is the shared path for both: it makes the socket, sets address reuse for TCP only,
 * binds, and leaves in step the call it was on. Accept hands out sockets that are already
 * non-blocking. SendTo waits through WaitForSocket while the send buffer is full, and the receive
 * side only peeks at or reads what is already queued.
 */
#include "net/tcp_server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "net/net_wait.h"

namespace tembrovia::net {
namespace {

NetStatus BindSocket(int type, uint32_t address, uint16_t port, bool reuse, SocketHandle& socket,
                     BindStep& step) {
  // step is set before each call, so whichever call fails leaves it naming that call.
  step = BindStep::kSocket;
  if (NetStatus made = MakeSocket(type, socket); !made.ok()) return made;
  if (reuse) {
    step = BindStep::kOption;
    const int on = 1;
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
      return NetStatus::FromErrno(errno);
    }
  }
  step = BindStep::kBind;
  const sockaddr_in local = MakeAddress(address, port);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    return NetStatus::FromErrno(errno);
  }
  return {};
}

}  // namespace

NetStatus TcpServer::Listen(uint32_t address, uint16_t port, int backlog, BindStep& step) {
  SocketHandle socket;
  if (NetStatus bound = BindSocket(SOCK_STREAM, address, port, true, socket, step); !bound.ok()) return bound;
  step = BindStep::kListen;
  // A backlog of 0 or below is raised to 1.
  if (::listen(socket.get(), std::max(backlog, 1)) != 0) return NetStatus::FromErrno(errno);
  // socket_ is replaced only after listen succeeded, so a failed Listen leaves the server's
  // previous socket in place.
  socket_ = std::move(socket);
  return {};
}

std::optional<SocketHandle> TcpServer::Accept() {
  if (!socket_.valid()) return std::nullopt;
  for (;;) {
    // SOCK_NONBLOCK gives the accepted socket non-blocking mode from the start. EAGAIN, when no
    // client waits, ends in the nullopt below like any other failure.
    const int fd = ::accept4(socket_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) return SocketHandle(fd);
    // A client that gave up while waiting is passed over.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    return std::nullopt;
  }
}

NetStatus UdpSocket::Bind(uint32_t address, uint16_t port, BindStep& step) {
  SocketHandle socket;
  if (NetStatus bound = BindSocket(SOCK_DGRAM, address, port, false, socket, step); !bound.ok()) return bound;
  socket_ = std::move(socket);
  return {};
}

NetStatus UdpSocket::SendTo(const void* bytes, size_t size, uint32_t address, uint16_t port,
                            const Deadline& deadline, NetWaiter& waiter, size_t& sent) {
  sent = 0;
  const sockaddr_in target = MakeAddress(address, port);
  for (;;) {
    const ssize_t put = ::sendto(socket_.get(), bytes, size, MSG_NOSIGNAL,
                                 reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (put >= 0) {
      sent = static_cast<size_t>(put);
      return {};
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return NetStatus::FromErrno(errno);
    // The deadline is checked only once the buffer is full, so a send that goes through at once
    // succeeds even after the deadline has passed.
    if (deadline.Passed()) return NetStatus::Of(NetResult::kTimeout);
    if (NetStatus waited = WaitForSocket(socket_.get(), POLLOUT, deadline, waiter); !waited.ok()) return waited;
  }
}

bool UdpSocket::HasDatagram() const {
  if (!socket_.valid()) return false;
  char byte = 0;
  for (;;) {
    // MSG_TRUNC: the datagram's real length, so one of no bytes is still seen.
    const ssize_t got = ::recv(socket_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT | MSG_TRUNC);
    // MSG_PEEK leaves the datagram queued for Receive. Any error, EAGAIN included, reads as no
    // datagram.
    if (got >= 0) return true;
    if (errno == EINTR) continue;
    return false;
  }
}

bool UdpSocket::Receive(size_t maxLength, std::string& data, uint32_t& address, uint16_t& port) {
  if (!socket_.valid()) return false;
  char buffer[kMaxDatagram];
  // For example, a maxLength of 20000 is cut to 8192. A 10000-byte datagram read with maxLength
  // 100 yields its first 100 bytes, and the kernel drops the rest.
  const size_t length = std::min(maxLength, kMaxDatagram);
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  for (;;) {
    const ssize_t got = ::recvfrom(socket_.get(), buffer, length, MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got >= 0) {
      data.assign(buffer, std::min(static_cast<size_t>(got), length));
      // The sender's address and port arrive in network byte order and are returned in host order.
      address = ntohl(from.sin_addr.s_addr);
      port = ntohs(from.sin_port);
      return true;
    }
    if (errno == EINTR) continue;
    return false;
  }
}

}  // namespace tembrovia::net
