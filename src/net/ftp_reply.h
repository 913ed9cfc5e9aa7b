// Reading FTP replies: the code at the start of the first line, further lines while the
// fourth character is "-" (each starting with the same code), and the numbers the client
// takes from some replies (the passive-mode address, the size a download announces). Lines,
// line counts and the time a reply takes are bounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/response_source.h"
#include "net/transfer_error.h"

namespace tembrovia::net {

constexpr size_t kFtpLineLimit = 8192;
constexpr size_t kFtpReplyLines = 1000;

struct FtpReply {
  int code = 0;      // 0 when the first line starts with no number
  std::string text;  // the lines, joined by line feeds
};

// One reply. ERR_FTPERROR 1 for a continuation line with another code, a line past
// kFtpLineLimit or more than kFtpReplyLines lines; receive failures as ReceiveFailure.
TransferError ReadFtpReply(ResponseSource& source, Deadline& deadline, FtpReply& reply);

// The first six numbers after the code of a passive-mode reply: h1..h4, p1, p2. nullopt when
// there are fewer or one is above 255.
struct PassiveAddress {
  uint32_t address = 0;
  uint16_t port = 0;
};
std::optional<PassiveAddress> ParsePassiveReply(const std::string& text);

// The size a transfer reply announces: a number in parentheses followed by " bytes" at the
// end of its text ("... (1234 bytes)."); nullopt when there is none.
std::optional<uint64_t> AnnouncedSize(const std::string& text);

}  // namespace tembrovia::net
