#include "events/timer_clock.h"

#include <algorithm>

namespace tembrovia::events {

bool TimerClock::WaitUntilUs(int64_t deadline_us) {
  if (queue_.threaded()) return inner_.WaitUntilUs(deadline_us);
  for (;;) {
    // Timers due now fire before any time passes.
    if (queue_.FireDue(inner_.PeekUs(), false) > 0) return false;
    if (inner_.PeekUs() >= deadline_us) return true;
    const int64_t next = std::min(queue_.NextDueUs(), deadline_us);
    if (next == kNeverUs) return false;
    if (!inner_.WaitUntilUs(next)) return false;
  }
}

}  // namespace tembrovia::events
