// Plain POSIX sockets for the connection classes: made non-blocking and close-on-exec from
// the start, closed by their owner, addresses in host byte order.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

#include "net/net_status.h"

namespace tembrovia::net {

// An owned socket descriptor (-1: none).
class SocketHandle {
 public:
  SocketHandle() = default;
  explicit SocketHandle(int fd) : fd_(fd) {}
  ~SocketHandle() { Close(); }
  SocketHandle(SocketHandle&& other) noexcept : fd_(other.Release()) {}
  SocketHandle& operator=(SocketHandle&& other) noexcept;
  SocketHandle(const SocketHandle&) = delete;
  SocketHandle& operator=(const SocketHandle&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release();
  void Close();

 private:
  int fd_ = -1;
};

// A new non-blocking IPv4 socket of this type (SOCK_STREAM, SOCK_DGRAM).
NetStatus MakeSocket(int type, SocketHandle& socket);

sockaddr_in MakeAddress(uint32_t address, uint16_t port);

// The local (or, with peer, the remote) address and port of a socket; false on failure.
bool SocketAddress(int fd, bool peer, uint32_t& address, uint16_t& port);

// The outcome of one read or write on a stream.
enum class IoState : uint8_t { kDone, kWantRead, kWantWrite, kEnd, kFailed };

struct Io {
  IoState state = IoState::kDone;
  size_t bytes = 0;
  NetStatus failure;  // kFailed
};

// One non-blocking recv or send (never raising SIGPIPE).
Io PlainRead(int fd, void* buffer, size_t size);
Io PlainWrite(int fd, const void* bytes, size_t size);

}  // namespace tembrovia::net
