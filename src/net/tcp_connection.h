// One TCP connection of the player: a non-blocking socket, optionally with TLS over it, and
// the 8192-byte receive buffer that the script's receive modes, the HTTP and FTP clients
// read through. Every wait goes through WaitForSocket (steps, the program's check).
//
// Timeouts: an idle deadline (Deadline::Idle) starts again whenever bytes move, so it ends a
// transfer that stalls; a total one (Deadline::Total) also ends one that only drips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/net_status.h"
#include "net/net_wait.h"
#include "net/socket_handle.h"

namespace tembrovia::net {

class TlsContext;
class TlsSession;

// Where the bytes of a long read go: a piece of memory to read into, then how much came.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Room for at least 1 and at most `wanted` bytes; null when no more can be taken (out of
  // memory, a write error): the read then stops.
  virtual char* Room(size_t wanted, size_t& size) = 0;
  // `size` bytes of the last Room arrived; false stops the read (a write error, the
  // receiver wants no more).
  virtual bool Took(size_t size) = 0;
};

class TcpConnection {
 public:
  static constexpr size_t kBufferSize = 8192;

  TcpConnection();
  // A connection a server accepted.
  explicit TcpConnection(SocketHandle socket);
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Connects to address:port. Failures: the connect's reference code, kTimeout, kStopped.
  NetStatus Connect(uint32_t address, uint16_t port, const Deadline& deadline, NetWaiter& waiter);
  // Puts TLS over the connected socket (see tls_session.h).
  NetStatus StartTls(std::shared_ptr<TlsContext> context, const std::string& host,
                     const Deadline& deadline, NetWaiter& waiter);

  // Sends all of data in pieces of at most kBufferSize bytes; sent tells how many went. The
  // deadline is idle: a piece that cannot go for the network timeout ends it.
  NetStatus Send(std::string_view data, Deadline& deadline, NetWaiter& waiter, size_t& sent);

  // Reads into the buffer when it is empty: kOk with Buffered() > 0, kClosed at the end,
  // kTimeout, kStopped, or the failure. wait false: kOk with nothing buffered when no byte
  // is waiting.
  NetStatus Fill(Deadline& deadline, NetWaiter& waiter, bool wait = true);
  std::string_view Buffered() const { return {buffer_.get() + readPos_, fill_ - readPos_}; }
  void Consume(size_t count);

  // Line mode: the bytes up to a line feed, which is consumed and not returned; carriage
  // returns are dropped. A line that goes past maxLength bytes ends with kTooLong, the bytes
  // so far in line and the rest still to read.
  NetStatus ReadLine(std::string& line, size_t maxLength, Deadline& deadline, NetWaiter& waiter);
  // Exactly count bytes (fewer when the status is not kOk) into sink, straight from the
  // socket for long reads; after each piece progress(bytes so far) may stop it (false).
  template <class Progress>
  NetStatus ReadInto(ByteSink& sink, uint64_t count, Deadline& deadline, NetWaiter& waiter,
                     uint64_t& got, Progress&& progress);
  // Until the peer closes (kClosed is then the good end), as above.
  template <class Progress>
  NetStatus ReadToEnd(ByteSink& sink, Deadline& deadline, NetWaiter& waiter, uint64_t& got,
                      Progress&& progress) {
    return ReadInto(sink, UINT64_MAX, deadline, waiter, got, progress);
  }

  // What a look without waiting finds: bytes to read (buffered or on the socket), the
  // peer's end, or nothing yet. Plain connections only.
  enum class Look : uint8_t { kNothing, kData, kClosed };
  Look LookNow();

  int fd() const { return socket_.get(); }
  bool IsOpen() const { return socket_.valid(); }
  void Close();

 private:
  // One read or write on the socket, through TLS when it is on.
  Io Read(void* buffer, size_t size);
  Io Write(const void* bytes, size_t size);
  // Waits for what an Io asked for; kOk to try again.
  NetStatus Await(const Io& io, const Deadline& deadline, NetWaiter& waiter);
  // One piece of a long read into sink: bytes straight from the buffer or the socket.
  NetStatus ReadPiece(ByteSink& sink, uint64_t left, Deadline& deadline, NetWaiter& waiter, size_t& got);

  SocketHandle socket_;
  std::unique_ptr<TlsSession> tls_;
  std::unique_ptr<char[]> buffer_;
  size_t readPos_ = 0;
  size_t fill_ = 0;
};

template <class Progress>
NetStatus TcpConnection::ReadInto(ByteSink& sink, uint64_t count, Deadline& deadline, NetWaiter& waiter,
                                  uint64_t& got, Progress&& progress) {
  got = 0;
  while (got < count) {
    size_t piece = 0;
    NetStatus status = ReadPiece(sink, count - got, deadline, waiter, piece);
    got += piece;
    if (!status.ok()) return status;
    if (!progress(got)) return {};
  }
  return {};
}

}  // namespace tembrovia::net
