// The event loop's hot paths: a 1 ms interval run for one virtual second on the timer queue
// (headless goal: well under 100 ms of real time), the window input path from a host event to
// a queue entry and back, and, as a reference, the same second of timer work as a plain loop
// over a vector (what a queue without locks and heap would cost at best).
#include <benchmark/benchmark.h>

#include <vector>

#include "events/event_queue.h"
#include "events/timer_clock.h"
#include "events/timer_queue.h"
#include "events/window_input.h"
#include "platform/headless/virtual_clock.h"

namespace tembrovia::events {
namespace {

void BM_IntervalOneVirtualSecond(benchmark::State& state) {
  for (auto _ : state) {
    VirtualClock virtualClock(0);
    TimerQueue timers(virtualClock);
    TimerClock clock(virtualClock, timers);
    timers.AddPeriodic(1000);
    int delivered = 0;
    while (clock.PeekUs() < 1000000) {
      if (!clock.WaitUntilUs(1000000)) {
        while (std::optional<FiredTimer> fired = timers.TakeFired(0)) ++delivered;
      }
    }
    if (delivered != 1000) state.SkipWithError("wrong number of ticks");
    benchmark::DoNotOptimize(delivered);
  }
}
BENCHMARK(BM_IntervalOneVirtualSecond)->Unit(benchmark::kMillisecond);

void BM_ReferencePlainTickLoop(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int64_t> due{1000};
    int delivered = 0;
    for (int64_t now = 0; now < 1000000;) {
      now = due[0];
      due[0] += 1000;
      ++delivered;
      benchmark::DoNotOptimize(due.data());
    }
    benchmark::DoNotOptimize(delivered);
  }
}
BENCHMARK(BM_ReferencePlainTickLoop)->Unit(benchmark::kMillisecond);

void BM_WindowInputToQueue(benchmark::State& state) {
  EventQueue queue;
  int64_t now = 0;
  WindowInput input(queue, {nullptr, nullptr, [&] { return now; }, nullptr});
  input.SetOptions(1, {});
  WindowEvent event;
  event.kind = WindowEventKind::kKey;
  event.window = 1;
  event.key = 'a';
  for (auto _ : state) {
    event.pressed = !event.pressed;
    input.OnWindowEvent(event);
    benchmark::DoNotOptimize(queue.TakeFirst());
    ++now;
  }
}
BENCHMARK(BM_WindowInputToQueue);

}  // namespace
}  // namespace tembrovia::events

BENCHMARK_MAIN();
