#include "events/event_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/headless/virtual_clock.h"
#include "platform/system_clock.h"

namespace tembrovia::events {
namespace {

ScriptedInput Key(int64_t ms, uint32_t key) {
  ScriptedInput input;
  input.timeMs = ms;
  input.kind = ScriptedInputKind::kKey;
  input.key = key;
  input.pressed = true;
  return input;
}

// Every thread of the loop really runs: a window thread posting input, a producer posting
// media notifications, the timer thread firing an interval and scripted input, and this
// thread waiting and taking it all, as the script thread does.
TEST(EventLoop, ThreadsMeetOnlyThroughTheQueuesAndTheWake) {
  SystemClock clock;
  EventLoop loop(clock);
  std::atomic<int> quits{0};
  EventLoopStart start;
  start.installClock = false;
  start.requestQuit = [&] { ++quits; };
  start.scriptedInput = {Key(5, 'x'), Key(10, 'y')};
  loop.input().SetOptions(1, {});  // the window exists before the input comes
  std::string error;
  ASSERT_TRUE(loop.Start(std::move(start), error)) << error;
  const TimerSerial interval = loop.timers().AddPeriodic(1000);

  constexpr int kKeys = 200;
  std::thread window([&] {
    for (int i = 0; i < kKeys; ++i) {
      WindowEvent event;
      event.kind = WindowEventKind::kKey;
      event.window = 1;
      event.key = 'a';
      event.pressed = (i & 1) == 0;
      loop.input().OnWindowEvent(event);
      if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    WindowEvent close;
    close.kind = WindowEventKind::kCloseRequest;
    close.window = 1;
    loop.input().OnWindowEvent(close);
  });
  std::thread producer([&] {
    for (int i = 0; i < 50; ++i) loop.media().PostMediaEvent({kMediaSampleEnded, 2, i, 0, 0});
  });

  int keys = 0, scripted = 0, closes = 0, media = 0, ticks = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((keys < kKeys || scripted < 2 || closes < 1 || media < 50 || ticks < 3) &&
         std::chrono::steady_clock::now() < giveUp) {
    loop.Wait(clock.PeekUs() + 20000);
    while (std::optional<InputEntry> entry = loop.queue().TakeFirst()) {
      if (entry->kind == kInputClose) ++closes;
      if (entry->kind == kInputKey) (entry->c == 'a' ? keys : scripted)++;
    }
    while (loop.media().Take()) ++media;
    while (std::optional<FiredTimer> fired = loop.timers().TakeFired(0)) ticks += fired->serial == interval;
  }
  window.join();
  producer.join();
  loop.Stop();
  EXPECT_EQ(keys, kKeys);
  EXPECT_EQ(scripted, 2);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(quits.load(), 1);  // no "CloseWindow" handler
  EXPECT_EQ(media, 50);
  EXPECT_GE(ticks, 3);
}

// Headless: scripted input arrives at its virtual time, and with nothing left the loop is
// idle instead of waiting for ever.
TEST(EventLoop, ScriptedInputOnVirtualTime) {
  VirtualClock clock(0);
  EventLoop loop(clock);
  EventLoopStart start;
  start.virtualTime = true;
  start.installClock = false;
  start.scriptedInput = {Key(100, 'k')};
  loop.input().SetOptions(4, {});
  std::string error;
  ASSERT_TRUE(loop.Start(std::move(start), error));
  EXPECT_FALSE(loop.idle());
  EXPECT_FALSE(loop.Wait(kNeverUs));  // ends when the input has come
  EXPECT_EQ(clock.PeekUs(), 100000);
  std::optional<InputEntry> entry = loop.queue().TakeFirst();
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->c, 'k');
  EXPECT_EQ(entry->timeUs, 100000);
  EXPECT_EQ(entry->window, 4u);
  EXPECT_TRUE(loop.idle());
}

TEST(EventLoop, ARecordFileThatCannotBeWrittenStopsTheStart) {
  VirtualClock clock(0);
  EventLoop loop(clock);
  EventLoopStart start;
  start.installClock = false;
  start.virtualTime = true;
  start.recordPath = "/nonexistent-dir/record.txt";
  std::string error;
  EXPECT_FALSE(loop.Start(std::move(start), error));
  EXPECT_NE(error.find("TEMBROVIA_RECORD"), std::string::npos);
}

}  // namespace
}  // namespace tembrovia::events
