// TLS over a connected socket (OpenSSL): TLS 1.2 and 1.3, the peer's certificate verified
// against a CA store (the system's, which SSL_CERT_FILE and SSL_CERT_DIR may replace, or a
// file of our own), its name checked against the host asked for, the host named in the
// handshake (SNI). The socket stays non-blocking: reads and writes say what they wait for.
#pragma once

#include <memory>
#include <string>

#include "net/net_status.h"
#include "net/net_wait.h"
#include "net/socket_handle.h"

struct ssl_ctx_st;
struct ssl_st;

namespace tembrovia::net {

// The verification setup, made once and shared by the sessions that use it.
class TlsContext {
 public:
  // caFile empty: the system's CA store. Null with a message when OpenSSL cannot be set up.
  static std::shared_ptr<TlsContext> Create(const std::string& caFile, std::string& error);
  // The context with the system's store, made on first use (null when that failed).
  static std::shared_ptr<TlsContext> System(std::string& error);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  ssl_ctx_st* get() const { return context_; }

 private:
  explicit TlsContext(ssl_ctx_st* context) : context_(context) {}
  ssl_ctx_st* context_;
};

class TlsSession {
 public:
  // Shakes hands over the connected socket fd for host (the name the certificate must
  // carry). Failures are kFailed with a text of their own ("certificate verify failed: ..."),
  // or kTimeout, kClosed, kStopped.
  static NetStatus Start(std::shared_ptr<TlsContext> context, int fd, const std::string& host,
                         const Deadline& deadline, NetWaiter& waiter,
                         std::unique_ptr<TlsSession>& session);
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  Io Read(void* buffer, size_t size);
  Io Write(const void* bytes, size_t size);

 private:
  TlsSession(std::shared_ptr<TlsContext> context, ssl_st* ssl) : context_(std::move(context)), ssl_(ssl) {}
  Io Outcome(int result, size_t bytes);

  std::shared_ptr<TlsContext> context_;
  ssl_st* ssl_;
};

}  // namespace tembrovia::net
