#include "events/timer_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "events/timer_clock.h"
#include "platform/headless/virtual_clock.h"
#include "platform/system_clock.h"

namespace tembrovia::events {
namespace {

// Moves a virtual clock to an absolute time.
void Advance(VirtualClock& clock, int64_t toUs) { clock.WaitUntilUs(toUs); }

// A timer queue stepped by the waits of its timer clock, on virtual time.
struct SteppedTimers {
  VirtualClock virtualClock{0};
  TimerQueue timers{virtualClock};
  TimerClock clock{virtualClock, timers};
};

TEST(TimerQueue, APeriodThatPassesManyTimesWhileBusyFiresOnce) {
  VirtualClock clock(0);
  TimerQueue timers(clock);
  const TimerSerial interval = timers.AddPeriodic(10000);  // 10 ms
  Advance(clock, 1000000);                                 // one busy second
  timers.FireDue(clock.PeekUs());
  std::optional<FiredTimer> fired = timers.TakeFired(0);
  ASSERT_TRUE(fired.has_value());
  EXPECT_EQ(fired->serial, interval);
  EXPECT_EQ(fired->kind, TimerKind::kPeriodic);
  EXPECT_FALSE(timers.TakeFired(0).has_value());
  // It keeps its rhythm from now on.
  EXPECT_EQ(timers.NextDueUs(), 1010000);
}

TEST(TimerQueue, ATimeoutRemovedAfterFiringIsNeverDelivered) {
  VirtualClock clock(0);
  TimerQueue timers(clock);
  const TimerSerial timeout = timers.AddOneShot(5000);
  Advance(clock, 6000);
  EXPECT_EQ(timers.FireDue(clock.PeekUs()), 1u);
  EXPECT_TRUE(timers.Remove(timeout));
  EXPECT_FALSE(timers.TakeFired(0).has_value());
  EXPECT_FALSE(timers.Remove(timeout));
}

TEST(TimerQueue, TakingAFiredTimeoutRemovesIt) {
  VirtualClock clock(0);
  TimerQueue timers(clock);
  const TimerSerial timeout = timers.AddOneShot(1000);
  Advance(clock, 1000);
  timers.FireDue(clock.PeekUs());
  EXPECT_EQ(timers.TakeFired(0)->serial, timeout);
  EXPECT_EQ(timers.Count(), 0u);
  EXPECT_EQ(timers.NextDueUs(), kNeverUs);
}

TEST(TimerQueue, FiredTimersComeInCreationOrderAfterThePosition) {
  VirtualClock clock(0);
  TimerQueue timers(clock);
  const TimerSerial late = timers.AddPeriodic(3000);
  const TimerSerial early = timers.AddPeriodic(1000);
  const TimerSerial middle = timers.AddPeriodic(2000);
  Advance(clock, 3000);
  timers.FireDue(clock.PeekUs());
  EXPECT_EQ(timers.TakeFired(0)->serial, late);
  EXPECT_EQ(timers.TakeFired(late)->serial, early);
  // A timer removed in the middle of the walk is simply passed.
  EXPECT_TRUE(timers.Remove(middle));
  EXPECT_FALSE(timers.TakeFired(early).has_value());
  // Serials are never reused.
  EXPECT_GT(timers.AddOneShot(1), middle);
}

TEST(TimerQueue, ChangedPeriodFiresAtOnceThenEveryNewPeriod) {
  VirtualClock clock(0);
  TimerQueue timers(clock);
  const TimerSerial interval = timers.AddPeriodic(100000);
  Advance(clock, 10000);
  ASSERT_TRUE(timers.ChangePeriod(interval, 500000));
  EXPECT_EQ(timers.FireDue(clock.PeekUs()), 1u);
  EXPECT_EQ(timers.NextDueUs(), 510000);
  EXPECT_FALSE(timers.ChangePeriod(interval + 100, 1000));
}

TEST(TimerQueue, HugeDelaysSaturateInsteadOfOverflowing) {
  VirtualClock clock(0);
  TimerQueue timers(clock);
  Advance(clock, int64_t{3} * 24 * 3600 * 1000000);  // three days in
  timers.AddPeriodic(MillisecondsToUs(INT64_MAX / 10));
  EXPECT_EQ(timers.NextDueUs(), kNeverUs);
  EXPECT_EQ(MillisecondsToUs(-5), 0);
  EXPECT_EQ(SaturatingAdd(kNeverUs - 1, 10), kNeverUs);
}

// A delay from the clock's horizon on never comes: such a timer is never due, so a virtual
// run is idle and the timer thread sleeps without a timeout (a timed wait that long would
// overflow the host's nanoseconds and return at once, again and again).
TEST(TimerQueue, DelaysPastTheHorizonNeverCome) {
  const int64_t lastFiniteMs = kForeverUs / 1000;
  EXPECT_EQ(MillisecondsToUs(lastFiniteMs), lastFiniteMs * 1000);
  EXPECT_LT(MillisecondsToUs(lastFiniteMs), kForeverUs);
  for (const int64_t ms : {lastFiniteMs + 1, int64_t{9000000000000000}, kNeverUs / 1000, INT64_MAX}) {
    SCOPED_TRACE(ms);
    EXPECT_EQ(MillisecondsToUs(ms), kNeverUs);
    VirtualClock clock(0);
    TimerQueue timers(clock);
    timers.AddOneShot(MillisecondsToUs(ms));
    timers.AddPeriodic(MillisecondsToUs(ms));
    EXPECT_EQ(timers.NextDueUs(), kNeverUs);
  }
}

TEST(TimerQueue, ActionsRunWhenDueAndAreNotListed) {
  VirtualClock clock(0);
  TimerQueue timers(clock);
  int ran = 0;
  timers.AddAction(100000, [&] { ++ran; });
  Advance(clock, 99999);
  EXPECT_EQ(timers.FireDue(clock.PeekUs()), 0u);
  Advance(clock, 100000);
  EXPECT_EQ(timers.FireDue(clock.PeekUs()), 1u);
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(timers.TakeFired(0).has_value());
}

// The headless speed goal's shape: a 1 ms interval over one virtual second, stepped by the
// waits of the timer clock, fires a thousand times.
TEST(TimerClock, VirtualWaitsStepFromTimerToTimer) {
  SteppedTimers stepped;
  auto& [virtualClock, timers, clock] = stepped;
  timers.AddPeriodic(1000);
  int delivered = 0;
  while (clock.PeekUs() < 1000000) {
    if (!clock.WaitUntilUs(1000000)) {
      while (timers.TakeFired(0)) ++delivered;
    }
  }
  EXPECT_EQ(delivered, 1000);
  // With nothing due a wait for ever comes back at once and leaves the time alone.
  TimerQueue empty(virtualClock);
  TimerClock idle(virtualClock, empty);
  const int64_t before = virtualClock.PeekUs();
  EXPECT_FALSE(idle.WaitUntilUs(kNeverUs));
  EXPECT_EQ(virtualClock.PeekUs(), before);
}

// A wait that no timer of the script ends steps only from action to action: a 1 ms interval
// fires once at each step instead of ending a round every millisecond.
TEST(TimerClock, WaitsPastTimersStopOnlyForActions) {
  SteppedTimers stepped;
  auto& [virtualClock, timers, clock] = stepped;
  timers.AddPeriodic(1000);
  int actions = 0;
  timers.AddAction(55000, [&] { ++actions; });
  EXPECT_FALSE(clock.WaitPastTimersUntilUs(100000));
  EXPECT_EQ(virtualClock.PeekUs(), 55000);
  EXPECT_EQ(actions, 1);
  ASSERT_TRUE(timers.TakeFired(0).has_value());
  EXPECT_FALSE(timers.TakeFired(0).has_value());
  EXPECT_TRUE(clock.WaitPastTimersUntilUs(100000));
  EXPECT_EQ(virtualClock.PeekUs(), 100000);
  ASSERT_TRUE(timers.TakeFired(0).has_value());
  EXPECT_FALSE(timers.TakeFired(0).has_value());
  // With no action left a wait for ever comes back at once and leaves the time alone.
  EXPECT_FALSE(clock.WaitPastTimersUntilUs(kNeverUs));
  EXPECT_EQ(virtualClock.PeekUs(), 100000);
}

// Real threads: the queue's thread fires on the monotonic clock and wakes the waiter, while
// this thread adds and removes timers.
TEST(TimerQueue, ThreadFiresOnRealTime) {
  SystemClock clock;
  TimerQueue timers(clock);
  std::atomic<int> wakes{0};
  timers.SetOnFired([&] {
    ++wakes;
    clock.Wake();
  });
  timers.StartThread();
  const TimerSerial interval = timers.AddPeriodic(2000);
  for (int i = 0; i < 50; ++i) {
    const TimerSerial gone = timers.AddOneShot(1000);
    timers.Remove(gone);
  }
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (wakes.load() < 5 && std::chrono::steady_clock::now() < giveUp) {
    clock.WaitUntilUs(clock.PeekUs() + 100000);
  }
  EXPECT_GE(wakes.load(), 5);
  std::optional<FiredTimer> fired = timers.TakeFired(0);
  while (fired && fired->serial != interval) fired = timers.TakeFired(fired->serial);
  ASSERT_TRUE(fired.has_value());
  timers.StopThread();
  EXPECT_FALSE(timers.threaded());
}

}  // namespace
}  // namespace tembrovia::events
