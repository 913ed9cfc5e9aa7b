// A listening TCP socket: bound with address reuse, accepting without ever blocking.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/net_status.h"
#include "net/net_wait.h"
#include "net/socket_handle.h"

namespace tembrovia::net {

// Where Listen and Bind failed, for the failure's text.
enum class BindStep : uint8_t { kSocket, kOption, kBind, kListen };

class TcpServer {
 public:
  // Binds to address:port (port 0: the system chooses) and listens. step tells which call
  // failed (kOption: the address-reuse option could not be set).
  NetStatus Listen(uint32_t address, uint16_t port, int backlog, BindStep& step);
  // A waiting client, non-blocking; nullopt when none waits.
  std::optional<SocketHandle> Accept();
  int fd() const { return socket_.get(); }
  void Close() { socket_.Close(); }

 private:
  SocketHandle socket_;
};

// A UDP socket for datagrams of any size the network takes; reads are cut to the caller's
// buffer, so no datagram can make them run past it.
class UdpSocket {
 public:
  static constexpr size_t kMaxDatagram = 8192;

  NetStatus Bind(uint32_t address, uint16_t port, BindStep& step);
  // One datagram; sent tells the bytes that went. Waits (in steps) while the socket's
  // buffer is full.
  NetStatus SendTo(const void* bytes, size_t size, uint32_t address, uint16_t port, const Deadline& deadline,
                   NetWaiter& waiter, size_t& sent);
  // Whether a datagram waits (one of no bytes, or one longer than any buffer, included).
  bool HasDatagram() const;
  // The next datagram, at most maxLength (<= kMaxDatagram) bytes of it; the rest of a
  // longer one is dropped, as datagrams are read whole. False when none waits.
  bool Receive(size_t maxLength, std::string& data, uint32_t& address, uint16_t& port);
  int fd() const { return socket_.get(); }
  void Close() { socket_.Close(); }

 private:
  SocketHandle socket_;
};

}  // namespace tembrovia::net
