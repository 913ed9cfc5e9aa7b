// User messages between running players.
#include <string>
#include <vector>

#include "common/error_state.h"
#include "events/user_message.h"
#include "lib/core/arguments.h"
#include "lib/display/display_data.h"
#include "lib/event/event_commands.h"
#include "lib/event/event_data.h"

namespace tembrovia {

// CreatePort(name): the port belongs to a player that shows something, so an open display is
// needed (a closed current display is not enough).
int CmdCreatePort(VMState* state) {
  CheckArgCount(state, 1, 1);
  const std::string name(CheckString(state, 1));
  bool anyOpen = false;
  DisplayData(state).list.ForEach([&](DisplayObject& object) { anyOpen |= object.display.IsOpen(); });
  if (name.size() > events::kMaxPortNameLength || !anyOpen) return ERR_WRONGUSAGE;
  return Events(state).ports().Open(name);
}

// SendMessage(port, command[, argument ...])
int CmdSendMessage(VMState* state) {
  const int count = GetTop(state);
  if (count < 2) CheckArgCount(state, 2, 2);
  const std::string port(CheckString(state, 1));
  const std::string command(CheckString(state, 2));
  std::vector<std::string> arguments;
  for (int i = 3; i <= count; ++i) arguments.emplace_back(CheckString(state, i));
  std::string message;
  if (ErrorCode error = events::BuildUserMessage(command, arguments, message)) return error;
  const ErrorCode error = Events(state).ports().Send(port, message);
  if (error == ERR_FINDPORT) SetErrorText(port);
  return error;
}

}  // namespace tembrovia
