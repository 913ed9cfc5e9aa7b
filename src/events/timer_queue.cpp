/*
 * Timers live in a map keyed by serial, which is creation order, beside a min-heap of (due,
 * serial) items. A change pushes a new heap item and leaves the old one stale, and NextDueLocked
 * drops stale items as they reach the top. FireDue pops every due item, marks listed timers fired,
 * reschedules periodic ones and collects actions, then runs the actions and the on-fired function
 * outside the lock. ThreadMain sleeps on the condition variable that every add and change
 * notifies; without the thread, TimerClock calls FireDue itself.
 */
#include "events/timer_queue.h"

#include <algorithm>
#include <chrono>

namespace tembrovia::events {

// Zero or negative milliseconds mean due now; the division keeps the multiplication from
// overflowing.
int64_t MillisecondsToUs(int64_t ms) {
  if (ms <= 0) return 0;
  return ms > kForeverUs / 1000 ? kNeverUs : ms * 1000;
}

// Only a positive b can overflow; for example a = kNeverUs - 5 and b = 10 give kNeverUs.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  if (b > 0 && a > kNeverUs - b) return kNeverUs;
  return a + b;
}

TimerQueue::TimerQueue(Clock& clock) : clock_(clock) {}

TimerQueue::~TimerQueue() { StopThread(); }

void TimerQueue::SetOnFired(std::function<void()> onFired) {
  std::lock_guard guard(lock_);
  onFired_ = std::move(onFired);
}

// A second call while running does nothing; stop_ is reset so a queue stopped earlier can start
// again.
void TimerQueue::StartThread() {
  std::lock_guard guard(lock_);
  if (running_) return;
  stop_ = false;
  running_ = true;
  thread_ = std::thread([this] { ThreadMain(); });
}

// stop_ is set under the lock so the woken thread sees it; the join happens outside the lock
// because ThreadMain needs the lock to leave.
void TimerQueue::StopThread() {
  {
    std::lock_guard guard(lock_);
    if (!running_) return;
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
  // running_ is cleared only after the join, so threaded() stays true until the thread has ended.
  std::lock_guard guard(lock_);
  running_ = false;
}

bool TimerQueue::threaded() const {
  std::lock_guard guard(lock_);
  return running_;
}

// std::greater makes a min-heap: the front is the earliest due time, and ties go to the older,
// lower serial.
void TimerQueue::PushDueLocked(TimerSerial serial, int64_t dueUs) {
  heap_.push_back({dueUs, serial});
  std::push_heap(heap_.begin(), heap_.end(), std::greater<>{});
}

TimerSerial TimerQueue::AddLocked(Entry entry) {
  const TimerSerial serial = nextSerial_++;
  const int64_t due = entry.dueUs;
  entries_.emplace(serial, std::move(entry));
  PushDueLocked(serial, due);
  return serial;
}

// For example a period of 0 becomes 1, due 1 microsecond after now.
TimerSerial TimerQueue::AddPeriodic(int64_t periodUs) {
  Entry entry;
  entry.kind = TimerKind::kPeriodic;
  entry.periodUs = std::max<int64_t>(periodUs, 1);
  entry.dueUs = SaturatingAdd(clock_.PeekUs(), entry.periodUs);
  TimerSerial serial;
  {
    std::lock_guard guard(lock_);
    serial = AddLocked(std::move(entry));
  }
  changed_.notify_all();
  return serial;
}

TimerSerial TimerQueue::AddOneShot(int64_t delayUs) {
  Entry entry;
  // A delay of zero or less still waits 1 microsecond, so a new one-shot is never due at the very
  // time it is added.
  entry.dueUs = SaturatingAdd(clock_.PeekUs(), std::max<int64_t>(delayUs, 1));
  TimerSerial serial;
  {
    std::lock_guard guard(lock_);
    serial = AddLocked(std::move(entry));
  }
  changed_.notify_all();
  return serial;
}

// dueUs is absolute and not clamped: a time already past fires at the next FireDue.
TimerSerial TimerQueue::AddAction(int64_t dueUs, std::function<void()> action) {
  Entry entry;
  entry.dueUs = dueUs;
  // Unlisted: TakeFired and AnyFired skip it, and FireDue erases it once run.
  entry.listed = false;
  entry.action = std::move(action);
  TimerSerial serial;
  {
    std::lock_guard guard(lock_);
    serial = AddLocked(std::move(entry));
  }
  changed_.notify_all();
  return serial;
}

bool TimerQueue::Remove(TimerSerial serial) {
  std::lock_guard guard(lock_);
  // The heap item goes stale and is dropped when it comes to the top.
  return entries_.erase(serial) > 0;
}

// The new heap item is due now; the old item no longer matches dueUs and goes stale. The fired
// flag is kept.
bool TimerQueue::ChangePeriod(TimerSerial serial, int64_t periodUs) {
  {
    std::lock_guard guard(lock_);
    auto found = entries_.find(serial);
    if (found == entries_.end() || found->second.kind != TimerKind::kPeriodic) return false;
    Entry& entry = found->second;
    entry.periodUs = std::max<int64_t>(periodUs, 1);
    entry.dueUs = clock_.PeekUs();
    PushDueLocked(serial, entry.dueUs);
  }
  changed_.notify_all();
  return true;
}

// upper_bound resumes after the serial last handled, so the dispatcher can walk fired timers in
// creation order while taking them.
std::optional<FiredTimer> TimerQueue::TakeFired(TimerSerial after) {
  std::lock_guard guard(lock_);
  for (auto it = entries_.upper_bound(after); it != entries_.end(); ++it) {
    Entry& entry = it->second;
    if (!entry.listed || !entry.fired) continue;
    FiredTimer fired{it->first, entry.kind};
    if (entry.kind == TimerKind::kOneShot) {
      entries_.erase(it);
    } else {
      entry.fired = false;
    }
    return fired;
  }
  return std::nullopt;
}

bool TimerQueue::AnyFired() const {
  std::lock_guard guard(lock_);
  for (const auto& [serial, entry] : entries_) {
    if (entry.listed && entry.fired) return true;
  }
  return false;
}

// Not const, because it pops stale tops; NextDueUs reaches it with a const_cast while it holds the
// lock.
int64_t TimerQueue::NextDueLocked() {
  while (!heap_.empty()) {
    const Due& top = heap_.front();
    auto found = entries_.find(top.serial);
    // Stale: removed, rescheduled, or a one-shot that fired already.
    if (found != entries_.end() && found->second.dueUs == top.dueUs &&
        !(found->second.kind == TimerKind::kOneShot && found->second.fired)) {
      return top.dueUs;
    }
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>{});
    heap_.pop_back();
  }
  return kNeverUs;
}

int64_t TimerQueue::NextDueUs() const {
  std::lock_guard guard(lock_);
  return const_cast<TimerQueue*>(this)->NextDueLocked();
}

// A scan of the map rather than the heap; run actions are erased, so only pending ones count.
int64_t TimerQueue::NextActionDueUs() const {
  std::lock_guard guard(lock_);
  int64_t next = kNeverUs;
  for (const auto& [serial, entry] : entries_) {
    if (!entry.listed) next = std::min(next, entry.dueUs);
  }
  return next;
}

size_t TimerQueue::FireDue(int64_t nowUs, bool notify, size_t* actionsRun) {
  std::vector<std::function<void()>> actions;
  std::function<void()> onFired;
  size_t fired = 0;
  {
    std::lock_guard guard(lock_);
    // NextDueLocked leaves only a valid item on top, so the lookup below always finds an entry.
    while (NextDueLocked() <= nowUs) {
      const Due top = heap_.front();
      std::pop_heap(heap_.begin(), heap_.end(), std::greater<>{});
      heap_.pop_back();
      auto found = entries_.find(top.serial);
      Entry& entry = found->second;
      ++fired;
      // The action is moved out and its entry erased before it runs, so a Remove from inside the
      // action finds nothing.
      if (!entry.listed) {
        actions.push_back(std::move(entry.action));
        entries_.erase(found);
        continue;
      }
      entry.fired = true;
      if (entry.kind == TimerKind::kPeriodic) {
        // However many periods passed, the timer fires once and keeps its rhythm from now.
        int64_t next = SaturatingAdd(entry.dueUs, entry.periodUs);
        // With period 100, due 1000 and now 1350, 1100 is already past, so the next due time is
        // 1450.
        if (next <= nowUs) next = SaturatingAdd(nowUs, entry.periodUs);
        entry.dueUs = next;
        PushDueLocked(top.serial, next);
      }
    }
    onFired = onFired_;
  }
  // Actions run outside the lock, so they may add or remove timers.
  for (auto& action : actions) {
    if (action) action();
  }
  if (actionsRun) *actionsRun = actions.size();
  // Stepped waits pass notify false and rely on the count returned instead.
  if (fired > 0 && notify && onFired) onFired();
  return fired;
}

size_t TimerQueue::Count() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}

// The thread holds the lock except while firing and while waiting.
void TimerQueue::ThreadMain() {
  std::unique_lock guard(lock_);
  while (!stop_) {
    const int64_t due = NextDueLocked();
    const int64_t now = clock_.PeekUs();
    // FireDue takes the lock itself, so the lock is released around the call.
    if (due <= now) {
      guard.unlock();
      FireDue(now);
      guard.lock();
      continue;
    }
    // Past the horizon the host's timed wait would overflow (and return at once, for ever).
    if (due == kNeverUs || due - now >= kForeverUs) {
      changed_.wait(guard);
    } else {
      // An add, a change or a spurious wakeup ends the wait early, and the loop then recomputes
      // the due time.
      changed_.wait_for(guard, std::chrono::microseconds(due - now));
    }
  }
}

}  // namespace tembrovia::events
