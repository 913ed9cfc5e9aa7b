/*
 * Wraps OpenSSL for client TLS. TlsContext holds a verifying SSL_CTX that sessions share, and
 * TlsSession drives the handshake and each read and write over a non-blocking socket. Start
 * repeats SSL_connect, waiting through WaitForSocket for whichever direction OpenSSL asks for, and
 * hands the session out only once the handshake is done. Read and Write turn OpenSSL's results
 * into an Io through Outcome, which relies on the error queue and errno being cleared just before
 * each call. SigpipeGuard surrounds the calls that may write to the socket.
 */
#include "net/tls_session.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include <signal.h>
#include <time.h>

#include <cerrno>
#include <mutex>

#include "net/ipv4_address.h"

namespace tembrovia::net {
namespace {

// The first queued OpenSSL error as text ("wrong version number"), emptying the queue.
std::string TakeOpenSslError() {
  // ERR_get_error takes the oldest queued code. Clearing the rest keeps later errors from being
  // read as this one.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown error";
  const char* reason = ERR_reason_error_string(code);
  return reason ? reason : "unknown error";
}

// OpenSSL writes to the socket without MSG_NOSIGNAL: while it runs, a peer that went away
// must give EPIPE and never a SIGPIPE that ends the player. The signal is held back for this
// thread and a pending one raised meanwhile is taken away again.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // This is noted before blocking: a SIGPIPE that was already pending is not this guard's, and
    // it is left to be delivered once the mask is restored.
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeGuard() {
    if (!wasPending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec none{0, 0};
        const int saved = errno;
        // A zero timeout takes the pending signal without waiting. errno is kept so that a caller
        // reading it afterwards still sees the value from the call that failed.
        sigtimedwait(&pipe_, nullptr, &none);
        errno = saved;
      }
    }
    // The old mask comes back only after a SIGPIPE raised meanwhile has been taken, so that signal
    // is never delivered.
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool wasPending_ = false;
};

}  // namespace

std::shared_ptr<TlsContext> TlsContext::Create(const std::string& caFile, std::string& error) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (!context) {
    error = "TLS setup failed: " + TakeOpenSslError();
    return nullptr;
  }
  // TLS 1.2 is the lowest version the handshake accepts.
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  // A server that closes after its response without a TLS goodbye is common; a body whose
  // length was announced is still checked for being whole.
  SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  // With SSL_VERIFY_PEER and no callback, a certificate that does not verify ends the handshake.
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  const int loaded = caFile.empty() ? SSL_CTX_set_default_verify_paths(context)
                                    : SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr);
  if (loaded != 1) {
    error = "TLS setup failed: cannot load the certificate authorities: " + TakeOpenSslError();
    // The context is freed here because it is wrapped in a TlsContext only on success.
    SSL_CTX_free(context);
    return nullptr;
  }
  return std::shared_ptr<TlsContext>(new TlsContext(context));
}

std::shared_ptr<TlsContext> TlsContext::System(std::string& error) {
  static std::mutex mutex;
  static std::shared_ptr<TlsContext> shared;
  static std::string failure;
  std::lock_guard lock(mutex);
  // Create always leaves a message when it fails, so a failed creation is remembered and not
  // retried, and every later caller gets the same message.
  if (!shared && failure.empty()) shared = Create("", failure);
  if (!shared) error = failure;
  return shared;
}

TlsContext::~TlsContext() { SSL_CTX_free(context_); }

NetStatus TlsSession::Start(std::shared_ptr<TlsContext> context, int fd, const std::string& host,
                            const Deadline& deadline, NetWaiter& waiter,
                            std::unique_ptr<TlsSession>& session) {
  // Clears errors left by earlier OpenSSL calls on this thread, so TakeOpenSslError reports this
  // handshake's error.
  ERR_clear_error();
  SSL* ssl = SSL_new(context->get());
  if (!ssl) return NetStatus::Failed(10055, "TLS setup failed: " + TakeOpenSslError());
  // made owns ssl from here, so each early return frees it. session is set only after a completed
  // handshake.
  std::unique_ptr<TlsSession> made(new TlsSession(std::move(context), ssl));
  SSL_set_fd(ssl, fd);
  const bool literal = ParseDottedIPv4(host).has_value();
  // An address is checked as an address and never sent as a server name.
  if (literal) {
    // SNI carries only host names, so a dotted IPv4 host is matched against the certificate's IP
    // addresses instead.
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl, host.c_str());
    // SSL_set1_host makes verification also require the certificate to name host.
    SSL_set1_host(ssl, host.c_str());
  }
  for (;;) {
    int result = 0;
    {
      SigpipeGuard guard;
      result = SSL_connect(ssl);
    }
    if (result == 1) break;
    const int error = SSL_get_error(ssl, result);
    short events = 0;
    // WANT_READ or WANT_WRITE means OpenSSL needs the socket readable or writable before
    // SSL_connect is called again.
    if (error == SSL_ERROR_WANT_READ) events = POLLIN;
    else if (error == SSL_ERROR_WANT_WRITE) events = POLLOUT;
    if (events == 0) {
      // The verify result is checked first, so a rejected certificate gets its own reason instead
      // of the general handshake text.
      const long verify = SSL_get_verify_result(ssl);
      if (verify != X509_V_OK) {
        ERR_clear_error();
        return NetStatus::Failed(10053, std::string("certificate verify failed: ") +
                                            X509_verify_cert_error_string(verify));
      }
      // A syscall error with nothing queued, or a close alert, means the peer ended the connection
      // during the handshake.
      if (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) return NetStatus::Of(NetResult::kClosed);
      if (error == SSL_ERROR_ZERO_RETURN) return NetStatus::Of(NetResult::kClosed);
      return NetStatus::Failed(10053, "TLS handshake failed: " + TakeOpenSslError());
    }
    NetStatus waited = WaitForSocket(fd, events, deadline, waiter);
    if (!waited.ok()) return waited;
  }
  session = std::move(made);
  return {};
}

TlsSession::~TlsSession() { SSL_free(ssl_); }

Io TlsSession::Outcome(int result, size_t bytes) {
  if (result == 1) return {IoState::kDone, bytes, {}};
  switch (SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ: return {IoState::kWantRead, 0, {}};
    case SSL_ERROR_WANT_WRITE: return {IoState::kWantWrite, 0, {}};
    case SSL_ERROR_ZERO_RETURN: return {IoState::kEnd, 0, {}};
    case SSL_ERROR_SYSCALL:
      if (ERR_peek_error() == 0) {
        // With an empty queue, errno separates a peer that went away (errno 0, a broken pipe or a
        // reset), reported as the end, from any other socket error.
        if (errno == 0 || errno == EPIPE || errno == ECONNRESET) return {IoState::kEnd, 0, {}};
        return {IoState::kFailed, 0, NetStatus::FromErrno(errno)};
      }
      // A queued OpenSSL error takes the TLS error path below, with its reason as the text.
      [[fallthrough]];
    default: return {IoState::kFailed, 0, NetStatus::Failed(10053, "TLS error: " + TakeOpenSslError())};
  }
}

Io TlsSession::Read(void* buffer, size_t size) {
  ERR_clear_error();
  // errno is zeroed so that Outcome can take errno 0 after SSL_ERROR_SYSCALL as the peer's end,
  // and not as a leftover value.
  errno = 0;
  size_t got = 0;
  const int result = SSL_read_ex(ssl_, buffer, size, &got);
  return Outcome(result, got);
}

Io TlsSession::Write(const void* bytes, size_t size) {
  ERR_clear_error();
  errno = 0;
  size_t put = 0;
  // The guard ends only after Outcome has run, and its destructor keeps errno as Outcome saw it.
  SigpipeGuard guard;
  const int result = SSL_write_ex(ssl_, bytes, size, &put);
  return Outcome(result, put);
}

}  // namespace tembrovia::net
