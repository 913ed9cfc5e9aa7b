/*
 * Gives socket descriptors move-only ownership and offers the connection classes single recv and
 * send calls. These retry on EINTR and report their outcome as an IoState. Also converts
 * host-order addresses to and from sockaddr_in.
 */
#include "net/socket_handle.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tembrovia::net {

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept {
  // A self-move is skipped; otherwise Close would drop the descriptor that is about to be taken.
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

int SocketHandle::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void SocketHandle::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

NetStatus MakeSocket(int type, SocketHandle& socket) {
  // The flags are set at creation, so the descriptor is never blocking and never inherited by a
  // child across exec.
  const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return NetStatus::FromErrno(errno);
  // The move assignment closes whatever the handle owned before.
  socket = SocketHandle(fd);
  return {};
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(port);
  in.sin_addr.s_addr = htonl(address);
  return in;
}

bool SocketAddress(int fd, bool peer, uint32_t& address, uint16_t& port) {
  sockaddr_in in{};
  socklen_t length = sizeof in;
  auto* raw = reinterpret_cast<sockaddr*>(&in);
  const int result = peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length);
  // An answer of another family is refused, so sin_addr is read only from an IPv4 address.
  if (result != 0 || in.sin_family != AF_INET) return false;
  address = ntohl(in.sin_addr.s_addr);
  port = ntohs(in.sin_port);
  return true;
}

Io PlainRead(int fd, void* buffer, size_t size) {
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, size, 0);
    if (got > 0) return {IoState::kDone, static_cast<size_t>(got), {}};
    // recv returning 0 is the peer's orderly close: kEnd, not a failure.
    if (got == 0) return {IoState::kEnd, 0, {}};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoState::kWantRead, 0, {}};
    return {IoState::kFailed, 0, NetStatus::FromErrno(errno)};
  }
}

Io PlainWrite(int fd, const void* bytes, size_t size) {
  for (;;) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE, mapped to 10054, instead of a
    // SIGPIPE signal.
    const ssize_t put = ::send(fd, bytes, size, MSG_NOSIGNAL);
    // A partial send is still kDone with fewer bytes, and the caller loops for the rest.
    if (put >= 0) return {IoState::kDone, static_cast<size_t>(put), {}};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoState::kWantWrite, 0, {}};
    return {IoState::kFailed, 0, NetStatus::FromErrno(errno)};
  }
}

}  // namespace tembrovia::net
