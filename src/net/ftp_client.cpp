// The FTP side of Download and Upload: log in, passive mode, the representation type, one
// retr or stor, and the data connection. The data connection always goes to the host the
// control connection is connected to: a passive reply only names the port, so a hostile
// server cannot send the player to another host.
#include <string>

#include "net/ftp_reply.h"
#include "net/socket_handle.h"
#include "net/tcp_connection.h"
#include "net/transfer.h"
#include "net/transfer_url.h"

namespace tembrovia::net {
namespace {

// Second value of ERR_FTPERROR for any reply whose code the step does not accept; kFtpBadPassive
// marks a passive reply that cannot be used.
constexpr int kFtpUnexpected = 0;
constexpr int kFtpBadPassive = 2;
// Upload bytes are read from the source and sent in pieces of this size, with progress reported
// after each piece.
constexpr size_t kUploadPiece = 8192;

bool Is2xx(int code) { return code >= 200 && code < 300; }
bool Is1xx(int code) { return code >= 100 && code < 200; }

// One control connection plus one data connection for a single transfer. Start must succeed before
// data() is read or written, and Finish comes after the data has moved. The destructor sends quit
// on the control connection if it is still open.
class FtpSession {
 public:
  // source_ reads replies from control_, so control_ must be declared before source_ for it to
  // exist when source_ is built.
  FtpSession(const TransferUrl& url, const TransferOptions& options, NetWaiter& waiter)
      : url_(url), options_(options), waiter_(waiter), source_(control_, waiter) {}

  ~FtpSession() {
    if (control_.IsOpen()) {
      // A goodbye that cannot go is no failure any more.
      Deadline deadline = Deadline::Idle(options_.timeoutMs);
      size_t sent = 0;
      // The send result is ignored; the session ends either way.
      control_.Send("quit\r\n", deadline, waiter_, sent);
    }
  }

  // Log in, passive mode, type, and the transfer command; reply tells how it started.
  TransferError Start(const char* command, bool upload, FtpReply& reply) {
    if (TransferError error = ConnectTo(control_, url_.host, url_.port, options_.timeoutMs, waiter_); !error.ok()) {
      return error;
    }
    // The greeting. A 1xx greeting is only a delay notice, so the reply after it decides whether
    // the server is ready.
    if (TransferError error = Read(reply); !error.ok()) return error;
    if (Is1xx(reply.code)) {
      if (TransferError error = Read(reply); !error.ok()) return error;
    }
    if (!Is2xx(reply.code)) return TransferError::Of(ERR_FTPERROR, kFtpUnexpected);
    if (TransferError error = Command("user " + url_.user, reply); !error.ok()) return error;
    // A 331 asks for a password. If user is answered with 230 right away, no pass is sent, and the
    // 2xx check below accepts it.
    if (reply.code == 331) {
      if (TransferError error = Command("pass " + url_.password, reply); !error.ok()) return error;
    }
    if (reply.code == 530) return TransferError::Of(ERR_FTPAUTH);
    if (!Is2xx(reply.code)) return TransferError::Of(ERR_FTPERROR, kFtpUnexpected);
    if (TransferError error = Command("pasv", reply); !error.ok()) return error;
    if (!Is2xx(reply.code)) return TransferError::Of(ERR_FTPERROR, kFtpUnexpected);
    // Only the port of the passive reply is used; its address part is ignored in favour of the
    // control connection's peer.
    const std::optional<PassiveAddress> passive = ParsePassiveReply(reply.text);
    if (!passive || passive->port == 0) return TransferError::Of(ERR_FTPERROR, kFtpBadPassive);
    uint32_t peer = 0;
    uint16_t controlPort = 0;
    if (!SocketAddress(control_.fd(), true, peer, controlPort)) return TransferError::Of(ERR_FTPERROR, kFtpBadPassive);
    const std::string host = std::to_string(peer >> 24) + "." + std::to_string((peer >> 16) & 255) + "." +
                             std::to_string((peer >> 8) & 255) + "." + std::to_string(peer & 255);
    // The data connection is opened before retr or stor is sent, so it is already up when the
    // server starts the transfer.
    if (TransferError error = ConnectTo(data_, host, passive->port, options_.timeoutMs, waiter_); !error.ok()) {
      return error;
    }
    // A type given in the URL wins over the one in the options.
    const char type = url_.ftpType ? url_.ftpType : options_.ftpType;
    if (TransferError error = Command(std::string("type ") + type, reply); !error.ok()) return error;
    if (reply.code != 200) return TransferError::Of(ERR_FTPERROR, kFtpUnexpected);
    if (TransferError error = Command(std::string(command) + " " + url_.path, reply); !error.ok()) return error;
    if (reply.code == 550) {
      return TransferError::WithText(upload ? ERR_UPLOADFORBIDDEN : ERR_FILENOTFOUND, url_.path);
    }
    // 1xx means the transfer has started and a final reply follows in Finish; 2xx means the server
    // already answered in full.
    if (!Is1xx(reply.code) && !Is2xx(reply.code)) return TransferError::Of(ERR_FTPERROR, kFtpUnexpected);
    return {};
  }

  // After the data connection: the final reply when the transfer reply was interim.
  TransferError Finish(const FtpReply& started) {
    // The data connection is closed first. For stor, the close marks the end of the file, so the
    // server sends its final reply only after it.
    data_.Close();
    // Only an interim start reply (such as 150) leaves a final reply still to read.
    if (!Is1xx(started.code)) return {};
    FtpReply reply;
    if (TransferError error = Read(reply); !error.ok()) return error;
    if (!Is2xx(reply.code)) return TransferError::Of(ERR_FTPERROR, kFtpUnexpected);
    return {};
  }

  TcpConnection& data() { return data_; }

 private:
  TransferError Read(FtpReply& reply) {
    // Every reply gets a fresh total deadline of timeoutMs, so one slow reply cannot take the time
    // of the next.
    Deadline deadline = Deadline::Total(options_.timeoutMs);
    return ReadFtpReply(source_, deadline, reply);
  }

  TransferError Command(const std::string& line, FtpReply& reply) {
    if (TransferError error = SendAll(control_, line + "\r\n", options_.timeoutMs, waiter_); !error.ok()) return error;
    return Read(reply);
  }

  const TransferUrl& url_;
  const TransferOptions& options_;
  NetWaiter& waiter_;
  TcpConnection control_;
  TcpConnection data_;
  ConnectionSource source_;
};

}  // namespace

TransferError FtpDownload(const TransferUrl& url, const TransferOptions& options, TransferSink& sink,
                          const TransferProgress& progress, NetWaiter& waiter, uint64_t& received) {
  received = 0;
  FtpSession session(url, options, waiter);
  FtpReply started;
  if (TransferError error = session.Start("retr", false, started); !error.ok()) return error;
  // Only a 150 reply is searched for an announced size; total is 0 when the size is unknown, and
  // the progress callback still receives it.
  const uint64_t total = started.code == 150 ? AnnouncedSize(started.text).value_or(0) : 0;
  bool stopped = false;
  Deadline deadline = Deadline::Idle(options.timeoutMs);
  // The callback sets stopped when progress returns true and then returns false so the read ends.
  const NetStatus status = session.data().ReadToEnd(sink, deadline, waiter, received, [&](uint64_t got) {
    stopped = progress && progress(got, total);
    return !stopped;
  });
  // A closed connection is the normal end of a download, since the server closes the data
  // connection once the file is sent.
  if (!status.ok() && status.result != NetResult::kClosed) {
    // A stop caused by the sink refusing bytes reports the sink's own failure, not a user abort.
    if (status.result == NetResult::kStopped && !sink.failure.ok()) return sink.failure;
    return ReceiveFailure(status);
  }
  // A download stopped through progress ends successfully without waiting for the server's final
  // reply.
  if (stopped) return {};
  return session.Finish(started);
}

TransferError FtpUpload(const TransferUrl& url, const TransferOptions& options, UploadSource& source,
                        const TransferProgress& progress, NetWaiter& waiter) {
  FtpSession session(url, options, waiter);
  FtpReply started;
  if (TransferError error = session.Start("stor", true, started); !error.ok()) return error;
  const uint64_t total = source.Size();
  uint64_t sent = 0;
  std::string piece(kUploadPiece, '\0');
  for (;;) {
    size_t got = 0;
    if (!source.Read(piece.data(), piece.size(), got)) return source.failure;
    // A read of zero bytes is the end of the source.
    if (got == 0) break;
    if (TransferError error = SendAll(session.data(), std::string_view(piece.data(), got), options.timeoutMs, waiter);
        !error.ok()) {
      return error;
    }
    sent += got;
    // Progress returning true ends the upload successfully; Finish is skipped, so no final reply
    // is read.
    if (progress && progress(sent, total)) return {};
  }
  return session.Finish(started);
}

}  // namespace tembrovia::net
