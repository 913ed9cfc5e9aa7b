#include "lib/system/script_wait.h"

#include <limits>

#include "lib/core/quit_check.h"
#include "lib/event/event_data.h"
#include "platform/clock.h"

namespace tembrovia {

ErrorCode ScriptWait(VMState* state, int64_t ms) {
  if (ms <= 0) return ERR_NONE;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  Clock& clock = PlatformClock();
  const int64_t now = clock.PeekUs();
  const int64_t us = ms > kMax / 1000 ? kMax : ms * 1000;
  const int64_t deadline = us > kMax - now ? kMax : now + us;
  // The wait goes in rounds, each ended by the deadline or by anything that wakes the
  // script; every round takes in what the window thread reported (moves, sizes, focus, a
  // repaint), as WaitEvent does, so the displays keep up while the script sleeps.
  for (;;) {
    const bool due = clock.WaitUntilUs(deadline);
    SyncDisplays(state);
    if (ScriptShouldStop(state)) return ERR_USERABORT;
    if (due) return ERR_NONE;
  }
}

}  // namespace tembrovia
