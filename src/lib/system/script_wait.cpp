#include "lib/system/script_wait.h"

#include "events/timer_queue.h"
#include "lib/core/quit_check.h"
#include "lib/event/event_data.h"
#include "platform/clock.h"

namespace tembrovia {

ErrorCode ScriptWait(VMState* state, int64_t ms) {
  if (ms <= 0) return ERR_NONE;
  events::EventLoop& loop = Events(state);
  Clock& clock = loop.clock();
  const int64_t us = events::MillisecondsToUs(ms);
  // A wait past the clock's horizon never ends: only a quit request ends it.
  const bool forever = us == events::kNeverUs;
  const int64_t deadline = forever ? events::kNeverUs : events::SaturatingAdd(clock.PeekUs(), us);
  // The wait goes in rounds, each ended by the deadline or by anything that wakes the
  // script; every round takes in what the window thread reported (moves, sizes, focus, a
  // repaint), as WaitEvent does, so the displays keep up while the script sleeps. On virtual
  // time the script's intervals do not make rounds: only input can end the wait early.
  for (;;) {
    if (forever && loop.inputExhausted()) {
      // Virtual time with no input left that could ask to quit: the run ends as it does
      // for a WaitEvent with nothing left to happen.
      if (!GetStopFlag(state)) SetStopFlag(state);
      return ERR_USERABORT;
    }
    const bool due = loop.WaitPastTimers(deadline);
    SyncDisplays(state);
    if (ScriptShouldStop(state)) return ERR_USERABORT;
    if (due) return ERR_NONE;
  }
}

}  // namespace tembrovia
