/*
 * Builds and parses the text of user messages and wraps them in datagrams addressed to a port
 * name. A message is one command word followed by quoted arguments. ParseUserMessage splits it
 * back into the command, the raw argument text and a NUL-separated argument list with its count.
 */
#include "events/user_message.h"

namespace tembrovia::events {

ErrorCode BuildUserMessage(std::string_view command, std::span<const std::string> arguments,
                           std::string& message) {
  // The command must be one word because ParseUserMessage splits at the first space.
  if (command.empty() || command.find(' ') != std::string_view::npos) return ERR_WRONGUSAGE;
  message.assign(command);
  // Arguments are quoted without escaping, so ("Go", {"a b"}) gives Go "a b".
  for (const std::string& argument : arguments) {
    message += " \"";
    message += argument;
    message += '"';
  }
  return ERR_NONE;
}

UserMessageFields ParseUserMessage(std::string_view message) {
  UserMessageFields fields;
  const size_t space = message.find(' ');
  if (space == std::string_view::npos) {
    fields.command.assign(message);
    return fields;
  }
  fields.command.assign(message.substr(0, space));
  fields.rawargs.assign(message.substr(space + 1));
  // Quotes toggle quoting and are dropped, and a space outside quotes ends an argument: rawargs "a
  // b" c gives args a b, NUL, c with argc 2, and "" counts as one empty argument.
  bool quoted = false;
  bool inArgument = false;
  for (char c : fields.rawargs) {
    if (c == '"') {
      quoted = !quoted;
      if (!inArgument) {
        if (fields.argc > 0) fields.args.push_back('\0');
        ++fields.argc;
        inArgument = true;
      }
      continue;
    }
    if (c == ' ' && !quoted) {
      inArgument = false;
      continue;
    }
    if (!inArgument) {
      if (fields.argc > 0) fields.args.push_back('\0');
      ++fields.argc;
      inArgument = true;
    }
    fields.args.push_back(c);
  }
  return fields;
}

// ("P", "hi") gives P, NUL, hi, NUL.
std::string PackUserMessage(std::string_view port, std::string_view message) {
  std::string datagram(port);
  datagram.push_back('\0');
  datagram += message;
  datagram.push_back('\0');
  return datagram;
}

bool UnpackUserMessage(std::string_view datagram, std::string_view port, std::string& message) {
  // The name must match as a whole: "Player" is not "Player2".
  if (datagram.size() < port.size() + 2 || datagram.substr(0, port.size()) != port ||
      datagram[port.size()] != '\0' || datagram.back() != '\0') {
    return false;
  }
  // The message lies between the NUL after the port name and the final NUL.
  message.assign(datagram.substr(port.size() + 1, datagram.size() - port.size() - 2));
  return true;
}

}  // namespace tembrovia::events
