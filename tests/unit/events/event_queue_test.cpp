/*
 * Tests the input event queue's bounded, ordered storage and its dropping of stale entries, the
 * media notification queue's order and wake callback, and the frame limiter's sleep arithmetic.
 * Each test builds its own object, posts to it, then reads back through TakeFirst, Take or
 * SleepMs.
 */
#include "events/event_queue.h"

#include <gtest/gtest.h>

#include "events/frame_limiter.h"
#include "events/media_event_queue.h"

namespace tembrovia::events {
namespace {

// The tag goes in c, so a test can tell entries apart by the order they come out.
InputEntry At(int64_t timeUs, int32_t tag) {
  InputEntry entry;
  entry.kind = kInputKey;
  entry.c = tag;
  entry.timeUs = timeUs;
  return entry;
}

TEST(EventQueue, KeepsOrderAndLosesThe257thEntry) {
  EventQueue queue;
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(queue.Post(At(0, i)));
  EXPECT_FALSE(queue.Post(At(0, 256)));
  EXPECT_EQ(queue.Count(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(queue.TakeFirst()->c, i);
  EXPECT_FALSE(queue.TakeFirst().has_value());
  EXPECT_TRUE(queue.Post(At(0, 7)));  // room again
}

TEST(EventQueue, StaleEntryGoesWithEverythingBeforeIt) {
  EventQueue queue;
  queue.Post(At(900, 1));    // fresh but before a stale one
  queue.Post(At(100, 2));    // stale at 1000 with timeout 500
  queue.Post(At(800, 3));
  // Entry 2 is 1000 - 100 = 900 old, past the 500 timeout, so it goes along with entry 1 before
  // it, although entry 1 is only 100 old; entry 3 stays.
  queue.DropStale(1000, 500);
  ASSERT_EQ(queue.Count(), 1u);
  EXPECT_EQ(queue.TakeFirst()->c, 3);
}

TEST(EventQueue, DroppedFileDataLeavesWithItsEntry) {
  EventQueue queue;
  InputEntry entry = At(0, 0);
  entry.data = std::string("a.png\0b.png\0\0", 13);
  queue.Post(entry);
  queue.Clear();
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_FALSE(queue.TakeFirst().has_value());
}

TEST(MediaEventQueue, PostsInOrderAndWakes) {
  int wakes = 0;
  MediaEventQueue media([&] { ++wakes; });
  media.PostMediaEvent({kMediaSampleEnded, 2, 1, 0, 0});
  media.PostMediaEvent({kMediaMusicEnded, 33, 4, 0, 0});
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(media.Take()->kind, kMediaSampleEnded);
  EXPECT_EQ(media.Take()->objectId, 4);
  EXPECT_FALSE(media.Take().has_value());
}

TEST(FrameLimiter, WaitsForTheRestOfTheFrameAndNeverDividesByZero) {
  FrameLimiter limiter;
  limiter.Record(0);
  EXPECT_EQ(limiter.SleepMs(1000), 0);  // no limit known: no wait, no division
  limiter.set_limit(50);                // 20 ms frames
  limiter.Record(0);
  // A limit of 50 gives 1000000 / 50 = 20000 us frames; at 5000 us after the recorded start, 15 ms
  // of the frame remain.
  EXPECT_EQ(limiter.SleepMs(5000), 15);
  EXPECT_EQ(limiter.SleepMs(20000), 0);
  EXPECT_EQ(limiter.SleepMs(2000000), 0);  // a second or more: no wait
  // A negative limit is clamped to 0, the same as no limit known.
  limiter.set_limit(-3);
  EXPECT_EQ(limiter.limit(), 0);
}

}  // namespace
}  // namespace tembrovia::events
