/*
 * A TCP stream with an optional TLS layer and one fixed read buffer. Read and Write choose the TLS
 * or plain calls, and Fill refills the buffer only once all of it is consumed. ReadLine, ReadPiece
 * and the receive modes take bytes from Buffered and release them with Consume. Every wait goes
 * through Await and WaitForSocket, so the deadline and the program's waiter govern connecting,
 * sending and reading alike.
 */
#include "net/tcp_connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/tls_session.h"

namespace tembrovia::net {
namespace {

// Long reads go straight into their sink in pieces of up to this size.
constexpr size_t kLongReadPiece = 65536;

}  // namespace

TcpConnection::TcpConnection() : buffer_(new char[kBufferSize]) {}

TcpConnection::TcpConnection(SocketHandle socket) : TcpConnection() { socket_ = std::move(socket); }

TcpConnection::~TcpConnection() = default;

void TcpConnection::Close() {
  // The TLS session goes before its socket closes, and the buffer positions are reset so no bytes
  // from this connection outlive it.
  tls_.reset();
  socket_.Close();
  readPos_ = fill_ = 0;
}

NetStatus TcpConnection::Connect(uint32_t address, uint16_t port, const Deadline& deadline, NetWaiter& waiter) {
  Close();
  SocketHandle socket;
  if (NetStatus made = MakeSocket(SOCK_STREAM, socket); !made.ok()) return made;
  const sockaddr_in target = MakeAddress(address, port);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    // A non-blocking connect normally fails with EINPROGRESS, and EINTR also leaves it going on;
    // both move on to waiting for writability.
    if (errno != EINPROGRESS && errno != EINTR) return NetStatus::FromErrno(errno);
    for (;;) {
      NetStatus waited = WaitForSocket(socket.get(), POLLOUT, deadline, waiter);
      if (!waited.ok()) return waited;
      int error = 0;
      socklen_t length = sizeof error;
      // Writability alone is not success: SO_ERROR holds the connect's result, for example 0 when
      // connected or ECONNREFUSED (10061) when refused.
      if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
      if (error == 0) break;
      if (error != EINPROGRESS && error != EALREADY && error != EINTR) return NetStatus::FromErrno(error);
    }
  }
  // The socket becomes the connection's only once connected, so a failed attempt leaves the
  // connection closed.
  socket_ = std::move(socket);
  return {};
}

NetStatus TcpConnection::StartTls(std::shared_ptr<TlsContext> context, const std::string& host,
                                  const Deadline& deadline, NetWaiter& waiter) {
  // Start is handed tls_ to fill in; Read and Write go through tls_ whenever it holds a session.
  return TlsSession::Start(std::move(context), socket_.get(), host, deadline, waiter, tls_);
}

Io TcpConnection::Read(void* buffer, size_t size) {
  if (!socket_.valid()) return {IoState::kFailed, 0, NetStatus::Failed(10057)};
  return tls_ ? tls_->Read(buffer, size) : PlainRead(socket_.get(), buffer, size);
}

Io TcpConnection::Write(const void* bytes, size_t size) {
  if (!socket_.valid()) return {IoState::kFailed, 0, NetStatus::Failed(10057)};
  return tls_ ? tls_->Write(bytes, size) : PlainWrite(socket_.get(), bytes, size);
}

// A TLS read may need the socket writable, or a write readable, so the direction comes from
// io.state, not from the operation; a passed deadline returns without polling.
NetStatus TcpConnection::Await(const Io& io, const Deadline& deadline, NetWaiter& waiter) {
  if (deadline.Passed()) return NetStatus::Of(NetResult::kTimeout);
  return WaitForSocket(socket_.get(), io.state == IoState::kWantWrite ? POLLOUT : POLLIN, deadline, waiter);
}

NetStatus TcpConnection::Send(std::string_view data, Deadline& deadline, NetWaiter& waiter, size_t& sent) {
  sent = 0;
  while (sent < data.size()) {
    const size_t piece = std::min(kBufferSize, data.size() - sent);
    const Io io = Write(data.data() + sent, piece);
    switch (io.state) {
      case IoState::kDone:
        sent += io.bytes;
        // Each accepted piece restarts an idle deadline and gives the waiter a step, so a long
        // send neither times out while moving nor stalls the program.
        deadline.Progress();
        if (!waiter.Step(false)) return NetStatus::Of(NetResult::kStopped);
        break;
      case IoState::kWantRead:
      case IoState::kWantWrite:
        if (NetStatus waited = Await(io, deadline, waiter); !waited.ok()) return waited;
        break;
      case IoState::kEnd: return NetStatus::Of(NetResult::kClosed);
      case IoState::kFailed: return io.failure;
    }
  }
  return {};
}

// count is capped at what is buffered. Once everything is consumed, both positions return to 0 so
// the next Fill reads into the whole buffer.
void TcpConnection::Consume(size_t count) {
  readPos_ += std::min(count, fill_ - readPos_);
  if (readPos_ == fill_) readPos_ = fill_ = 0;
}

NetStatus TcpConnection::Fill(Deadline& deadline, NetWaiter& waiter, bool wait) {
  if (readPos_ < fill_) return {};
  readPos_ = fill_ = 0;
  for (;;) {
    const Io io = Read(buffer_.get(), kBufferSize);
    switch (io.state) {
      case IoState::kDone:
        fill_ = io.bytes;
        deadline.Progress();
        return {};
      case IoState::kEnd: return NetStatus::Of(NetResult::kClosed);
      case IoState::kFailed: return io.failure;
      default:
        // Without wait, a would-block returns ok with nothing buffered, and callers detect this by
        // Buffered().empty().
        if (!wait) return {};
        if (NetStatus waited = Await(io, deadline, waiter); !waited.ok()) return waited;
    }
  }
}

NetStatus TcpConnection::ReadLine(std::string& line, size_t maxLength, Deadline& deadline, NetWaiter& waiter) {
  line.clear();
  for (;;) {
    if (NetStatus filled = Fill(deadline, waiter); !filled.ok()) return filled;
    const std::string_view bytes = Buffered();
    // Example: with "ab\r\ncd" buffered, end is 3, the line gets "ab", and Consume(4) leaves "cd"
    // for the next call.
    const size_t end = bytes.find('\n');
    const size_t take = end == std::string_view::npos ? bytes.size() : end;
    size_t used = 0;
    for (; used < take; ++used) {
      if (bytes[used] == '\r') continue;
      // maxLength counts stored characters only, carriage returns excluded. On kTooLong only the
      // bytes already looked at are consumed, so the rest of the line stays readable.
      if (line.size() >= maxLength) {
        Consume(used);
        return NetStatus::Of(NetResult::kTooLong);
      }
      line.push_back(bytes[used]);
    }
    if (end != std::string_view::npos) {
      Consume(end + 1);
      return {};
    }
    Consume(take);
  }
}

NetStatus TcpConnection::ReadPiece(ByteSink& sink, uint64_t left, Deadline& deadline, NetWaiter& waiter,
                                   size_t& got) {
  got = 0;
  // Buffered bytes go out first, capped by left and by the room the sink offers.
  if (readPos_ < fill_) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(left, fill_ - readPos_));
    size_t room = 0;
    char* into = sink.Room(wanted, room);
    if (!into) return NetStatus::Of(NetResult::kStopped);
    room = std::min(room, wanted);
    std::memcpy(into, buffer_.get() + readPos_, room);
    Consume(room);
    got = room;
    return sink.Took(room) ? NetStatus{} : NetStatus::Of(NetResult::kStopped);
  }
  // Short reads go through the buffer; long ones straight into the sink.
  if (left < kBufferSize) {
    // After a successful Fill the buffer holds bytes, so the call below takes the branch above and
    // copies at most left of them.
    if (NetStatus filled = Fill(deadline, waiter); !filled.ok()) return filled;
    return ReadPiece(sink, left, deadline, waiter, got);
  }
  size_t room = 0;
  // Asks the sink for at most kLongReadPiece (65536) bytes, and Read writes straight into that
  // room without passing through the buffer.
  char* into = sink.Room(static_cast<size_t>(std::min<uint64_t>(left, kLongReadPiece)), room);
  if (!into) return NetStatus::Of(NetResult::kStopped);
  for (;;) {
    const Io io = Read(into, room);
    switch (io.state) {
      case IoState::kDone:
        deadline.Progress();
        got = io.bytes;
        if (!sink.Took(io.bytes)) return NetStatus::Of(NetResult::kStopped);
        // A transfer that never has to wait still gives the program a step after each piece.
        if (!waiter.Step(false)) return NetStatus::Of(NetResult::kStopped);
        return {};
      case IoState::kEnd: return NetStatus::Of(NetResult::kClosed);
      case IoState::kFailed: return io.failure;
      default:
        if (NetStatus waited = Await(io, deadline, waiter); !waited.ok()) return waited;
    }
  }
}

// Reports, without blocking or consuming, whether data, nothing or an end is waiting: buffered
// bytes count as data, and MSG_PEEK leaves the peeked byte in the socket.
TcpConnection::Look TcpConnection::LookNow() {
  if (readPos_ < fill_) return Look::kData;
  if (!socket_.valid()) return Look::kClosed;
  char byte = 0;
  for (;;) {
    const ssize_t got = ::recv(socket_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0) return Look::kData;
    if (got == 0) return Look::kClosed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Look::kNothing;
    return Look::kClosed;
  }
}

}  // namespace tembrovia::net
