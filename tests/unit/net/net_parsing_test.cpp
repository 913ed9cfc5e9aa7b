// The network engine's parsers, without sockets: addresses, error texts, URLs, HTTP
// responses and FTP replies (read from memory).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/ftp_reply.h"
#include "net/http_response.h"
#include "net/ipv4_address.h"
#include "net/socket_errors.h"
#include "net/transfer_sinks.h"
#include "net/transfer_url.h"

namespace tembrovia::net {
namespace {

// An address is accepted only as exactly four decimal parts, each 0 to 255, with no sign, no
// whitespace on either side and nothing after the last part. A part as long as 99999999999 must be
// rejected rather than accepted after wrapping.
TEST(DottedAddressTest, FourNumbersUpTo255AndNothingElse) {
  struct Case {
    const char* text;
    // nullopt marks text that must be rejected.
    std::optional<uint32_t> address;
  };
  const Case cases[] = {
      {"127.0.0.1", 0x7F000001u}, {"0.0.0.0", 0u},          {"255.255.255.255", 0xFFFFFFFFu},
      {"300.1.1.1", std::nullopt}, {"1.2.3.256", std::nullopt}, {"1.2.3.4x", std::nullopt},
      {"1.2.3.4 ", std::nullopt},  {" 1.2.3.4", std::nullopt}, {"1.2.3", std::nullopt},
      {"1..2.3", std::nullopt},    {"localhost", std::nullopt}, {"1.2.3.4.5", std::nullopt},
      {"-1.2.3.4", std::nullopt},  {"+1.2.3.4", std::nullopt}, {"", std::nullopt},
      {"99999999999.1.1.1", std::nullopt},
  };
  // The expected value is the address as a host-order number, with the first part in the top byte.
  for (const Case& c : cases) EXPECT_EQ(ParseDottedIPv4(c.text), c.address) << c.text;
  // Formatting reverses that order: 0xC0 = 192, 0xA8 = 168, 0x01 = 1, 0x02 = 2.
  EXPECT_EQ(FormatIPv4(0xC0A80102u), "192.168.1.2");
}

// For some codes the text depends on the call: a short lowercase text for the named call, and the
// capitalised system text for kOther. Codes that have no text give "Unknown error".
TEST(SocketErrorTextTest, ShortTextsPerCallThenSystemTexts) {
  EXPECT_EQ(SocketErrorText(-2, SocketCall::kOther), "closed");
  EXPECT_EQ(SocketErrorText(-1, SocketCall::kConnect), "timeout");
  EXPECT_EQ(SocketErrorText(0, SocketCall::kOther), "unknown error");
  EXPECT_EQ(SocketErrorText(SocketCodeOfErrno(ECONNREFUSED), SocketCall::kConnect), "connection refused");
  EXPECT_EQ(SocketErrorText(SocketCodeOfErrno(ECONNREFUSED), SocketCall::kOther), "Connection refused");
  EXPECT_EQ(SocketErrorText(SocketCodeOfErrno(EADDRINUSE), SocketCall::kBind), "address already in use");
  // Under kListen, a connection reset is reported as "closed".
  EXPECT_EQ(SocketErrorText(SocketCodeOfErrno(ECONNRESET), SocketCall::kListen), "closed");
  EXPECT_EQ(SocketErrorText(SocketCodeOfErrno(ECONNRESET), SocketCall::kOther), "Connection reset by peer");
  EXPECT_EQ(SocketErrorText(11001, SocketCall::kLookup), "host not found");
  EXPECT_EQ(SocketErrorText(11001, SocketCall::kOther), "Host not found");
  EXPECT_EQ(SocketErrorText(12345, SocketCall::kOther), "Unknown error");
  // A failed status that carries its own message passes that message through unchanged.
  EXPECT_EQ(SocketErrorText(NetStatus::Failed(10053, "certificate verify failed: x"), SocketCall::kConnect),
            "certificate verify failed: x");
}

TEST(TransferUrlTest, SchemesPortsPathsAndEscaping) {
  TransferUrl url;
  // Passing true escapes the path, so the space becomes %20. Port 80 is used when none is given.
  ASSERT_EQ(ParseTransferUrl("http://host/a b", true, url), ERR_NONE);
  EXPECT_EQ(url.host, "host");
  EXPECT_EQ(url.port, 80);
  EXPECT_EQ(url.requestPath, "/a%20b");
  // The scheme matches without regard to case, and an empty path becomes "/".
  ASSERT_EQ(ParseTransferUrl("HTTP://host", true, url), ERR_NONE);
  EXPECT_EQ(url.requestPath, "/");
  ASSERT_EQ(ParseTransferUrl("https://host:8443/x", true, url), ERR_NONE);
  EXPECT_EQ(url.scheme, Scheme::kHttps);
  EXPECT_EQ(url.port, 8443);
  // FTP defaults to port 21 and to the user "anonymous".
  ASSERT_EQ(ParseTransferUrl("ftp://h/f.txt", true, url), ERR_NONE);
  EXPECT_EQ(url.port, 21);
  EXPECT_EQ(url.user, "anonymous");
  // An unknown scheme, or a missing one, gives ERR_UNKPROTOCOL instead of ERR_BADURL.
  EXPECT_EQ(ParseTransferUrl("gopher://h/", true, url), ERR_UNKPROTOCOL);
  EXPECT_EQ(ParseTransferUrl("host/x", true, url), ERR_UNKPROTOCOL);
  // Escapes use lowercase hex, and "%" itself is escaped. Every byte from 0x7f up is escaped as
  // well. Letters, digits and the listed punctuation stay as they are.
  EXPECT_EQ(EscapeUrl("\"<>%\\^[]`+$,{~ \x7f" "\xe4" "az09/-_.!*'();:@&=?#"),
            "%22%3c%3e%25%5c%5e%5b%5d%60%2b%24%2c%7b%7e%20%7f%e4az09/-_.!*'();:@&=?#");
}

TEST(TransferUrlTest, MalformedHostPartsAreBadUrls) {
  // Each of these must fail: credentials in an HTTP URL; a port that is empty, non-numeric, 0 or
  // above 65535; an empty host; FTP credentials with one half empty or missing; an unknown
  // ";type=" value; and CR LF inside the path.
  const char* bad[] = {"http://user:pw@host/", "http://host:/x", "http://host:8x/", "http://host:0/",
                       "http://host:65536/", "http:///path", "ftp://user@host/", "ftp://:pw@host/",
                       "ftp://user:@host/", "ftp://h/f;type=x", "ftp://h/a\r\nDELE b"};
  for (const char* text : bad) {
    TransferUrl url;
    EXPECT_EQ(ParseTransferUrl(text, true, url), ERR_BADURL) << text;
  }
}

TEST(TransferUrlTest, FtpCredentialsAndType) {
  TransferUrl url;
  // The password itself contains "@".
  ASSERT_EQ(ParseTransferUrl("ftp://me:p@ss@example.org:2121/dir/file.txt;TYPE=A", true, url), ERR_NONE);
  EXPECT_EQ(url.user, "me");
  EXPECT_EQ(url.password, "p@ss");  // the last "@" separates credentials and host
  EXPECT_EQ(url.host, "example.org");
  EXPECT_EQ(url.port, 2121);
  // The ";TYPE=A" suffix is removed from the path and kept in ftpType as a lowercase letter.
  EXPECT_EQ(url.path, "/dir/file.txt");
  EXPECT_EQ(url.ftpType, 'a');
}

TEST(TransferUrlTest, EscapedBytesNeverMoveTheHost) {
  // Taken apart before escaping: "%40" stays in the path and the host is the one written.
  TransferUrl url;
  // The URL is split before escaping, so the "%" of "%40" is escaped to "%25" and the text after
  // it stays in the path.
  ASSERT_EQ(ParseTransferUrl("http://good.example/%40evil.example:81", true, url), ERR_NONE);
  EXPECT_EQ(url.host, "good.example");
  EXPECT_EQ(url.port, 80);
  EXPECT_EQ(url.requestPath, "/%2540evil.example:81");
}

// The base URL has a port, a directory path and a query, so each kind of relative Location changes
// a different part of it.
TEST(TransferUrlTest, RedirectTargets) {
  TransferUrl base;
  ASSERT_EQ(ParseTransferUrl("http://h:8080/a/b/c.html?q=1", true, base), ERR_NONE);
  struct Case {
    const char* location;
    const char* url;
  };
  // A "//" Location keeps the base scheme. A "/" path keeps the host and port. A relative name
  // replaces the last path segment, and ".." is kept rather than collapsed. A query alone replaces
  // the query. An empty Location gives the base unchanged.
  const Case cases[] = {
      {"http://other/x", "http://other/x"},   {"https://other/x", "https://other/x"},
      {"//other:81/y", "http://other:81/y"},  {"/root", "http://h:8080/root"},
      {"d.html", "http://h:8080/a/b/d.html"}, {"../up", "http://h:8080/a/b/../up"},
      {"?z=2", "http://h:8080/a/b/c.html?z=2"}, {"", "http://h:8080/a/b/c.html?q=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveLocation(base, c.location), c.url) << c.location;
  // A Location is used as it came, but for bytes no request line may hold.
  TransferUrl kept;
  // With false, an existing "%20" is kept as it is, while the raw space and the \x01 byte are
  // still escaped.
  ASSERT_EQ(ParseTransferUrl("http://h/a%20b c\x01", false, kept), ERR_NONE);
  EXPECT_EQ(kept.requestPath, "/a%20b%20c%01");
}

// Error numbers: 1001 for a missing "HTTP/" prefix, 1002 for a bad version, 1003 for a status that
// is not exactly three digits after a single space. "HTTP/2" is accepted without a minor version.
TEST(HttpResponseTest, StatusLineFaults) {
  struct Case {
    const char* line;
    int number;  // 0: fine
    int status;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK", 0, 200},   {"HTTP/1.0 404", 0, 404},      {"HTTP/2 301 Moved", 0, 301},
      {"HTTX/1.1 200 OK", 1001, 0},  {"", 1001, 0},                 {"HTTP/x 200", 1002, 0},
      {"HTTP/1.1  200", 1003, 0},    {"HTTP/1.1 abc", 1003, 0},     {"HTTP/1.1", 1003, 0},
      {"HTTP/1.1 2000 x", 1003, 0},
  };
  for (const Case& c : cases) {
    int status = 0;
    const TransferError error = ParseStatusLine(c.line, status);
    if (c.number == 0) {
      EXPECT_TRUE(error.ok()) << c.line;
      EXPECT_EQ(status, c.status) << c.line;
    } else {
      EXPECT_EQ(error.code, ERR_HTTPERROR) << c.line;
      EXPECT_EQ(error.number, c.number) << c.line;
    }
  }
}

TEST(HttpResponseTest, HeadersAndChunkSizes) {
  ResponseHead head;
  // Header names match without regard to case, and whitespace around the value is trimmed.
  EXPECT_TRUE(ParseHeaderLine("content-LENGTH:   42  ", head).ok());
  EXPECT_EQ(head.contentLength, 42u);
  // Content-Length must be all digits, must not be negative and must fit; otherwise the error
  // number is 1005.
  EXPECT_EQ(ParseHeaderLine("Content-Length: 12x", head).number, 1005);
  EXPECT_EQ(ParseHeaderLine("Content-Length: 99999999999999999999999", head).number, 1005);
  EXPECT_EQ(ParseHeaderLine("Content-Length: -1", head).number, 1005);
  EXPECT_TRUE(ParseHeaderLine("Transfer-Encoding: Chunked", head).ok());
  EXPECT_TRUE(head.chunked);
  EXPECT_TRUE(ParseHeaderLine("transfer-encoding: identity", head).ok());
  // Only chunked and identity are accepted. Any other transfer coding gives ERR_HTTPTE.
  EXPECT_EQ(ParseHeaderLine("Transfer-Encoding: gzip", head).code, ERR_HTTPTE);
  EXPECT_TRUE(ParseHeaderLine("Location: /next", head).ok());
  EXPECT_EQ(head.location, "/next");
  EXPECT_EQ(ParseChunkSize("1a"), 26u);
  // The size is hex in either case. Surrounding spaces and a chunk extension after ";" are
  // ignored.
  EXPECT_EQ(ParseChunkSize(" 1A ;name=value"), 26u);
  EXPECT_EQ(ParseChunkSize("ffffffffffffffff"), UINT64_MAX);
  // One more than the largest 64-bit size is rejected instead of wrapping.
  EXPECT_EQ(ParseChunkSize("10000000000000000"), std::nullopt);  // 2^64
  EXPECT_EQ(ParseChunkSize("xyz"), std::nullopt);
  EXPECT_EQ(ParseChunkSize(""), std::nullopt);
}

// Collects what ReadResponse produced: the error that ended reading, the parsed head and the body
// bytes.
struct Read {
  TransferError error;
  ResponseHead head;
  std::string body;
};

// piece limits how many bytes one read from the source returns. stopAfter makes the progress
// callback return false once the received count reaches it; 0 never stops. The body goes into a
// sink of at most 1 MiB, and a failed head returns before any body is read.
Read ReadResponse(const std::string& bytes, size_t piece = 4096, uint64_t stopAfter = 0) {
  MemorySource source(bytes, piece);
  Read read;
  Deadline deadline = Deadline::Total(1000);
  read.error = ReadResponseHead(source, deadline, read.head);
  if (!read.error.ok()) return read;
  MemorySink sink(1 << 20);
  uint64_t received = 0;
  read.error = ReadResponseBody(source, read.head, sink, 1000,
                                [&](uint64_t got) { return stopAfter == 0 || got < stopAfter; }, received);
  read.body = std::string(sink.bytes());
  // The count reported by ReadResponseBody must match the bytes actually stored.
  EXPECT_EQ(received, read.body.size());
  return read;
}

TEST(HttpResponseTest, BodiesChunkedByLengthAndToTheEnd) {
  // A piece size of 1 feeds the parser one byte per read, so every line and chunk has to be put
  // together across reads.
  Read chunked = ReadResponse("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", 1);
  ASSERT_TRUE(chunked.error.ok());
  EXPECT_EQ(chunked.body, "abcde");
  // A 500 status still has its body read. Bytes past Content-Length ("more") are left unread.
  Read sized = ReadResponse("HTTP/1.1 500 Oops\r\nContent-Length: 4\r\n\r\npagemore");
  ASSERT_TRUE(sized.error.ok());
  EXPECT_EQ(sized.head.status, 500);
  EXPECT_EQ(sized.body, "page");
  // With neither a length nor chunking, the body runs until the source ends.
  Read toEnd = ReadResponse("HTTP/1.0 200 OK\r\n\r\nall of it");
  ASSERT_TRUE(toEnd.error.ok());
  EXPECT_EQ(toEnd.body, "all of it");
  // The 100 interim response is skipped, and the head and body come from the 200 response that
  // follows.
  Read interim = ReadResponse("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  ASSERT_TRUE(interim.error.ok());
  EXPECT_EQ(interim.head.status, 200);
  EXPECT_EQ(interim.body, "ok");
}

TEST(HttpResponseTest, HostileResponsesEndWithTheirErrors) {
  // A body that ends before its Content-Length gives ERR_RECVCLOSED.
  EXPECT_EQ(ReadResponse("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort").error.code, ERR_RECVCLOSED);
  const Read huge = ReadResponse("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000\r\nx");
  EXPECT_EQ(huge.error.code, ERR_HTTPERROR);
  // A chunk size that overflows, like one that is not hex, gives error number 3000.
  EXPECT_EQ(huge.error.number, 3000);
  EXPECT_EQ(ReadResponse("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n").error.number, 3000);
  std::string endless = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < 300; ++i) endless += "X-Filler: " + std::to_string(i) + "\r\n";
  // Both too many header lines and a single overlong line give 1004.
  EXPECT_EQ(ReadResponse(endless + "\r\n").error.number, 1004);
  EXPECT_EQ(ReadResponse("HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'a') + "\r\n\r\n").error.number, 1004);
  std::string interims;
  for (int i = 0; i < 40; ++i) interims += "HTTP/1.1 100 Continue\r\n\r\n";
  // Forty interim responses in a row end in ERR_HTTPERROR instead of being skipped without end.
  EXPECT_EQ(ReadResponse(interims).error.code, ERR_HTTPERROR);
  EXPECT_EQ(ReadResponse("").error.code, ERR_RECVCLOSED);
}

TEST(HttpResponseTest, AStoppedBodyEndsWithoutError) {
  // With 3-byte pieces and stopAfter 1, the callback returns false after the first piece (3 >= 1).
  // Reading stops with no error and keeps those 3 bytes.
  const Read read = ReadResponse("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", 3, 1);
  ASSERT_TRUE(read.error.ok());
  EXPECT_EQ(read.body, "012");  // the first piece
}

// Room offers space for up to the requested size and at least 1 byte, and Took commits what was
// written. Once the 100000-byte limit is full, Room returns null and records ERR_MEM in failure.
TEST(MemorySinkTest, GrowsAsBytesArriveAndStopsAtItsLimit) {
  MemorySink sink(100000);
  size_t total = 0;
  while (total < 100000) {
    size_t room = 0;
    char* into = sink.Room(7000, room);
    ASSERT_NE(into, nullptr);
    ASSERT_GE(room, 1u);
    std::memset(into, 'x', room);
    sink.Took(room);
    total += room;
  }
  EXPECT_EQ(sink.bytes().size(), 100000u);
  size_t room = 0;
  EXPECT_EQ(sink.Room(1, room), nullptr);
  EXPECT_EQ(sink.failure.code, ERR_MEM);
}

// The read status is only copied out when the caller asks for it; the reply is returned either
// way.
FtpReply ReadReply(const std::string& bytes, TransferError* error = nullptr) {
  MemorySource source(bytes);
  Deadline deadline = Deadline::Total(1000);
  FtpReply reply;
  const TransferError read = ReadFtpReply(source, deadline, reply);
  if (error) *error = read;
  return reply;
}

TEST(FtpReplyTest, CodesAndContinuationLines) {
  EXPECT_EQ(ReadReply("220 Ready\r\n").code, 220);
  // The reply ends at the "220 " line. Its lines are joined with "\n", CR LF is removed, and the
  // following 331 reply is not part of it.
  const FtpReply multi = ReadReply("220-Welcome\r\n220-to here\r\n220 Ready\r\n331 next\r\n");
  EXPECT_EQ(multi.code, 220);
  EXPECT_EQ(multi.text, "220-Welcome\n220-to here\n220 Ready");
  TransferError error;
  // A continuation line that does not start with the reply's code gives ERR_FTPERROR with number
  // 1.
  ReadReply("220-Welcome\r\n to here\r\n220 Ready\r\n", &error);
  EXPECT_EQ(error.code, ERR_FTPERROR);
  EXPECT_EQ(error.number, 1);
  // A line without a numeric code gives code 0.
  EXPECT_EQ(ReadReply("hello\r\n").code, 0);
  // A multi-line reply cut off before its last line gives ERR_RECVCLOSED.
  ReadReply("220-a\r\n", &error);
  EXPECT_EQ(error.code, ERR_RECVCLOSED);
  std::string endless = "220-a\r\n";
  for (int i = 0; i < 2000; ++i) endless += "220-more\r\n";
  // Two thousand continuation lines are rejected with ERR_FTPERROR rather than collected.
  ReadReply(endless, &error);
  EXPECT_EQ(error.code, ERR_FTPERROR);
}

TEST(FtpReplyTest, PassiveAddressAndAnnouncedSize) {
  // The first four numbers form the address. The last two form the port as high * 256 + low, here
  // 195 * 256 + 80 = 50000.
  const auto passive = ParsePassiveReply("227 Entering Passive Mode (127,0,0,1,195,80).");
  ASSERT_TRUE(passive);
  EXPECT_EQ(passive->address, 0x7F000001u);
  EXPECT_EQ(passive->port, 195 * 256 + 80);
  // Fewer than six numbers, or any number above 255, gives no result.
  EXPECT_FALSE(ParsePassiveReply("227 Entering Passive Mode (127,0,0,1,195)"));
  EXPECT_FALSE(ParsePassiveReply("227 (127,0,0,1,300,1)"));
  // The size is read from a "(N bytes)" group. The same words without the parentheses give
  // nullopt.
  EXPECT_EQ(AnnouncedSize("150 Opening BINARY mode data connection for f (1234 bytes)."), 1234u);
  EXPECT_EQ(AnnouncedSize("150 Opening data connection (0 bytes)"), 0u);
  EXPECT_EQ(AnnouncedSize("150 File status okay."), std::nullopt);
  EXPECT_EQ(AnnouncedSize("150 x 1234 bytes"), std::nullopt);
}

}  // namespace
}  // namespace tembrovia::net
