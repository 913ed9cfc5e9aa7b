#include "lib/sound/sound_wait.h"

#include "lib/core/quit_check.h"
#include "lib/event/event_data.h"
#include "lib/sound/sound_data.h"
#include "platform/clock.h"

namespace tembrovia {

namespace {

constexpr int64_t kPollUs = 10000;

// One event check: due timers fire and handlers run. Inside a handler nothing is dispatched
// (handlers never nest).
ErrorCode CheckEvents(VMState* state) {
  events::EventLoop& loop = Events(state);
  if (loop.dispatcher().nesting > 0) return ERR_NONE;
  SyncDisplays(state);
  loop.FireDueNow();
  DispatchOutcome outcome;
  const ErrorCode error = Dispatch(state, outcome);
  if (!error && outcome.nresults > 0) Pop(state, 1);
  return error;
}

// Virtual time with nothing left that could call a handler: no timer or input to come, no
// port, no sound whose events a handler waits for, no music stream asking for data.
bool NothingElseCanHappen(VMState* state, SoundOutput& output) {
  events::EventLoop& loop = Events(state);
  return !output.RealTime() && loop.idle() && loop.queue().Count() == 0 && loop.ports().name().empty() &&
         !loop.timers().AnyFired() && !output.PlaysTowardWantedEvent() &&
         !output.Mixer().AnyChannelIn({audio::ChannelState::Stream});
}

}  // namespace

ErrorCode WaitWhile(VMState* state, const std::function<bool()>& going, const std::function<bool()>& endless) {
  SoundOutput& output = Sound(state).output;
  Clock& clock = PlatformClock();
  while (going()) {
    if (ScriptShouldStop(state)) return ERR_NONE;
    if (ErrorCode error = CheckEvents(state)) return error;
    if (ScriptShouldStop(state) || !going()) return ERR_NONE;
    if (endless && endless() && NothingElseCanHappen(state, output)) {
      SetStopFlag(state);
      return ERR_NONE;
    }
    // Ends early when an event is posted (the loop wakes the clock): that is looked at next.
    clock.WaitUntilUs(clock.PeekUs() + kPollUs);
    output.Sync();
  }
  return ERR_NONE;
}

}  // namespace tembrovia
