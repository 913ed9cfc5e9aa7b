/*
 * Parses FTP replies from a ResponseSource and picks numbers out of reply text. ReadFtpReply reads
 * the first line, takes its leading digits as the code, and keeps reading while the fourth
 * character is '-', with each further line required to begin with the same code. ParsePassiveReply
 * and AnnouncedSize work on the text a reply leaves behind. Line length, line count and total text
 * size are capped, and the deadline passed in covers the whole reply.
 */
#include "net/ftp_reply.h"

#include <string_view>

namespace tembrovia::net {
namespace {

constexpr int kFtpBadReply = 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits at the start of a line (at most nine).
std::string_view LeadingCode(std::string_view line) {
  size_t at = 0;
  while (at < line.size() && at < 9 && IsDigit(line[at])) ++at;
  return line.substr(0, at);
}

TransferError LineFailure(const NetStatus& status) {
  // A line over the limit is a malformed reply here, not a head-too-large HTTP error as
  // ReceiveFailure would report it.
  if (status.result == NetResult::kTooLong) return TransferError::Of(ERR_FTPERROR, kFtpBadReply);
  return ReceiveFailure(status);
}

}  // namespace

TransferError ReadFtpReply(ResponseSource& source, Deadline& deadline, FtpReply& reply) {
  reply = FtpReply{};
  std::string line;
  NetStatus status = source.ReadLine(line, kFtpLineLimit, deadline);
  if (!status.ok()) return LineFailure(status);
  const std::string code(LeadingCode(line));
  // A line with no leading digits leaves the code at 0.
  for (const char c : code) reply.code = reply.code * 10 + (c - '0');
  reply.text = line;
  size_t lines = 1;
  // Example: "230-Welcome" continues and "230 Done" ends the reply. Middle lines that also start
  // with "230-" keep the loop going.
  while (line.size() >= 4 && line[3] == '-') {
    if (++lines > kFtpReplyLines) return TransferError::Of(ERR_FTPERROR, kFtpBadReply);
    status = source.ReadLine(line, kFtpLineLimit, deadline);
    if (!status.ok()) return LineFailure(status);
    // A multi-line reply needs a code to match, and every continuation line must begin with it.
    if (code.empty() || !line.starts_with(code)) return TransferError::Of(ERR_FTPERROR, kFtpBadReply);
    // Joined text is capped at eight times the line limit, 65536 bytes.
    if (reply.text.size() + line.size() > kFtpLineLimit * 8) return TransferError::Of(ERR_FTPERROR, kFtpBadReply);
    reply.text += '\n';
    reply.text += line;
  }
  return {};
}

std::optional<PassiveAddress> ParsePassiveReply(const std::string& text) {
  std::string_view rest(text);
  // The code is skipped so its digits are not taken as the first number.
  rest.remove_prefix(LeadingCode(rest).size());
  uint32_t numbers[6] = {};
  int found = 0;
  size_t at = 0;
  while (found < 6 && at < rest.size()) {
    if (!IsDigit(rest[at])) {
      ++at;
      continue;
    }
    uint32_t value = 0;
    while (at < rest.size() && IsDigit(rest[at])) {
      value = value * 10 + static_cast<uint32_t>(rest[at] - '0');
      // The check runs after each digit, so a long run of digits fails as soon as it passes 255
      // and cannot overflow.
      if (value > 255) return std::nullopt;
      ++at;
    }
    numbers[found++] = value;
  }
  if (found < 6) return std::nullopt;
  PassiveAddress passive;
  passive.address = (numbers[0] << 24) | (numbers[1] << 16) | (numbers[2] << 8) | numbers[3];
  // E.g. "227 Entering Passive Mode (10,0,0,5,19,137)" gives port 19*256+137 = 5001.
  passive.port = static_cast<uint16_t>(numbers[4] * 256 + numbers[5]);
  return passive;
}

std::optional<uint64_t> AnnouncedSize(const std::string& text) {
  std::string_view rest(text);
  // Closing punctuation after the parenthesis is allowed.
  while (!rest.empty() && (rest.back() == '.' || rest.back() == ' ')) rest.remove_suffix(1);
  // Trace: "150 Opening data connection for f (1234 bytes)." drops the '.', then "bytes)", then
  // the space, which leaves "...(1234", from which four digits are read.
  if (!rest.ends_with("bytes)")) return std::nullopt;
  rest.remove_suffix(6);
  if (!rest.ends_with(' ')) return std::nullopt;
  rest.remove_suffix(1);
  size_t digits = 0;
  while (digits < rest.size() && IsDigit(rest[rest.size() - 1 - digits])) ++digits;
  // At most 19 digits, so the value fits in 64 bits. Requiring a character before the digits makes
  // the '(' check index inside the text.
  if (digits == 0 || digits > 19 || digits == rest.size() || rest[rest.size() - 1 - digits] != '(') {
    return std::nullopt;
  }
  uint64_t size = 0;
  for (const char c : rest.substr(rest.size() - digits)) size = size * 10 + static_cast<uint64_t>(c - '0');
  return size;
}

}  // namespace tembrovia::net
