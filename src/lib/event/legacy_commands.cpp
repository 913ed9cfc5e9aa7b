// The legacy event commands: rectangles and keys that lead to labels, the window events
// switched on with EnableEvent, GetEventCode and WhileMouseOn.
#include "lib/core/arguments.h"
#include "lib/core/quit_check.h"
#include "lib/display/display_data.h"
#include "lib/event/button_data.h"
#include "lib/event/event_commands.h"
#include "lib/event/event_data.h"
#include "lib/event/input_waits.h"

namespace tembrovia {
namespace {

struct Rectangle {
  int32_t x1, y1, x2, y2;
};

Rectangle ReadRectangle(VMState* state) {
  return {CheckInteger(state, 2), CheckInteger(state, 3), CheckInteger(state, 4),
          CheckInteger(state, 5)};
}

ErrorCode ReadKey(VMState* state, int arg, uint32_t* key) {
  *key = events::ScriptKeyCode(CheckString(state, arg), false);
  return *key ? ERR_NONE : ERR_WRONGUSAGE;
}

}  // namespace

int LabelJump(VMState* state, int target, int callPosition, int request) {
  SetCallPosition(state, callPosition);
  SetLabelJump(state, target - callPosition);
  return request;
}

namespace {

// CreateButton and ModifyButton: an id and a rectangle.
int ButtonEntry(VMState* state,
                void (events::LegacyEvents::*change)(int32_t, int32_t, int32_t, int32_t, int32_t)) {
  CheckArgCount(state, 5, 5);
  const int32_t id = CheckInteger(state, 1);
  const Rectangle r = ReadRectangle(state);
  (ButtonData(state).legacy.*change)(id, r.x1, r.y1, r.x2, r.y2);
  return 0;
}

// CreateKeyDown and ModifyKeyDown: an id and a key name.
int KeyEntry(VMState* state, void (events::LegacyEvents::*change)(int32_t, uint32_t)) {
  CheckArgCount(state, 2, 2);
  const int32_t id = CheckInteger(state, 1);
  uint32_t key = 0;
  if (ErrorCode error = ReadKey(state, 2, &key)) return error;
  (ButtonData(state).legacy.*change)(id, key);
  return 0;
}

}  // namespace

int CmdCreateButton(VMState* state) { return ButtonEntry(state, &events::LegacyEvents::CreateButton); }
int CmdModifyButton(VMState* state) { return ButtonEntry(state, &events::LegacyEvents::ModifyButton); }

int CmdRemoveButton(VMState* state) {
  CheckArgCount(state, 1, 1);
  ButtonData(state).legacy.RemoveButton(CheckInteger(state, 1));
  return 0;
}

int CmdCreateKeyDown(VMState* state) { return KeyEntry(state, &events::LegacyEvents::CreateKeyDown); }
int CmdModifyKeyDown(VMState* state) { return KeyEntry(state, &events::LegacyEvents::ModifyKeyDown); }

int CmdRemoveKeyDown(VMState* state) {
  CheckArgCount(state, 1, 2);
  ButtonData(state).legacy.RemoveKeyDown(CheckInteger(state, 1));
  return 0;
}

namespace {

int SetEventEnabled(VMState* state, bool enabled) {
  CheckArgCount(state, 1, 2);
  const int32_t code = CheckInteger(state, 1);
  const int32_t id = OptInteger(state, 2, 0);
  ButtonData(state).legacy.SetEnabled(code, id, enabled);
  // The window side learns at once whether a close request is the script's.
  SyncDisplays(state);
  return 0;
}

}  // namespace

int CmdEnableEvent(VMState* state) { return SetEventEnabled(state, true); }
int CmdDisableEvent(VMState* state) { return SetEventEnabled(state, false); }

int CmdGetEventCode(VMState* state) {
  CheckArgCount(state, 0, 0);
  PushNumber(state, ButtonData(state).eventCode);
  return 1;
}

namespace {
int WhileMouseOn(VMState* state, ButtonLibraryData& data, events::EventLoop& loop, int callPosition);
}  // namespace

// Dispatches events while the pointer stays on the rectangle whose over label was taken
// last. A label taken meanwhile runs as a subroutine, after which WhileMouseOn runs again.
int CmdWhileMouseOn(VMState* state) {
  CheckArgCount(state, 0, 0);
  const int callPosition = GetCallPosition(state);
  ButtonLibraryData& data = ButtonData(state);
  events::EventLoop& loop = Events(state);
  if (loop.dispatcher().nesting > 0) return ERR_WRONGUSAGE;
  const int result = WhileMouseOn(state, data, loop, callPosition);
  if (result >= 0) data.whileMouseOn = false;
  return result;
}

int CmdBreakWhileMouseOn(VMState* state) {
  CheckArgCount(state, 0, 0);
  ButtonLibraryData& data = ButtonData(state);
  // Only a WhileMouseOn waiting for its label's return is ended.
  if (data.whileMouseOn) data.breakWhileMouseOn = true;
  return 0;
}

namespace {

int WhileMouseOn(VMState* state, ButtonLibraryData& data, events::EventLoop& loop, int callPosition) {
  for (;;) {
    if (data.breakWhileMouseOn) {
      data.breakWhileMouseOn = data.whileMouseOn = false;
      return 0;
    }
    SyncDisplays(state);
    if (ScriptShouldStop(state)) return QuitWait(state);
    const gfx::Display* display = CurrentDisplay(state);
    if (!display || !display->IsOpen() || !data.overTaken) return 0;
    const events::LegacyEntry* over = nullptr;
    for (const events::LegacyEntry& entry : data.legacy.entries()) {
      if (entry.type == events::kLegacyOver && entry.id == data.lastOverId) {
        over = &entry;
        break;
      }
    }
    const events::WindowInputState input = loop.input().Snapshot(display->window);
    int32_t x = input.pointerX;
    int32_t y = input.pointerY;
    ClientToLogical(*display, x, y);
    if (!over || !events::LegacyContains(*over, x, y)) return 0;
    loop.FireDueNow();
    DispatchOutcome outcome;
    if (ErrorCode error = Dispatch(state, outcome)) return error;
    if (outcome.labelJump >= 0) {
      data.whileMouseOn = true;
      return LabelJump(state, outcome.labelJump, callPosition, kLabelJumpRepeat);
    }
    if (outcome.triggered) {
      if (outcome.nresults > 0) Pop(state, 1);  // the handler's results table
      continue;
    }
    if (!SleepForEvents(state)) return QuitWait(state);
  }
}

}  // namespace

}  // namespace tembrovia
