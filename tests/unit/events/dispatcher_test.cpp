#include "events/dispatcher.h"

#include <gtest/gtest.h>

#include <string>

namespace tembrovia::events {
namespace {

// Two fired intervals and an input queue that always has an entry take turns: one source
// can never starve the others.
TEST(Dispatcher, BusySourcesTakeTurns) {
  Dispatcher dispatcher;
  std::string order;
  auto source = [&](Source s) {
    if (s == Source::kTimers) {
      // Both intervals fire again at every pass; the walk continues after the last one.
      if (dispatcher.timerPosition() == 0) {
        dispatcher.set_timerPosition(1);
        order += 'A';
        return true;
      }
      if (dispatcher.timerPosition() == 1) {
        dispatcher.set_timerPosition(2);
        order += 'B';
        return true;
      }
      return false;
    }
    if (s == Source::kInputQueue) {
      order += 'q';
      return true;
    }
    return false;
  };
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(dispatcher.RunPass(source));
  EXPECT_EQ(order, "ABqABqABq");
}

TEST(Dispatcher, EmptyPassReportsNothingAndResetForgetsThePosition) {
  Dispatcher dispatcher;
  int calls = 0;
  EXPECT_FALSE(dispatcher.RunPass([&](Source) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, static_cast<int>(Source::kCount));
  // Stop at the pointer moves, then break: the next pass starts from the first source.
  ASSERT_TRUE(dispatcher.RunPass([](Source s) { return s == Source::kPointerMoves; }));
  dispatcher.Reset();
  Source first = Source::kCount;
  dispatcher.RunPass([&](Source s) {
    if (first == Source::kCount) first = s;
    return false;
  });
  EXPECT_EQ(first, Source::kMusicStream);
}

}  // namespace
}  // namespace tembrovia::events
