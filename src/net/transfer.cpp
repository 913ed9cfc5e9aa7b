/*
 * Provides the two upload sources, the connect and send steps shared by the HTTP and FTP clients,
 * and the Download and Upload entry points. Download parses the URL, hands ftp URLs to
 * FtpDownload, and calls FetchHttp again for as long as it returns a redirect, resolving each
 * Location against the URL just fetched. Upload takes only ftp URLs without a proxy and passes
 * them to FtpUpload.
 */
#include "net/transfer.h"

#include <algorithm>
#include <cstring>

#include "files/file_stream.h"
#include "net/host_lookup.h"
#include "net/socket_errors.h"
#include "net/tcp_connection.h"
#include "net/transfer_url.h"

namespace tembrovia::net {

bool StringUploadSource::Read(char* buffer, size_t size, size_t& got) {
  // at_ never passes data_.size(), so the subtraction cannot wrap. For example, 10 bytes read 4 at
  // a time give 4, 4, 2, and then 0 for the end.
  got = std::min(size, data_.size() - at_);
  std::memcpy(buffer, data_.data() + at_, got);
  at_ += got;
  return true;
}

FileUploadSource::FileUploadSource(std::unique_ptr<FileStream> stream, std::string name)
    : stream_(std::move(stream)), name_(std::move(name)) {}

FileUploadSource::~FileUploadSource() = default;

// A negative size from the stream is reported as 0.
uint64_t FileUploadSource::Size() const { return stream_->Size() > 0 ? static_cast<uint64_t>(stream_->Size()) : 0; }

bool FileUploadSource::Read(char* buffer, size_t size, size_t& got) {
  got = stream_->Read(buffer, size);
  // No bytes before the end of the file is a read failure, reported with the file's name. No bytes
  // at the end is the normal end.
  if (got == 0 && !stream_->AtEnd()) {
    failure = TransferError::WithText(ERR_READFILE, name_);
    return false;
  }
  return true;
}

TransferError ConnectTo(TcpConnection& connection, const std::string& host, uint16_t port,
                        int64_t timeoutMs, NetWaiter& waiter) {
  // One total deadline covers both lookup and connect. With 10000 ms, a lookup that took 3000 ms
  // leaves 7000 ms for the connect.
  const Deadline deadline = Deadline::Total(timeoutMs);
  uint32_t address = 0;
  NetStatus status = ResolveIPv4(host, address, deadline, waiter);
  // A stop is checked before other failures, so the user quitting becomes ERR_USERABORT and not a
  // socket error.
  if (status.result == NetResult::kStopped) return TransferError::Of(ERR_USERABORT);
  if (!status.ok()) return TransferError::WithText(ERR_SOCKET, SocketErrorText(status, SocketCall::kLookup));
  status = connection.Connect(address, port, deadline, waiter);
  if (status.result == NetResult::kStopped) return TransferError::Of(ERR_USERABORT);
  if (!status.ok()) return TransferError::WithText(ERR_SOCKET, SocketErrorText(status, SocketCall::kConnect));
  return {};
}

TransferError SendAll(TcpConnection& connection, std::string_view bytes, int64_t timeoutMs, NetWaiter& waiter) {
  // The deadline is an idle one: a piece that cannot go for timeoutMs ends the send, but a long
  // send goes on as long as bytes keep moving.
  Deadline deadline = Deadline::Idle(timeoutMs);
  size_t sent = 0;
  const NetStatus status = connection.Send(bytes, deadline, waiter, sent);
  if (status.result == NetResult::kStopped) return TransferError::Of(ERR_USERABORT);
  if (!status.ok()) return TransferError::Of(ERR_SENDDATA);
  return {};
}

TransferError Download(const std::string& url, const TransferOptions& options, TransferSink& sink,
                       const TransferProgress& progress, NetWaiter& waiter, uint64_t& received) {
  received = 0;
  std::optional<TransferUrl> proxy;
  if (!options.proxy.empty()) {
    proxy.emplace();
    // The proxy is parsed with escape on and must be http; otherwise the whole call is
    // ERR_WRONGUSAGE.
    if (ParseTransferUrl(options.proxy, true, *proxy) != ERR_NONE || proxy->scheme != Scheme::kHttp) {
      return TransferError::Of(ERR_WRONGUSAGE);
    }
  }
  std::string current = url;
  bool escape = true;
  for (int redirects = 0;; ++redirects) {
    TransferUrl parsed;
    if (ErrorCode error = ParseTransferUrl(current, escape, parsed)) return TransferError::Of(error);
    // Through a proxy only http URLs are fetched, and this holds for redirect targets too.
    if (proxy && parsed.scheme != Scheme::kHttp) return TransferError::Of(ERR_WRONGUSAGE);
    // An ftp URL, including one reached by a redirect, goes to FtpDownload and ends the loop.
    if (parsed.scheme == Scheme::kFtp) return FtpDownload(parsed, options, sink, progress, waiter, received);
    // redirects counts the redirects already followed. Fetches 0 to 4 may redirect, so at most 5
    // are followed, and the sixth fetch is made with mayRedirect false.
    const bool mayRedirect = options.redirect && redirects < kRedirectLimit;
    HttpOutcome outcome =
        FetchHttp(parsed, proxy ? &*proxy : nullptr, options, mayRedirect, sink, progress, waiter, received);
    if (!outcome.redirect) return outcome.error;
    current = ResolveLocation(parsed, *outcome.redirect);
    // Only the caller's URL is parsed with escape on; a resolved Location is parsed with it off.
    escape = false;
  }
}

TransferError Upload(const std::string& url, const TransferOptions& options, UploadSource& source,
                     const TransferProgress& progress, NetWaiter& waiter) {
  TransferUrl parsed;
  if (ErrorCode error = ParseTransferUrl(url, true, parsed)) return TransferError::Of(error);
  if (parsed.scheme != Scheme::kFtp || !options.proxy.empty()) return TransferError::Of(ERR_WRONGUSAGE);
  return FtpUpload(parsed, options, source, progress, waiter);
}

}  // namespace tembrovia::net
