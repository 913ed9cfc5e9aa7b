// Waits that can never end: a time past the clock's horizon (Wait, WaitTimer), or input that
// can no longer come (the mouse waits). In virtual time such a wait lets the scripted input
// that is left come (it may ask to quit), then ends the run as a WaitEvent with nothing left
// to happen does; the script's own intervals do not keep it going. In real time it sleeps
// until something wakes it and ends only on a quit request.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "events/event_loop.h"
#include "lib/core/quit_check.h"
#include "lib/event/event_data.h"
#include "platform/headless/virtual_clock.h"
#include "platform/system_clock.h"
#include "support/clock_in_place.h"
#include "support/command_fixture.h"

namespace tembrovia {
namespace {

constexpr int kMilliseconds = 1;
constexpr int kSeconds = 0;

ScriptedInput KeyAt(int64_t ms) {
  ScriptedInput input;
  input.timeMs = ms;
  input.kind = ScriptedInputKind::kKey;
  input.key = 'x';
  input.pressed = true;
  return input;
}

int Tick(VMState*) { return 0; }

// A run on the given clock with its event loop started (virtual time: no timer thread).
struct TimedRun {
  TimedRun(Clock& clock, bool virtualTime, std::vector<ScriptedInput> input = {}) : in_place(&clock) {
    events::EventLoopStart start;
    start.virtualTime = virtualTime;
    start.scriptedInput = std::move(input);
    std::string message;
    EXPECT_TRUE(StartEventLoop(fx.state(), std::move(start), message)) << message;
  }
  ~TimedRun() { StopEventLoop(fx.state()); }

  ClockInPlace in_place;
  CommandFixture fx;
};

TEST(ForeverWait, EndsTheVirtualRunOnceNoScriptedInputIsLeft) {
  const double inf = std::numeric_limits<double>::infinity();
  const double lastFiniteMs = double(kForeverUs / 1000);
  const struct {
    const char* command;
    std::vector<Arg> args;
  } cases[] = {
      {"Wait", {inf, kMilliseconds}},
      {"Wait", {1e300, kMilliseconds}},
      {"Wait", {9.3e15, kMilliseconds}},  // past 64-bit microseconds
      {"Wait", {lastFiniteMs + 1, kMilliseconds}},
      {"Wait", {2147483647.0 * 2147483647.0}},  // ticks
      {"WaitTimer", {1, 1e300}},
      {"WaitLeftMouse", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.args.size());
    VirtualClock clock(0);
    // The key at 2 s is no click and no quit: it is waited for, and then nothing is left.
    TimedRun run(clock, true, {KeyAt(2000)});
    ASSERT_TRUE(run.fx.Call("StartTimer", {1}).ok());
    ASSERT_TRUE(run.fx.Call("SetInterval", {1, Arg::Function(Tick), 300}).ok());
    const CallResult r = run.fx.Call(c.command, c.args);
    EXPECT_EQ(r.error, ERR_USERABORT);
    EXPECT_TRUE(GetStopFlag(run.fx.state()));
    EXPECT_EQ(clock.PeekUs() / 1000, 2000);
  }
}

// A long wait that does end takes its whole time at once: the intervals due on the way fire
// once each at its end (they are delivered by the next WaitEvent), and the scripted input on
// the way comes at its time.
TEST(ForeverWait, LongFiniteWaitsJumpPastTheScriptsTimers) {
  const struct {
    std::vector<Arg> args;
    int64_t ms;
  } cases[] = {
      {{double(kForeverUs / 1000), kMilliseconds}, kForeverUs / 1000},  // the last finite wait
      {{2147483647, kSeconds}, int64_t{2147483647} * 1000},
      {{2147483647}, int64_t{2147483647} * 20},  // ticks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    VirtualClock clock(0);
    TimedRun run(clock, true, {KeyAt(2000)});
    ASSERT_TRUE(run.fx.Call("SetInterval", {1, Arg::Function(Tick), 1}).ok());
    const int64_t before = clock.PeekUs();
    const CallResult r = run.fx.Call("Wait", c.args);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_FALSE(GetStopFlag(run.fx.state()));
    EXPECT_EQ(clock.PeekUs() - before, c.ms * 1000);
    EXPECT_TRUE(Events(run.fx.state()).timers().AnyFired());
    EXPECT_FALSE(Events(run.fx.state()).timers().ActionsPending());
  }
}

// The host's clock, counting the waits that begin on it.
class CountingClock final : public Clock {
 public:
  int64_t NowUs() override { return inner_.NowUs(); }
  int64_t PeekUs() const override { return inner_.PeekUs(); }
  std::time_t CalendarSeconds() override { return inner_.CalendarSeconds(); }
  bool WaitUntilUs(int64_t deadline_us) override {
    ++waits;
    return inner_.WaitUntilUs(deadline_us);
  }
  void Wake() override { inner_.Wake(); }

  std::atomic<int> waits{0};

 private:
  SystemClock inner_;
};

std::atomic<bool> quitRequested{false};

// Waits (with a deadline) until the clock has begun `count` waits.
bool WaitsBegun(const CountingClock& clock, int count) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (clock.waits.load() < count) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(ForeverWait, SleepsInRealTimeUntilWokenAndEndsOnAQuit) {
  CountingClock clock;
  TimedRun run(clock, false);
  quitRequested = false;
  SetQuitRequestCheck([] { return quitRequested.load(); });
  std::thread other([&] {
    // Something wakes the script (an event): the wait sleeps again.
    if (!WaitsBegun(clock, 1)) return;
    clock.Wake();
    if (!WaitsBegun(clock, 2)) return;
    quitRequested = true;
    clock.Wake();
  });
  const CallResult r = run.fx.Call("Wait", {std::numeric_limits<double>::infinity(), kMilliseconds});
  other.join();
  SetQuitRequestCheck(nullptr);
  EXPECT_EQ(r.error, ERR_USERABORT);
  // Two sleeps, each ended by a wake: never a wait that returns at once.
  EXPECT_EQ(clock.waits.load(), 2);
}

}  // namespace
}  // namespace tembrovia
