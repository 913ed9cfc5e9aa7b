// The clock a run uses while its event loop exists: the platform clock with the timer queue
// in front, so that every wait of the script (Wait, WaitTimer, VWait, WaitEvent, the sound
// commands' waits ...) is a wait on the timer queue.
//   - real time: the queue's own thread fires timers; a wait is the platform clock's wait,
//     which the queue's on-fired function (the clock's Wake) ends early.
//   - virtual time: a wait moves the clock from one due timer to the next, firing each on
//     the way, so intervals, timeouts and scripted input happen at their virtual times.
#pragma once

#include "events/timer_queue.h"
#include "platform/clock.h"

namespace tembrovia::events {

class TimerClock final : public Clock {
 public:
  TimerClock(Clock& inner, TimerQueue& queue) : inner_(inner), queue_(queue) {}

  int64_t NowUs() override { return inner_.NowUs(); }
  int64_t PeekUs() const override { return inner_.PeekUs(); }
  std::time_t CalendarSeconds() override { return inner_.CalendarSeconds(); }
  // False when woken early, or (virtual time) when a timer fired on the way; a virtual wait
  // for ever with nothing due returns false at once without moving the clock.
  bool WaitUntilUs(int64_t deadline_us) override;
  void Wake() override { inner_.Wake(); }
  // For waits that no timer of the script ends (Wait, the key and mouse waits): in virtual
  // time the clock goes from one action (scripted input) to the next, and the intervals and
  // timeouts due on the way fire there, once each, as they do for a script that is busy.
  // False when woken early or when an action ran. In real time the same as WaitUntilUs.
  bool WaitPastTimersUntilUs(int64_t deadline_us);

  Clock& inner() const { return inner_; }

 private:
  // The virtual steps: stopping at every timer, or only at actions.
  bool StepUntilUs(int64_t deadline_us, bool actionsOnly);

  Clock& inner_;
  TimerQueue& queue_;
};

}  // namespace tembrovia::events
