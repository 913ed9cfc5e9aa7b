// Downloads and uploads against real servers on loopback that nobody here wrote (Python's
// http.server and ssl, pyftpdlib), small Python peers for the cases they do not make (exact
// request bytes, hostile answers, a passive reply naming another host), and curl fetching
// the same URLs as the reference for the content.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "files/file_stream.h"
#include "net/tls_session.h"
#include "net/transfer.h"
#include "net/transfer_sinks.h"
#include "server_process.h"

namespace tembrovia::net {
namespace {

using test::ServerProcess;
using test::TempFolder;

// Result of one download as Fetch returns it: the error Download reported, every byte the sink
// kept, and the byte count Download wrote back.
struct Fetched {
  TransferError error;
  std::string data;
  uint64_t received = 0;
};

// Downloads url into a memory sink capped at 1 GiB (1 << 30 bytes) with a plain waiter; the sink's
// bytes are copied after Download returns, whatever its error, so a stopped or failed transfer
// still yields what arrived.
Fetched Fetch(const std::string& url, TransferOptions options = {}, const TransferProgress& progress = nullptr) {
  Fetched fetched;
  MemorySink sink(size_t{1} << 30);
  PlainWaiter waiter;
  fetched.error = Download(url, options, sink, progress, waiter, fetched.received);
  fetched.data = std::string(sink.bytes());
  return fetched;
}

// Runs curl silently with a 60-second limit and the given arguments, writing to curl.out in
// folder; each call overwrites that file, and a nonzero exit is recorded as a failure while the
// output is still returned for comparison.
std::string Curl(const std::vector<std::string>& arguments, const TempFolder& folder) {
  std::vector<std::string> argv{test::CurlProgram(), "-s", "--max-time", "60"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const std::string out = folder / "curl.out";
  EXPECT_EQ(test::RunProgram(argv, out), 0);
  return test::ReadFile(out);
}

// Each byte is the low eight bits of one 32-bit draw of a generator seeded with seed, so the same
// size and seed always give the same bytes on both sides of a comparison.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// One Python server, started once for the whole suite, answers every case path; it is given
// folder_'s path, and tests write files there, such as big.bin, that it then serves under /file/.
class HttpCasesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder exists before the server is given its path; teardown deletes in the reverse order
    // so the server stops before its folder goes.
    folder_ = new TempFolder;
    server_ = new ServerProcess({test::SystemPython(), test::ServerScript("http_cases.py"), folder_->path()});
  }
  static void TearDownTestSuite() {
    delete server_;
    delete folder_;
  }
  // A port of 0 means the process never reported one; the assertion ends each test at once instead
  // of fetching from an unknown port.
  void SetUp() override { ASSERT_NE(server_->port(), 0) << "the Python server did not start"; }

  static std::string Url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(server_->port()) + path;
  }

  static TempFolder* folder_;
  static ServerProcess* server_;
};

TempFolder* HttpCasesTest::folder_ = nullptr;
ServerProcess* HttpCasesTest::server_ = nullptr;

TEST_F(HttpCasesTest, ChunkedAndRedirectedContentMatchesCurl) {
  TempFolder scratch;
  const Fetched chunked = Fetch(Url("/chunked"));
  ASSERT_TRUE(chunked.error.ok()) << chunked.error.code;
  EXPECT_EQ(chunked.data, "abcde");
  // curl is the reference here: it must decode the chunked body to the same five bytes.
  EXPECT_EQ(chunked.data, Curl({Url("/chunked")}, scratch));
  const Fetched redirected = Fetch(Url("/redirect/3"));
  EXPECT_EQ(redirected.data, "arrived");
  // curl needs -L to follow redirects, while Download follows them by default.
  EXPECT_EQ(redirected.data, Curl({"-L", Url("/redirect/3")}, scratch));
  EXPECT_EQ(Fetch(Url("/relative/a/b")).data, "relative ok");
}

TEST_F(HttpCasesTest, RedirectsStopAfterFive) {
  // Five are followed; the sixth response's body is the content.
  const Fetched six = Fetch(Url("/redirect/6"));
  ASSERT_TRUE(six.error.ok());
  EXPECT_EQ(six.data, "hop 1");
  EXPECT_EQ(Fetch(Url("/loop")).data, "loop");
  // With redirect off, the first response of /redirect/3 is itself the content.
  TransferOptions off;
  off.redirect = false;
  EXPECT_EQ(Fetch(Url("/redirect/3"), off).data, "hop 3");
}

TEST_F(HttpCasesTest, StatusHandling) {
  const Fetched error = Fetch(Url("/status/500"));
  ASSERT_TRUE(error.error.ok());
  EXPECT_EQ(error.data, "status 500");  // an error page is content
  EXPECT_EQ(Fetch(Url("/status/404")).data, "status 404");
  // fail404 turns a 404 into ERR_FILENOTFOUND with the request path as the error text; without it
  // the 404 page above was content.
  TransferOptions fail;
  fail.fail404 = true;
  const Fetched missing = Fetch(Url("/status/404"), fail);
  EXPECT_EQ(missing.error.code, ERR_FILENOTFOUND);
  EXPECT_EQ(missing.error.text, "/status/404");
  // 204 and 304 end with ERR_HTTPERROR carrying the status itself as the number.
  for (const int status : {204, 304}) {
    const Fetched none = Fetch(Url("/status/" + std::to_string(status)));
    EXPECT_EQ(none.error.code, ERR_HTTPERROR);
    EXPECT_EQ(none.error.number, status);
  }
  EXPECT_EQ(Fetch(Url("/te-gzip")).error.code, ERR_HTTPTE);
}

TEST_F(HttpCasesTest, HeadersAndPost) {
  // The Host header carries the port as well as the address; the default user agent is echoed
  // back.
  EXPECT_EQ(Fetch(Url("/host")).data, "127.0.0.1:" + std::to_string(server_->port()));
  EXPECT_EQ(Fetch(Url("/agent")).data, "Tembrovia 5.2");
  TransferOptions post;
  post.post = "a=1&b=2";
  // Without postType the body goes out as application/x-www-form-urlencoded.
  EXPECT_EQ(Fetch(Url("/post"), post).data, "POST /post application/x-www-form-urlencoded a=1&b=2");
  post.postType = "text/plain";
  EXPECT_EQ(Fetch(Url("/post"), post).data, "POST /post text/plain a=1&b=2");
}

TEST_F(HttpCasesTest, AProgressCallbackSeesPiecesAndCanStop) {
  folder_->Write("big.bin", RandomBytes(1 << 20, 1));
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  // Returning true from the progress callback stops the transfer, and stopping is not an error;
  // total is the full size, 1 MiB.
  const Fetched stopped = Fetch(Url("/file/big.bin"), {}, [&](uint64_t count, uint64_t total) {
    calls.emplace_back(count, total);
    return true;  // stop after the first piece
  });
  ASSERT_TRUE(stopped.error.ok());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].second, 1u << 20);
  // received, the callback's count and the sink's size all agree, and all are below the full size
  // since the transfer stopped after one piece.
  EXPECT_EQ(stopped.received, calls[0].first);
  EXPECT_EQ(stopped.data.size(), stopped.received);
  EXPECT_LT(stopped.received, 1u << 20);
}

TEST_F(HttpCasesTest, HostileServersEndWithTheirErrorsWithinTheTimeout) {
  TransferOptions options;
  // A one-second timeout, so each hostile case must end with its own error long before the
  // 20-second bound below.
  options.timeoutMs = 1000;
  struct Case {
    const char* path;
    ErrorCode code;
    int64_t number;
  };
  const Case cases[] = {
      {"/endless-headers", ERR_HTTPERROR, 1004},
      {"/drip", ERR_RECVTIMEOUT, 0},
      {"/huge-length", ERR_HTTPERROR, 1005},
      {"/large-length", ERR_RECVCLOSED, 0},
      {"/chunk-2-64", ERR_HTTPERROR, 3000},
      {"/closes-mid-body", ERR_RECVCLOSED, 0},
  };
  for (const Case& c : cases) {
    // Measured per case with a steady clock, so changes of the wall clock cannot affect the bound.
    const auto start = std::chrono::steady_clock::now();
    const Fetched fetched = Fetch(Url(c.path), options);
    EXPECT_EQ(fetched.error.code, c.code) << c.path;
    EXPECT_EQ(fetched.error.number, c.number) << c.path;
    // Within the timeout and a margin for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.path;
  }
}

// Python's own http.server, bound to loopback on port 0 so the system picks a free port, serves a
// 3 MiB random file and a name with a space.
TEST(HttpServerTest, FilesFromPythonsHttpServerMatchCurl) {
  TempFolder folder;
  const std::string data = RandomBytes(3 << 20, 7);
  folder.Write("data.bin", data);
  folder.Write("a b.txt", "spaced name");
  ServerProcess server({test::SystemPython(), "-u", "-m", "http.server", "--bind", "127.0.0.1", "0",
                        "--directory", folder.path()});
  ASSERT_NE(server.port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  const Fetched fetched = Fetch(base + "/data.bin");
  ASSERT_TRUE(fetched.error.ok());
  EXPECT_EQ(fetched.received, data.size());
  // Compared with == inside EXPECT_TRUE so a failure does not print megabytes of bytes.
  EXPECT_TRUE(fetched.data == data);
  TempFolder scratch;
  EXPECT_TRUE(Curl({base + "/data.bin"}, scratch) == data);
  // The space of the URL goes out escaped.
  EXPECT_EQ(Fetch(base + "/a b.txt").data, "spaced name");
  // curl is given the escaped form by hand; Download must make it from the raw space.
  EXPECT_EQ(Curl({base + "/a%20b.txt"}, scratch), "spaced name");
  // Into a file.
  TransferError made;
  // The same file through a FileSink; the copy is read only after Commit succeeds.
  std::unique_ptr<FileSink> sink = FileSink::Create(folder / "copy.bin", "copy.bin", made);
  ASSERT_TRUE(sink);
  PlainWaiter waiter;
  uint64_t received = 0;
  ASSERT_TRUE(Download(base + "/data.bin", {}, *sink, nullptr, waiter, received).ok());
  ASSERT_TRUE(sink->Commit().ok());
  EXPECT_TRUE(test::ReadFile(folder / "copy.bin") == data);
}

// The bytes of one request, as a raw peer kept them.
std::string CapturedRequest(const std::string& pathAndQuery, TransferOptions options, bool viaProxy = false) {
  // Starts one peer per call that stores the request it received in folder/request; it must answer
  // "ok" and exit with 0 before the file is read.
  TempFolder folder;
  ServerProcess peer({test::SystemPython(), test::ServerScript("capture_peer.py"), folder / "request"});
  EXPECT_NE(peer.port(), 0);
  const std::string port = std::to_string(peer.port());
  std::string url = "http://127.0.0.1:" + port + pathAndQuery;
  // With viaProxy the peer is the proxy and the URL names an .invalid host, which cannot resolve,
  // so the fetch succeeds only if the request goes to the proxy; options is a copy, so the proxy
  // stays local to this call.
  if (viaProxy) {
    options.proxy = "http://127.0.0.1:" + port;
    url = "http://example.invalid" + pathAndQuery;
  }
  const Fetched fetched = Fetch(url, options);
  EXPECT_TRUE(fetched.error.ok()) << fetched.error.code;
  EXPECT_EQ(fetched.data, "ok");
  EXPECT_EQ(peer.Wait(), 0);
  return test::ReadFile(folder / "request");
}

TEST(HttpRequestBytesTest, GetPostAndProxyRequestsByteForByte) {
  const std::string get = CapturedRequest("/x y?z", {});
  // The part before Host: is compared exactly, since the Host value holds the peer's changing
  // port; the space in the path goes out as %20 while the query is kept.
  EXPECT_EQ(get.substr(0, get.find("Host:")), "GET /x%20y?z HTTP/1.1\r\nTE: trailers\r\nConnection: close, TE\r\n");
  EXPECT_TRUE(get.ends_with("\r\nUser-Agent: Tembrovia 5.2\r\n\r\n")) << get;
  EXPECT_NE(get.find("\r\nHost: 127.0.0.1:"), std::string::npos);
  TransferOptions post;
  post.post = "hello";
  post.postType = "text/plain";
  post.userAgent = "Agent/1";
  const std::string posted = CapturedRequest("/p", post);
  EXPECT_TRUE(posted.starts_with("POST /p HTTP/1.1\r\n")) << posted;
  // The POST body is followed by a CRLF, and Content-Length counts only the five body bytes.
  EXPECT_TRUE(posted.ends_with("\r\nUser-Agent: Agent/1\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n"
                               "hello\r\n"))
      << posted;
  const std::string proxied = CapturedRequest("/page", {}, true);
  // Through a proxy the request line carries the absolute URL and Host names the target, not the
  // proxy; the whole request is compared byte for byte.
  EXPECT_EQ(proxied,
            "GET http://example.invalid/page HTTP/1.1\r\nTE: trailers\r\nConnection: close, TE\r\n"
            "Host: example.invalid\r\nUser-Agent: Tembrovia 5.2\r\n\r\n");
}

// A test CA, a server certificate it signed for 127.0.0.1 and localhost, one it signed for
// another host, and one nobody signed.
class HttpsTest : public ::testing::Test {
 protected:
  // Builds with openssl a CA allowed to sign certificates, then good and wrong signed by it with
  // the given subjectAltName lists, and self signed only by itself; all are valid for two days and
  // live in folder_.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    const std::string ssl = test::OpenSslProgram();
    // Output goes to /dev/null; a failing openssl step is recorded as a failure but setup goes on.
    const auto run = [](const std::vector<std::string>& argv) { EXPECT_EQ(test::RunProgram(argv, "/dev/null"), 0); };
    const TempFolder& f = *folder_;
    run({ssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA", "-keyout",
         f / "ca.key", "-out", f / "ca.pem", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"});
    // Makes a key and request for name, writes its subjectAltName to name.ext, and signs the
    // request with the CA so that extension lands in the certificate.
    const auto issue = [&](const std::string& name, const std::string& san) {
      run({ssl, "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name, "-keyout", f / (name + ".key"),
           "-out", f / (name + ".csr")});
      f.Write(name + ".ext", "subjectAltName=" + san + "\n");
      run({ssl, "x509", "-req", "-in", f / (name + ".csr"), "-CA", f / "ca.pem", "-CAkey", f / "ca.key",
           "-CAcreateserial", "-days", "2", "-out", f / (name + ".pem"), "-extfile", f / (name + ".ext")});
    };
    issue("good", "IP:127.0.0.1,DNS:localhost");
    issue("wrong", "DNS:wrong.example");
    run({ssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost", "-addext",
         "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", f / "self.key", "-out", f / "self.pem"});
  }
  static void TearDownTestSuite() { delete folder_; }

  // Starts a TLS server for one fetch with the named certificate and key, and trusts only ca.pem;
  // host picks the name the certificate is checked against while the connection still goes to
  // loopback.
  static Fetched FetchFrom(const std::string& certificate, const std::string& host) {
    ServerProcess server({test::SystemPython(), test::ServerScript("tls_server.py"), *folder_ / (certificate + ".pem"),
                          *folder_ / (certificate + ".key")});
    EXPECT_NE(server.port(), 0);
    std::string error;
    TransferOptions options;
    options.tls = TlsContext::Create(*folder_ / "ca.pem", error);
    EXPECT_TRUE(options.tls) << error;
    return Fetch("https://" + host + ":" + std::to_string(server.port()) + "/", options);
  }

  static TempFolder* folder_;
};

TempFolder* HttpsTest::folder_ = nullptr;

TEST_F(HttpsTest, ATrustedCertificateDownloads) {
  const Fetched byAddress = FetchFrom("good", "127.0.0.1");
  ASSERT_TRUE(byAddress.error.ok()) << byAddress.error.text;
  EXPECT_EQ(byAddress.data, "secure hello");
  EXPECT_EQ(FetchFrom("good", "localhost").data, "secure hello");
}

TEST_F(HttpsTest, UntrustedOrWrongHostCertificatesFailClearly) {
  const Fetched untrusted = FetchFrom("self", "127.0.0.1");
  // Verification failures surface as ERR_SOCKET and are told apart only by their text.
  EXPECT_EQ(untrusted.error.code, ERR_SOCKET);
  EXPECT_TRUE(untrusted.error.text.starts_with("certificate verify failed: ")) << untrusted.error.text;
  // wrong is signed by the trusted CA, so only the host name check fails.
  const Fetched wrongHost = FetchFrom("wrong", "localhost");
  EXPECT_EQ(wrongHost.error.code, ERR_SOCKET);
  EXPECT_EQ(wrongHost.error.text, "certificate verify failed: hostname mismatch");
}

class FtpTest : public ::testing::Test {
 protected:
  // Serves a two-line text file and 200000 random bytes from folder_; uploads land in the same
  // folder, where the tests read them back.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    folder_->Write("file.txt", "line1\nline2\n");
    folder_->Write("bin.dat", RandomBytes(200000, 3));
    server_ = new ServerProcess({test::SystemPython(), test::ServerScript("ftp_server.py"), folder_->path()});
  }
  static void TearDownTestSuite() {
    delete server_;
    delete folder_;
  }
  void SetUp() override { ASSERT_NE(server_->port(), 0) << "pyftpdlib did not start"; }

  // login is either empty or ends with @, as in "user:secret@".
  static std::string Url(const std::string& login, const std::string& path) {
    return "ftp://" + login + "127.0.0.1:" + std::to_string(server_->port()) + path;
  }

  // Uploads a string with default options and no progress callback.
  static TransferError Put(const std::string& url, const std::string& data) {
    StringUploadSource source(data);
    PlainWaiter waiter;
    return Upload(url, {}, source, nullptr, waiter);
  }

  static TempFolder* folder_;
  static ServerProcess* server_;
};

TempFolder* FtpTest::folder_ = nullptr;
ServerProcess* FtpTest::server_ = nullptr;

TEST_F(FtpTest, DownloadsBinaryAndAsciiMatchingCurl) {
  TempFolder scratch;
  const Fetched binary = Fetch(Url("", "/bin.dat"));
  ASSERT_TRUE(binary.error.ok()) << binary.error.code << " " << binary.error.number;
  EXPECT_TRUE(binary.data == test::ReadFile(*folder_ / "bin.dat"));
  EXPECT_TRUE(binary.data == Curl({Url("", "/bin.dat")}, scratch));
  EXPECT_EQ(Fetch(Url("", "/file.txt")).data, "line1\nline2\n");
  // ASCII mode: the server sends network line ends.
  EXPECT_EQ(Fetch(Url("", "/file.txt;type=a")).data, "line1\r\nline2\r\n");
  TransferOptions ascii;
  ascii.ftpType = 'a';
  EXPECT_EQ(Fetch(Url("user:secret@", "/file.txt"), ascii).data, "line1\r\nline2\r\n");
}

TEST_F(FtpTest, UploadsWithCredentials) {
  // The uploaded file is read straight from the server's folder.
  ASSERT_TRUE(Put(Url("user:secret@", "/up.txt"), "uploaded bytes").ok());
  EXPECT_EQ(test::ReadFile(*folder_ / "up.txt"), "uploaded bytes");
  TempFolder local;
  const std::string big = RandomBytes(100000, 9);
  auto stream = FileStream::OpenHost(local.Write("big.bin", big), OpenMode::Read);
  ASSERT_TRUE(stream);
  FileUploadSource source(std::move(stream), "big.bin");
  PlainWaiter waiter;
  uint64_t lastTotal = 0;
  ASSERT_TRUE(Upload(Url("user:secret@", "/big.bin"), {}, source,
                     [&](uint64_t, uint64_t total) {
                       lastTotal = total;
                       return false;
                     },
                     waiter)
                  .ok());
  EXPECT_TRUE(test::ReadFile(*folder_ / "big.bin") == big);
  EXPECT_EQ(lastTotal, big.size());
}

TEST_F(FtpTest, RefusalsHaveTheirErrors) {
  // A wrong password gives ERR_FTPAUTH, a missing file ERR_FILENOTFOUND with the path as text.
  EXPECT_EQ(Fetch(Url("user:wrong@", "/file.txt")).error.code, ERR_FTPAUTH);
  const Fetched missing = Fetch(Url("", "/missing.txt"));
  EXPECT_EQ(missing.error.code, ERR_FILENOTFOUND);
  EXPECT_EQ(missing.error.text, "/missing.txt");
  // The anonymous login reads but may not write.
  const TransferError anonymous = Put(Url("", "/anon.txt"), "x");
  EXPECT_EQ(anonymous.code, ERR_UPLOADFORBIDDEN);
  // Upload takes FTP URLs only; an http one is a usage error.
  EXPECT_EQ(Put("http://127.0.0.1/x", "x").code, ERR_WRONGUSAGE);
}

TEST(FtpPassiveTest, ThePassiveReplysAddressIsNotFollowed) {
  // A Python peer whose passive reply names an address other than its own; it serves the content
  // given on its command line.
  ServerProcess server({test::SystemPython(), test::ServerScript("fake_ftp.py"), "fake content"});
  ASSERT_NE(server.port(), 0);
  uint64_t total = 0;
  const Fetched fetched =
      Fetch("ftp://127.0.0.1:" + std::to_string(server.port()) + "/x", {}, [&](uint64_t, uint64_t announced) {
        total = announced;
        return false;
      });
  // The reply named 10.255.0.1; the data came from the control connection's host.
  ASSERT_TRUE(fetched.error.ok()) << fetched.error.code << " " << fetched.error.number;
  EXPECT_EQ(fetched.data, "fake content");
  // 12 is the length of "fake content", and the size the server announced reaches the callback as
  // its total.
  EXPECT_EQ(total, 12u);  // "(12 bytes)"
  // Wait returns the peer's exit status, which must be 0.
  EXPECT_EQ(server.Wait(), 0);
}

}  // namespace
}  // namespace tembrovia::net
