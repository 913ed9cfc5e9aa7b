/*
 * Sends each wait to the platform clock while the timer queue's thread runs, and otherwise steps
 * virtual time itself, firing due timers on the way.
 */
#include "events/timer_clock.h"

#include <algorithm>

namespace tembrovia::events {

bool TimerClock::WaitUntilUs(int64_t deadline_us) {
  if (queue_.threaded()) return inner_.WaitUntilUs(deadline_us);
  return StepUntilUs(deadline_us, false);
}

bool TimerClock::WaitPastTimersUntilUs(int64_t deadline_us) {
  if (queue_.threaded()) return inner_.WaitUntilUs(deadline_us);
  return StepUntilUs(deadline_us, true);
}

bool TimerClock::StepUntilUs(int64_t deadline_us, bool actionsOnly) {
  for (;;) {
    // Timers due now fire before any time passes.
    size_t actions = 0;
    // notify is false: the false return of the wait tells the caller instead of the on-fired
    // function.
    const size_t fired = queue_.FireDue(inner_.PeekUs(), false, &actions);
    if ((actionsOnly ? actions : fired) > 0) return false;
    if (inner_.PeekUs() >= deadline_us) return true;
    // Waits until the next due timer or the deadline, whichever comes first; when both are
    // kNeverUs nothing could end the wait.
    const int64_t next = std::min(actionsOnly ? queue_.NextActionDueUs() : queue_.NextDueUs(), deadline_us);
    if (next == kNeverUs) return false;
    if (!inner_.WaitUntilUs(next)) return false;
  }
}

}  // namespace tembrovia::events
