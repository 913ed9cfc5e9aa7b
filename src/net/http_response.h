// Reading an HTTP/1.1 response: the status line, the headers that matter (length, transfer
// coding, location), interim 100 responses, and the body, chunked, of announced length or
// up to the end. Every reply is hostile: lines, header counts and sizes are bounded, the
// head must be complete within the network timeout, sizes are checked before they are used.
//
// ERR_HTTPERROR numbers of our own besides the status codes: 1001 no "HTTP/", 1002 no
// version number, 1003 no space and status code, 1004 a head too large (a line longer than
// kHttpLineLimit, more than kHttpHeaderLimit lines or kHttpHeadBytes bytes), 1005 a
// Content-Length that is no number or beyond any real size, 3000 a chunk size that is no
// hexadecimal number or overflows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/response_source.h"
#include "net/transfer_error.h"

namespace tembrovia::net {

constexpr size_t kHttpLineLimit = 8192;
constexpr size_t kHttpHeaderLimit = 256;
constexpr size_t kHttpHeadBytes = 65536;
// The largest Content-Length taken seriously (no medium holds more).
constexpr uint64_t kHttpLengthLimit = uint64_t{1} << 50;

struct ResponseHead {
  int status = 0;
  bool chunked = false;
  std::optional<uint64_t> contentLength;
  std::optional<std::string> location;
};

// The status line: "HTTP/", a version number, one space, the status code.
TransferError ParseStatusLine(const std::string& line, int& status);
// One header line into head: ERR_HTTPTE for a transfer coding other than chunked and
// identity, ERR_HTTPERROR 1005 for a bad length.
TransferError ParseHeaderLine(const std::string& line, ResponseHead& head);
// The size of a chunk-size line ("1a", "1A;name=value", with blanks around): nullopt for a
// line that is no hexadecimal number or overflows 64 bits.
std::optional<uint64_t> ParseChunkSize(const std::string& line);

// The status line and headers of the next final response, interim 100 responses passed
// over. The deadline (a total one) bounds the whole head.
TransferError ReadResponseHead(ResponseSource& source, Deadline& deadline, ResponseHead& head);

// The body into sink as the head describes it; check sees the bytes so far after each piece
// (false stops: the body ends there without an error). A sink that refuses bytes ends the
// read with the sink's failure.
TransferError ReadResponseBody(ResponseSource& source, const ResponseHead& head, TransferSink& sink,
                               int64_t timeoutMs, const PieceCheck& check, uint64_t& received);

}  // namespace tembrovia::net
