// JoyDir, JoyFire and CountJoysticks over the run's joysticks.
#include "events/input_queries.h"
#include "lib/core/arguments.h"
#include "lib/event/button_data.h"
#include "lib/event/event_commands.h"

namespace tembrovia {
namespace {

ErrorCode OpenJoysticks(VMState* state, Joysticks** joysticks) {
  Joysticks& run = RunJoysticks(state);
  switch (run.Open()) {
    case JoystickStatus::kNoInterface: return ERR_DINPUT;
    case JoystickStatus::kNoDevice: return ERR_JOYSTICK;
    default: break;
  }
  *joysticks = &run;
  return ERR_NONE;
}

// The reading of the joystick at the port of argument 1: a negative port is a wrong use, a
// port without a joystick ERR_NOJOYATPORT; a device that cannot be read reads as centred
// with no buttons.
ErrorCode ReadPort(VMState* state, JoystickReading& reading) {
  const int32_t port = CheckInteger(state, 1);
  if (port < 0) return ERR_WRONGUSAGE;
  Joysticks* joysticks = nullptr;
  if (ErrorCode error = OpenJoysticks(state, &joysticks)) return error;
  if (port >= joysticks->Count()) return ERR_NOJOYATPORT;
  joysticks->Read(port, reading);
  return ERR_NONE;
}

}  // namespace

int CmdJoyDir(VMState* state) {
  CheckArgCount(state, 1, 1);
  JoystickReading reading;
  if (ErrorCode error = ReadPort(state, reading)) return error;
  PushNumber(state, events::DirectionOfAxes(reading.x, reading.y));
  return 1;
}

// JoyFire(port[, button = 1]): 0 gives the mask of all buttons, n the state of button n.
int CmdJoyFire(VMState* state) {
  CheckArgCount(state, 1, 2);
  const int32_t button = OptInteger(state, 2, 1);
  if (button < 0 || button > events::kJoyButtons) return ERR_WRONGUSAGE;
  JoystickReading reading;
  if (ErrorCode error = ReadPort(state, reading)) return error;
  if (button == 0) {
    PushNumber(state, reading.buttons);
  } else {
    PushNumber(state, (reading.buttons >> (button - 1)) & 1u);
  }
  return 1;
}

int CmdCountJoysticks(VMState* state) {
  CheckArgCount(state, 0, 0);
  Joysticks* joysticks = nullptr;
  if (ErrorCode error = OpenJoysticks(state, &joysticks)) return error;
  PushNumber(state, joysticks->Count());
  return 1;
}

}  // namespace tembrovia
