// The timer queue: one thread of our own that sleeps until the earliest due timer on a
// min-heap and fires it. Timers are named by a serial number that is never reused, so a
// timer removed while it fires is simply not found.
//
// Firing a listed timer (intervals, timeouts) sets its fired flag; the dispatcher takes
// fired timers in creation order with TakeFired. An action timer (scripted input, waits)
// runs its function instead and is not listed. After anything fired, the on-fired function
// runs (it wakes the script thread).
//
// Two ways to run:
//   - threaded (real time): StartThread; the thread waits on the clock's monotonic time.
//   - stepped (virtual time): no thread; whoever waits asks NextDueUs, moves the virtual
//     clock there and calls FireDue, so the same queue runs on virtual time.
//
// Locking: one lock, taken by every method; actions and the on-fired function run outside it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace tembrovia::events {

using TimerSerial = uint64_t;  // 0 is no timer
constexpr int64_t kNeverUs = std::numeric_limits<int64_t>::max();

enum class TimerKind : uint8_t { kPeriodic, kOneShot };

struct FiredTimer {
  TimerSerial serial = 0;
  TimerKind kind = TimerKind::kPeriodic;
};

class TimerQueue {
 public:
  explicit TimerQueue(Clock& clock);
  ~TimerQueue();
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;

  Clock& clock() const { return clock_; }
  void SetOnFired(std::function<void()> onFired);
  void StartThread();
  void StopThread();
  bool threaded() const;

  // A periodic timer first due one period from now; a one-shot due after the delay. Periods
  // and delays below 1 microsecond count as 1.
  TimerSerial AddPeriodic(int64_t periodUs);
  TimerSerial AddOneShot(int64_t delayUs);
  // A one-shot that runs action when due (at dueUs on the clock) and is never listed.
  TimerSerial AddAction(int64_t dueUs, std::function<void()> action);
  // False when there is no such timer (already removed, or a one-shot taken).
  bool Remove(TimerSerial serial);
  // A periodic timer due at once and then every periodUs; false when there is none.
  bool ChangePeriod(TimerSerial serial, int64_t periodUs);

  // The next fired listed timer after position `after` in creation order (0: from the
  // start): a one-shot is removed, a periodic one has its flag cleared.
  std::optional<FiredTimer> TakeFired(TimerSerial after);
  bool AnyFired() const;
  // Whether an action timer (scripted input) is still to run.
  bool ActionsPending() const { return NextActionDueUs() != kNeverUs; }

  // The earliest due time, kNeverUs when nothing is waiting.
  int64_t NextDueUs() const;
  // The same for the action timers alone.
  int64_t NextActionDueUs() const;
  // Fires everything due at nowUs; returns how many fired (actionsRun: how many of them were
  // actions). notify: run the on-fired function.
  size_t FireDue(int64_t nowUs, bool notify = true, size_t* actionsRun = nullptr);
  size_t Count() const;

 private:
  struct Entry {
    TimerKind kind = TimerKind::kOneShot;
    int64_t periodUs = 0;
    int64_t dueUs = 0;
    bool fired = false;
    bool listed = true;
    std::function<void()> action;
  };
  struct Due {
    int64_t dueUs;
    TimerSerial serial;
    bool operator>(const Due& other) const {
      return dueUs != other.dueUs ? dueUs > other.dueUs : serial > other.serial;
    }
  };

  TimerSerial AddLocked(Entry entry);
  void PushDueLocked(TimerSerial serial, int64_t dueUs);
  int64_t NextDueLocked();
  void ThreadMain();

  Clock& clock_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::map<TimerSerial, Entry> entries_;  // serial order is creation order
  std::vector<Due> heap_;                 // may hold stale items; checked on the way out
  TimerSerial nextSerial_ = 1;
  std::function<void()> onFired_;
  std::thread thread_;
  bool stop_ = false;
  bool running_ = false;
};

// Microseconds from milliseconds; a delay of kForeverUs or more never comes: kNeverUs.
int64_t MillisecondsToUs(int64_t ms);
// a + b, saturating at kNeverUs (both >= 0 expected).
int64_t SaturatingAdd(int64_t a, int64_t b);

}  // namespace tembrovia::events
