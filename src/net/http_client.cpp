// The HTTP/1.1 side of Download: one request per connection ("Connection: close"), the
// response read by http_response.h.
#include <string>

#include "net/http_response.h"
#include "net/socket_errors.h"
#include "net/tcp_connection.h"
#include "net/tls_session.h"
#include "net/transfer.h"
#include "net/transfer_url.h"

namespace tembrovia::net {
namespace {

// The Host header: the host, and its port when it is not the scheme's own.
std::string HostHeader(const TransferUrl& url, bool viaProxy) {
  // Through a proxy the Host header comes from the URL's host part as written.
  if (viaProxy) return url.hostPart;
  if (url.port == DefaultPort(url.scheme)) return url.host;
  return url.host + ":" + std::to_string(url.port);
}

TransferError StartTls(TcpConnection& connection, const TransferUrl& url, const TransferOptions& options,
                       NetWaiter& waiter) {
  // The context from the options is used if given, otherwise the system's. The name checked by TLS
  // is always the URL's host, even when connected to a proxy.
  std::shared_ptr<TlsContext> context = options.tls;
  std::string setupError;
  if (!context) context = TlsContext::System(setupError);
  if (!context) return TransferError::WithText(ERR_SOCKET, setupError);
  const NetStatus status = connection.StartTls(context, url.host, Deadline::Total(options.timeoutMs), waiter);
  // A stop by the user is reported as an abort, not as a socket error.
  if (status.result == NetResult::kStopped) return TransferError::Of(ERR_USERABORT);
  if (!status.ok()) return TransferError::WithText(ERR_SOCKET, SocketErrorText(status, SocketCall::kConnect));
  return {};
}

}  // namespace

HttpOutcome FetchHttp(const TransferUrl& url, const TransferUrl* proxy, const TransferOptions& options,
                      bool mayRedirect, TransferSink& sink, const TransferProgress& progress,
                      NetWaiter& waiter, uint64_t& received) {
  received = 0;
  // With a proxy, the TCP connection goes to the proxy's host and port.
  const TransferUrl& peer = proxy ? *proxy : url;
  TcpConnection connection;
  if (TransferError error = ConnectTo(connection, peer.host, peer.port, options.timeoutMs, waiter); !error.ok()) {
    return {error, {}};
  }
  if (url.scheme == Scheme::kHttps) {
    if (TransferError error = StartTls(connection, url, options, waiter); !error.ok()) return {error, {}};
  }
  const bool post = options.post.has_value();
  const std::string requestLine =
      std::string(post ? "POST" : "GET") + " " + (proxy ? url.requestUrl : url.requestPath) + " HTTP/1.1\r\n";
  // Connection: close makes the end of the connection a valid end for a body that has neither a
  // length nor chunks.
  std::string headers = "TE: trailers\r\nConnection: close, TE\r\nHost: " + HostHeader(url, proxy != nullptr) +
                        "\r\nUser-Agent: " + options.userAgent + "\r\n";
  if (post) {
    headers += "Content-Type: " + options.postType + "\r\nContent-Length: " + std::to_string(options.post->size()) +
               "\r\n";
  }
  headers += "\r\n";
  if (TransferError error = SendAll(connection, requestLine, options.timeoutMs, waiter); !error.ok()) return {error, {}};
  if (TransferError error = SendAll(connection, headers, options.timeoutMs, waiter); !error.ok()) return {error, {}};
  if (post) {
    if (TransferError error = SendAll(connection, *options.post + "\r\n", options.timeoutMs, waiter); !error.ok()) {
      return {error, {}};
    }
  }
  ConnectionSource source(connection, waiter);
  Deadline headDeadline = Deadline::Total(options.timeoutMs);
  ResponseHead head;
  // The head as a whole must arrive within one total timeout; interim 100 responses are skipped
  // inside.
  if (TransferError error = ReadResponseHead(source, headDeadline, head); !error.ok()) return {error, {}};
  const int status = head.status;
  if (status == 404 && options.fail404) return {TransferError::WithText(ERR_FILENOTFOUND, url.path), {}};
  // The redirect is not followed here: the location goes back to the caller with no error.
  if ((status == 301 || status == 302) && head.location && mayRedirect) return {{}, *head.location};
  // Responses that carry no body are reported as errors with their status code; 100 never gets
  // here because the head reader skips it.
  if ((status > 100 && status < 200) || status == 204 || status == 304) {
    return {TransferError::Of(ERR_HTTPERROR, status), {}};
  }
  // total is 0 when the length is not announced, as with chunked bodies.
  const uint64_t total = head.contentLength.value_or(0);
  // The progress callback returns true to stop, and the piece check returns true to go on, so the
  // result is inverted.
  const PieceCheck check = [&](uint64_t got) { return !(progress && progress(got, total)); };
  return {ReadResponseBody(source, head, sink, options.timeoutMs, check, received), {}};
}

}  // namespace tembrovia::net
