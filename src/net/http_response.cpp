/*
 * Parses HTTP/1.1 responses from a ResponseSource. ReadResponseHead reads the status line through
 * ParseStatusLine and the header lines through ParseHeaderLine into a ResponseHead, skipping 100
 * responses. ReadResponseBody then reads the body in whichever framing the head announces. Every
 * size is checked against a limit before it is used, and failures are mapped to TransferError
 * codes. ReceiveFailure is also used by the FTP code.
 */
#include "net/http_response.h"

#include <cstring>

namespace tembrovia::net {
namespace {

constexpr int kHttpNoPrefix = 1001;
constexpr int kHttpNoVersion = 1002;
constexpr int kHttpNoStatus = 1003;
constexpr int kHttpHeadTooLarge = 1004;
constexpr int kHttpBadLength = 1005;
// Numbers of our own for ERR_HTTPERROR, kept apart from real status codes, which have three
// digits.
constexpr int kHttpBadChunk = 3000;
// Interim 100 responses passed over before the answer counts as broken.
constexpr int kInterimLimit = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// ASCII-only comparison ignoring case; header names and these values are ASCII.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

TransferError ReceiveFailure(const NetStatus& status) {
  switch (status.result) {
    case NetResult::kTimeout: return TransferError::Of(ERR_RECVTIMEOUT);
    case NetResult::kClosed: return TransferError::Of(ERR_RECVCLOSED);
    case NetResult::kStopped: return TransferError::Of(ERR_USERABORT);
    // A line too long means a head too large, since the limit is only hit while reading lines.
    case NetResult::kTooLong: return TransferError::Of(ERR_HTTPERROR, kHttpHeadTooLarge);
    default: return TransferError::Of(ERR_RECVUNKNOWN);
  }
}

TransferError ParseStatusLine(const std::string& line, int& status) {
  std::string_view rest(line);
  if (!rest.starts_with("HTTP/")) return TransferError::Of(ERR_HTTPERROR, kHttpNoPrefix);
  rest.remove_prefix(5);
  size_t at = 0;
  while (at < rest.size() && IsDigit(rest[at])) ++at;
  if (at == 0) return TransferError::Of(ERR_HTTPERROR, kHttpNoVersion);
  // The minor version is optional, so "HTTP/2 200" passes as well as "HTTP/1.1 200".
  if (at < rest.size() && rest[at] == '.') {
    ++at;
    while (at < rest.size() && IsDigit(rest[at])) ++at;
  }
  if (at >= rest.size() || rest[at] != ' ') return TransferError::Of(ERR_HTTPERROR, kHttpNoStatus);
  ++at;
  int code = 0;
  size_t digits = 0;
  while (at < rest.size() && IsDigit(rest[at]) && digits < 3) {
    code = code * 10 + (rest[at] - '0');
    ++at;
    ++digits;
  }
  // The code has at most three digits, followed by a space or the end of the line. "HTTP/1.1 2000"
  // fails, while "HTTP/1.1 200" and "HTTP/1.1 200 OK" pass.
  if (digits == 0 || (at < rest.size() && rest[at] != ' ')) return TransferError::Of(ERR_HTTPERROR, kHttpNoStatus);
  status = code;
  return {};
}

TransferError ParseHeaderLine(const std::string& line, ResponseHead& head) {
  const size_t colon = line.find(':');
  // Lines without a colon are ignored, not rejected.
  if (colon == std::string::npos) return {};
  const std::string_view name(line.data(), colon);
  const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
  if (EqualsNoCase(name, "content-length")) {
    if (value.empty() || value.size() > 20) return TransferError::Of(ERR_HTTPERROR, kHttpBadLength);
    uint64_t length = 0;
    for (const char c : value) {
      if (!IsDigit(c)) return TransferError::Of(ERR_HTTPERROR, kHttpBadLength);
      length = length * 10 + static_cast<uint64_t>(c - '0');
      // The check comes after each digit, so length is at most 2^50 before the next multiply by
      // 10, and that cannot overflow.
      if (length > kHttpLengthLimit) return TransferError::Of(ERR_HTTPERROR, kHttpBadLength);
    }
    // A repeated header overwrites the earlier value.
    head.contentLength = length;
  } else if (EqualsNoCase(name, "transfer-encoding")) {
    if (EqualsNoCase(value, "chunked")) {
      head.chunked = true;
    } else if (!EqualsNoCase(value, "identity")) {
      return TransferError::Of(ERR_HTTPTE);
    }
  } else if (EqualsNoCase(name, "location")) {
    head.location = std::string(value);
  }
  return {};
}

std::optional<uint64_t> ParseChunkSize(const std::string& line) {
  std::string_view text(line);
  // Chunk extensions after ';' are dropped. E.g. " 1A;name=value " gives 26.
  text = Trim(text.substr(0, text.find(';')));
  if (text.empty()) return std::nullopt;
  uint64_t size = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    // Shifting a value above UINT64_MAX >> 4 by four bits would lose its top bits.
    if (size > (UINT64_MAX >> 4)) return std::nullopt;
    size = (size << 4) | static_cast<uint64_t>(digit);
  }
  return size;
}

TransferError ReadResponseHead(ResponseSource& source, Deadline& deadline, ResponseHead& head) {
  std::string line;
  for (int interim = 0;; ++interim) {
    NetStatus status = source.ReadLine(line, kHttpLineLimit, deadline);
    if (!status.ok()) return ReceiveFailure(status);
    // The head is reset for each response, so headers of a skipped 100 do not carry over into the
    // final one.
    head = ResponseHead{};
    if (TransferError error = ParseStatusLine(line, head.status); !error.ok()) return error;
    size_t bytes = line.size();
    for (size_t count = 0;; ++count) {
      status = source.ReadLine(line, kHttpLineLimit, deadline);
      if (!status.ok()) return ReceiveFailure(status);
      if (line.empty()) break;
      bytes += line.size();
      // The count is checked before the line is parsed, so a 257th header line fails. bytes
      // includes the status line.
      if (count >= kHttpHeaderLimit || bytes > kHttpHeadBytes) {
        return TransferError::Of(ERR_HTTPERROR, kHttpHeadTooLarge);
      }
      if (TransferError error = ParseHeaderLine(line, head); !error.ok()) return error;
    }
    if (head.status != 100) return {};
    // interim runs 0 to 15 for skipped 100 responses; a 17th consecutive 100 fails with code 100.
    if (interim >= kInterimLimit) return TransferError::Of(ERR_HTTPERROR, 100);
  }
}

TransferError ReadResponseBody(ResponseSource& source, const ResponseHead& head, TransferSink& sink,
                               int64_t timeoutMs, const PieceCheck& check, uint64_t& received) {
  received = 0;
  bool stopped = false;
  uint64_t before = 0;  // bytes of the chunks already read
  // ReadInto counts from zero in each chunk, so before is added to give check the bytes of the
  // whole body.
  const PieceCheck pieces = [&](uint64_t got) {
    if (check && !check(before + got)) stopped = true;
    return !stopped;
  };
  const auto failed = [&](const NetStatus& status) {
    if (status.result == NetResult::kStopped && !sink.failure.ok()) return sink.failure;
    return ReceiveFailure(status);
  };
  Deadline deadline = Deadline::Idle(timeoutMs);
  uint64_t got = 0;
  // Chunked framing wins over a Content-Length given in the same head.
  if (head.chunked) {
    std::string line;
    for (;;) {
      NetStatus status = source.ReadLine(line, kHttpLineLimit, deadline);
      if (status.result == NetResult::kTooLong) return TransferError::Of(ERR_HTTPERROR, kHttpBadChunk);
      if (!status.ok()) return failed(status);
      const std::optional<uint64_t> size = ParseChunkSize(line);
      if (!size) return TransferError::Of(ERR_HTTPERROR, kHttpBadChunk);
      // A zero-size chunk ends the body; trailer lines after it are not read.
      if (*size == 0) return {};
      status = source.ReadInto(sink, *size, deadline, got, pieces);
      received += got;
      before = received;
      if (!status.ok()) return failed(status);
      // A stop requested through check ends the body successfully.
      if (stopped) return {};
      // The line end after the chunk's bytes.
      status = source.ReadLine(line, kHttpLineLimit, deadline);
      if (status.result == NetResult::kTooLong) return TransferError::Of(ERR_HTTPERROR, kHttpBadChunk);
      if (!status.ok()) return failed(status);
    }
  }
  if (head.contentLength) {
    const NetStatus status = source.ReadInto(sink, *head.contentLength, deadline, received, pieces);
    if (!status.ok()) return failed(status);
    return {};
  }
  // Without chunks or a length, the body runs until the connection closes, and a close is a normal
  // end here.
  const NetStatus status = source.ReadInto(sink, UINT64_MAX, deadline, received, pieces);
  if (status.result == NetResult::kClosed || status.ok()) return {};
  return failed(status);
}

}  // namespace tembrovia::net
