// IsKeyDown and the waits for keys and mouse buttons.
#include "lib/core/arguments.h"
#include "lib/core/quit_check.h"
#include "lib/display/display_data.h"
#include "lib/event/button_data.h"
#include "lib/event/event_commands.h"
#include "lib/event/event_data.h"
#include "lib/event/input_waits.h"
#include "platform/key_names.h"

namespace tembrovia {

namespace {

// The input state of the current display now (empty when it is not open): read straight
// from the window side, so that a game polling IsKeyDown costs little.
events::WindowInputState CurrentInput(VMState* state) {
  const gfx::Display* display = CurrentDisplay(state);
  if (!display || !display->IsOpen()) return {};
  return Events(state).input().Snapshot(display->window);
}

}  // namespace

ErrorCode QuitWait(VMState* state) {
  if (!GetStopFlag(state)) SetStopFlag(state);
  return ERR_USERABORT;
}

ErrorCode WaitForInput(VMState* state,
                       const std::function<bool(const events::WindowInputState&)>& done) {
  events::EventLoop& loop = Events(state);
  for (;;) {
    SyncDisplays(state);
    if (ScriptShouldStop(state)) return QuitWait(state);
    if (done(CurrentInput(state))) return ERR_NONE;
    // Virtual time with no input left: nothing will ever end this wait (the script's
    // intervals and timeouts are not dispatched here).
    if (loop.inputExhausted()) return QuitWait(state);
    loop.WaitPastTimers(events::kNeverUs);
  }
}

namespace {

// Waits for a mouse button (0 left, 1 right, 2 middle) to go down and up again, then drops
// the queued input.
int WaitMouse(VMState* state, size_t button) {
  CheckArgCount(state, 0, 0);
  const events::WindowInputState start = CurrentInput(state);
  const bool held = button == 0 ? start.left : button == 1 ? start.right : start.middle;
  const events::PressReleaseWait wait(held, start.presses[button], start.releases[button], false);
  if (ErrorCode error = WaitForInput(state, [&](const events::WindowInputState& input) {
        return wait.Done(input.presses[button], input.releases[button]);
      })) {
    return error;
  }
  Events(state).queue().Clear();
  return 0;
}

int WhileMouse(VMState* state, bool events::WindowInputState::*button) {
  CheckArgCount(state, 0, 0);
  return WaitForInput(state, [&](const events::WindowInputState& input) { return !(input.*button); });
}

}  // namespace

int CmdIsKeyDown(VMState* state) {
  CheckArgCount(state, 1, 1);
  const uint32_t code = events::ScriptKeyCode(CheckString(state, 1), true);
  if (code == 0) return ERR_WRONGUSAGE;
  const events::WindowInputState input = CurrentInput(state);
  bool down = false;
  if (code & kKeyQualifierFlag) {
    const uint32_t bit = code & ~kKeyQualifierFlag;
    down = (input.modifiers & bit) != 0;
    // Right Alt on many layouts sends left Control with it: that Control does not count.
    if (bit == kModLeftControl && (input.modifiers & kModRightAlt)) down = false;
  } else if (code < events::kKeyStates) {
    down = input.keys[code] != 0;
  }
  PushNumber(state, down ? 1 : 0);
  return 1;
}

// WaitKeyDown(key): a key held when the wait starts is released first; then it goes down and
// up again.
int CmdWaitKeyDown(VMState* state) {
  CheckArgCount(state, 1, 1);
  const uint32_t code = events::ScriptKeyCode(CheckString(state, 1), false);
  if (code == 0 || code >= events::kKeyStates) return ERR_WRONGUSAGE;
  const events::WindowInputState start = CurrentInput(state);
  const events::PressReleaseWait wait(start.keys[code] != 0, start.keyPresses[code],
                                      start.keyReleases[code], true);
  if (ErrorCode error = WaitForInput(state, [&](const events::WindowInputState& input) {
        return wait.Done(input.keyPresses[code], input.keyReleases[code]);
      })) {
    return error;
  }
  Events(state).queue().Clear();
  return 0;
}

int CmdWaitLeftMouse(VMState* state) { return WaitMouse(state, 0); }
int CmdWaitRightMouse(VMState* state) { return WaitMouse(state, 1); }
int CmdWaitMidMouse(VMState* state) { return WaitMouse(state, 2); }

int CmdWhileMouseDown(VMState* state) { return WhileMouse(state, &events::WindowInputState::left); }
int CmdWhileRightMouseDown(VMState* state) {
  return WhileMouse(state, &events::WindowInputState::right);
}

int CmdWhileKeyDown(VMState* state) {
  CheckArgCount(state, 0, 0);
  const uint32_t code = ButtonData(state).lastLabelKey;
  if (code == 0 || code >= events::kKeyStates) return 0;
  return WaitForInput(state, [code](const events::WindowInputState& input) { return !input.keys[code]; });
}

}  // namespace tembrovia
