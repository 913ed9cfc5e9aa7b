// WaitEvent, CheckEvent and the commands about the queue and the frame limiter.
#include <chrono>
#include <thread>

#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/core/quit_check.h"
#include "lib/display/display_data.h"
#include "lib/event/button_data.h"
#include "lib/event/event_commands.h"
#include "lib/event/event_data.h"

namespace tembrovia {
namespace {

// Sets the stop flag only when it is not already set, then reports a user abort. WaitEvent and
// CheckEvent use it when the script is told to stop, and WaitEvent also uses it when a
// virtual-time wait could never wake.
ErrorCode QuitRequested(VMState* state) {
  if (!GetStopFlag(state)) SetStopFlag(state);
  return ERR_USERABORT;
}

}  // namespace

int CmdWaitEvent(VMState* state) {
  CheckArgCount(state, 0, 0);
  events::EventLoop& loop = Events(state);
  // A nesting above zero means the call comes from inside a handler that the dispatcher is
  // running, and a wait started from there is refused.
  if (loop.dispatcher().nesting > 0) return ERR_WRONGUSAGE;
  for (;;) {
    SyncDisplays(state);
    if (ScriptShouldStop(state)) return QuitRequested(state);
    // Firing due timers before Dispatch lets anything whose time has come be handled in this same
    // pass.
    loop.FireDueNow();
    DispatchOutcome outcome;
    if (ErrorCode error = Dispatch(state, outcome)) return error;
    // A legacy label was taken: the jump goes back to the interpreter in place of a result.
    if (outcome.labelJump >= 0) return LabelJump(state, outcome.labelJump, GetCallPosition(state));
    if (outcome.triggered) {
      PushDispatchResult(state, outcome);
      return 1;
    }
    // After a normal wake the loop starts over, syncing displays and checking for a stop again
    // before the next dispatch.
    if (!SleepForEvents(state)) {
      // Virtual time with nothing left to happen: nobody will ever wake this wait, so the
      // run ends as if the window had been closed.
      if (loop.queue().Count() == 0 && loop.ports().Pending() == 0) {
        // Other players may still write to an open port: look again a little later.
        if (loop.ports().name().empty()) return QuitRequested(state);
        // The pause keeps the loop from spinning while an open port might still receive a message.
        // Each later pass checks for a stop again.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
}

int CmdCheckEvent(VMState* state) {
  CheckArgCount(state, 0, 0);
  events::EventLoop& loop = Events(state);
  if (loop.dispatcher().nesting > 0) return ERR_WRONGUSAGE;
  SyncDisplays(state);
  if (ScriptShouldStop(state)) return QuitRequested(state);
  loop.FireDueNow();
  DispatchOutcome outcome;
  if (ErrorCode error = Dispatch(state, outcome)) return error;
  if (outcome.labelJump >= 0) return LabelJump(state, outcome.labelJump, GetCallPosition(state));
  // Unlike WaitEvent, a result is pushed even when nothing triggered, so CheckEvent always returns
  // one value.
  PushDispatchResult(state, outcome);
  return 1;
}

int CmdBreakEventHandler(VMState* state) {
  CheckArgCount(state, 0, 0);
  // Resets the dispatcher's pass and drops any pending legacy button entry, so the next wait
  // starts afresh.
  Events(state).dispatcher().Reset();
  EventData(state).buttonEntry.reset();
  return 0;
}

int CmdClearEvents(VMState* state) {
  CheckArgCount(state, 0, 0);
  ButtonData(state).legacy.Clear();
  return 0;
}

int CmdFreeEventCache(VMState* state) {
  CheckArgCount(state, 0, 0);
  Events(state).queue().Clear();
  return 0;
}

int CmdSetEventTimeout(VMState* state) {
  CheckArgCount(state, 1, 1);
  const int64_t ms = CheckInt64(state, 1);
  Events(state).eventTimeoutUs = ms <= 0 ? 0 : events::MillisecondsToUs(ms);
  return 0;
}

namespace {

// The limit VWait uses: the script's own, else the screen's refresh rate once a display
// window exists, else none.
int32_t EffectiveFps(VMState* state) {
  EventLibraryData& data = EventData(state);
  // A limit set by the script wins. Otherwise any open display makes the screen's refresh rate the
  // limit, and with no open display there is no limit (0).
  if (data.fpsSet) return Events(state).limiter().limit();
  bool anyOpen = false;
  DisplayData(state).list.ForEach([&](DisplayObject& object) { anyOpen |= object.display.IsOpen(); });
  return anyOpen ? Displays(state).DefaultFps() : 0;
}

}  // namespace

ErrorCode RunFrameLimiter(VMState* state) {
  events::EventLoop& loop = Events(state);
  events::FrameLimiter& limiter = loop.limiter();
  // Without a script limit, the effective rate is worked out again on every frame, because
  // displays can open or close between frames.
  if (!EventData(state).fpsSet) limiter.set_limit(EffectiveFps(state));
  Clock& clock = loop.clock();
  const int64_t sleepMs = limiter.SleepMs(clock.PeekUs());
  if (sleepMs > 0) {
    // For example, a SleepMs of 16 gives a deadline 16000 µs after now. The wait is retried until
    // that deadline is reached, unless the script has to stop first.
    const int64_t deadline = clock.PeekUs() + sleepMs * 1000;
    while (!clock.WaitUntilUs(deadline)) {
      if (ScriptShouldStop(state)) return ERR_USERABORT;
    }
  }
  // The frame is recorded after any sleep, so the next SleepMs measures from the end of this wait.
  limiter.Record(clock.PeekUs());
  return ERR_NONE;
}

int CmdVWait(VMState* state) {
  CheckArgCount(state, 0, 0);
  return RunFrameLimiter(state);
}

int CmdSetFPSLimit(VMState* state) {
  CheckArgCount(state, 1, 1);
  const int32_t fps = CheckInteger(state, 1);
  EventLibraryData& data = EventData(state);
  // Zero or a negative value clears the script's limit. For example, after SetFPSLimit(-5) the
  // stored limit is 0 and GetFPSLimit reports the refresh rate if a display is open, else 0.
  data.fpsSet = fps > 0;
  Events(state).limiter().set_limit(fps > 0 ? fps : 0);
  return 0;
}

int CmdGetFPSLimit(VMState* state) {
  CheckArgCount(state, 0, 0);
  PushNumber(state, EffectiveFps(state));
  return 1;
}

}  // namespace tembrovia
