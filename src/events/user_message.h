// User messages between running players: the text SendMessage builds and the fields
// "OnUserMessage" receives.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/error_codes.h"

namespace tembrovia::events {

constexpr size_t kMaxPortNameLength = 127;

// "command" followed by ` "argument"` for each argument. ERR_WRONGUSAGE for an empty
// command or one with a space.
ErrorCode BuildUserMessage(std::string_view command, std::span<const std::string> arguments,
                           std::string& message);

struct UserMessageFields {
  std::string command;  // the first word
  std::string args;     // the rest without quotes, arguments separated by NUL
  std::string rawargs;  // the rest as sent
  int argc = 0;
};

// Splits a received message. Quoted text keeps its spaces; unquoted spaces separate.
UserMessageFields ParseUserMessage(std::string_view message);

// The datagram that carries a message to a port: port name, NUL, message, NUL.
std::string PackUserMessage(std::string_view port, std::string_view message);
// The message of a datagram addressed exactly to `port`; false for anything else.
bool UnpackUserMessage(std::string_view datagram, std::string_view port, std::string& message);

}  // namespace tembrovia::events
