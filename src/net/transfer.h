// DownloadFile and UploadFile without the script: HTTP/1.1 (and HTTPS) and FTP transfers by
// a client of our own, over the connections of tcp_connection.h. Downloads go into a sink
// (memory or a file), uploads (FTP only) come from a source (a string or a file).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/net_wait.h"
#include "net/transfer_error.h"

namespace tembrovia {
class FileStream;
}

namespace tembrovia::net {

class TlsContext;

struct TransferOptions {
  char ftpType = 'i';            // 'i' binary, 'a' ASCII (a ";type=" in the URL wins)
  std::string proxy;             // "http://host[:port]"; empty for none
  bool fail404 = false;          // a 404 is ERR_FILENOTFOUND instead of content
  bool redirect = true;          // follow 301 and 302
  std::optional<std::string> post;  // a POST request with this body
  std::string postType = "application/x-www-form-urlencoded";
  std::string userAgent = "Tembrovia 5.2";
  int64_t timeoutMs = 10000;     // 0: no limit
  std::shared_ptr<TlsContext> tls;  // null: the system's CA store
};

// The redirects a download follows before it takes a redirect's body as the content.
constexpr int kRedirectLimit = 5;

// After each piece: the bytes so far and the bytes expected (0 when unknown). true stops
// the transfer, which then ends without an error.
using TransferProgress = std::function<bool(uint64_t count, uint64_t total)>;

// What an upload sends.
class UploadSource {
 public:
  virtual ~UploadSource() = default;
  virtual uint64_t Size() const = 0;
  // Up to size bytes into buffer; 0 at the end. False on a read error (failure says which).
  virtual bool Read(char* buffer, size_t size, size_t& got) = 0;
  TransferError failure;
};

class StringUploadSource final : public UploadSource {
 public:
  explicit StringUploadSource(std::string data) : data_(std::move(data)) {}
  uint64_t Size() const override { return data_.size(); }
  bool Read(char* buffer, size_t size, size_t& got) override;

 private:
  std::string data_;
  size_t at_ = 0;
};

class FileUploadSource final : public UploadSource {
 public:
  FileUploadSource(std::unique_ptr<FileStream> stream, std::string name);
  ~FileUploadSource() override;
  uint64_t Size() const override;
  bool Read(char* buffer, size_t size, size_t& got) override;

 private:
  std::unique_ptr<FileStream> stream_;
  std::string name_;
};

// Downloads url (http, https or ftp) into sink; received counts the bytes of the content.
TransferError Download(const std::string& url, const TransferOptions& options, TransferSink& sink,
                       const TransferProgress& progress, NetWaiter& waiter, uint64_t& received);

// Uploads the source to an ftp URL.
TransferError Upload(const std::string& url, const TransferOptions& options, UploadSource& source,
                     const TransferProgress& progress, NetWaiter& waiter);

// The parts shared by the HTTP and FTP clients (transfer_connect.cpp).
struct TransferUrl;
class TcpConnection;
// Resolves and connects: ERR_SOCKET with the lookup's or the connect's text, ERR_USERABORT.
TransferError ConnectTo(TcpConnection& connection, const std::string& host, uint16_t port,
                        int64_t timeoutMs, NetWaiter& waiter);
// Sends bytes: ERR_SENDDATA, ERR_USERABORT.
TransferError SendAll(TcpConnection& connection, std::string_view bytes, int64_t timeoutMs, NetWaiter& waiter);

// The two clients.
struct HttpOutcome {
  TransferError error;
  std::optional<std::string> redirect;  // the URL to start over with
};
HttpOutcome FetchHttp(const TransferUrl& url, const TransferUrl* proxy, const TransferOptions& options,
                      bool mayRedirect, TransferSink& sink, const TransferProgress& progress,
                      NetWaiter& waiter, uint64_t& received);
TransferError FtpDownload(const TransferUrl& url, const TransferOptions& options, TransferSink& sink,
                          const TransferProgress& progress, NetWaiter& waiter, uint64_t& received);
TransferError FtpUpload(const TransferUrl& url, const TransferOptions& options, UploadSource& source,
                        const TransferProgress& progress, NetWaiter& waiter);

}  // namespace tembrovia::net
