// What the HTTP and FTP clients read replies from: a connection (with the program's waiter),
// or bytes in memory (tests and fuzzing read the same parsers without a socket).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/net_status.h"
#include "net/net_wait.h"
#include "net/tcp_connection.h"

namespace tembrovia::net {

// After each piece of a long read: the bytes so far; false stops the read.
using PieceCheck = std::function<bool(uint64_t got)>;

class ResponseSource {
 public:
  virtual ~ResponseSource() = default;
  // Line mode (see TcpConnection::ReadLine).
  virtual NetStatus ReadLine(std::string& line, size_t maxLength, Deadline& deadline) = 0;
  // count bytes (UINT64_MAX: to the end, where kClosed is the good end) into sink.
  virtual NetStatus ReadInto(ByteSink& sink, uint64_t count, Deadline& deadline, uint64_t& got,
                             const PieceCheck& check) = 0;
};

class ConnectionSource final : public ResponseSource {
 public:
  ConnectionSource(TcpConnection& connection, NetWaiter& waiter) : connection_(connection), waiter_(waiter) {}
  NetStatus ReadLine(std::string& line, size_t maxLength, Deadline& deadline) override {
    return connection_.ReadLine(line, maxLength, deadline, waiter_);
  }
  NetStatus ReadInto(ByteSink& sink, uint64_t count, Deadline& deadline, uint64_t& got,
                     const PieceCheck& check) override {
    return connection_.ReadInto(sink, count, deadline, waiter_, got,
                                [&check](uint64_t sofar) { return !check || check(sofar); });
  }

 private:
  TcpConnection& connection_;
  NetWaiter& waiter_;
};

// Bytes in memory, handed out in pieces of at most `piece` bytes; the end is kClosed.
class MemorySource final : public ResponseSource {
 public:
  explicit MemorySource(std::string_view bytes, size_t piece = 4096) : bytes_(bytes), piece_(piece ? piece : 1) {}
  NetStatus ReadLine(std::string& line, size_t maxLength, Deadline& deadline) override;
  NetStatus ReadInto(ByteSink& sink, uint64_t count, Deadline& deadline, uint64_t& got,
                     const PieceCheck& check) override;
  size_t left() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;
  size_t piece_;
  size_t at_ = 0;
};

}  // namespace tembrovia::net
