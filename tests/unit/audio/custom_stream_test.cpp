#include "audio/music/custom_stream.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tembrovia::audio {
namespace {

std::vector<int16_t> PullFrames(CustomStream& s, size_t frames, size_t* got = nullptr) {
  std::vector<int16_t> out(frames * size_t(s.Channels()), 99);
  const size_t n = s.Pull(out.data(), frames);
  if (got) *got = n;
  return out;
}

TEST(CustomStreamTest, BlocksPlayInOrderAcrossPulls) {
  CustomStream s(8000, 2);
  s.AppendFrames({1, -1, 2, -2, 3});  // the half frame at the end is dropped
  s.AppendSilence(2);
  s.AppendFrames({7, 8});
  EXPECT_EQ(s.Supplied(), 5u);
  EXPECT_EQ(s.Pending(), 5u);
  EXPECT_EQ(PullFrames(s, 3), (std::vector<int16_t>{1, -1, 2, -2, 0, 0}));
  EXPECT_EQ(s.Pending(), 2u);
  EXPECT_EQ(PullFrames(s, 2), (std::vector<int16_t>{0, 0, 7, 8}));
  EXPECT_EQ(s.Position(), 5u);
  EXPECT_FALSE(s.Ended());
}

TEST(CustomStreamTest, AStreamWithoutDataPlaysSilenceAndGoesOnWhenFed) {
  CustomStream s(8000, 1);
  size_t got = 0;
  EXPECT_EQ(PullFrames(s, 4, &got), (std::vector<int16_t>(4, 0)));
  EXPECT_EQ(got, 4u);  // silence is played, never waited for
  EXPECT_FALSE(s.Ended());
  // Fed from another thread while the reader keeps pulling.
  std::thread feeder([&] { s.AppendFrames({5, 6}); });
  feeder.join();
  EXPECT_EQ(PullFrames(s, 3), (std::vector<int16_t>{5, 6, 0}));
}

TEST(CustomStreamTest, TheEndBlockEndsAfterTheDataBeforeIt) {
  CustomStream s(8000, 1);
  s.AppendFrames({1, 2, 3});
  s.AppendEnd();
  s.AppendFrames({9});  // after the end: never heard
  size_t got = 0;
  EXPECT_EQ(PullFrames(s, 5, &got), (std::vector<int16_t>{1, 2, 3, 0, 0}));
  EXPECT_EQ(got, 3u);
  EXPECT_TRUE(s.Ended());
  EXPECT_EQ(s.Supplied(), 4u);
  s.Reset();
  EXPECT_FALSE(s.Ended());
  EXPECT_EQ(s.Supplied(), 0u);
  EXPECT_EQ(s.Pending(), 0u);
  EXPECT_EQ(s.Position(), 0u);
}

// Below the low-water mark each pull wakes the script (which is to ask for more); at or above
// it, and once the end mark is queued, nothing wakes it. The end block's frames count as
// supplied.
TEST(CustomStreamTest, LowWaterWakesUntilTheEndIsQueued) {
  CustomStream s(8000, 1);
  int wakes = 0;
  s.SetLowWater(3, [&] { ++wakes; });
  s.AppendFrames({1, 2, 3, 4, 5});
  PullFrames(s, 1);  // 4 left
  EXPECT_EQ(wakes, 0);
  PullFrames(s, 2);  // 2 left
  EXPECT_EQ(wakes, 1);
  PullFrames(s, 4);  // empty: silence, and still low
  EXPECT_EQ(wakes, 2);
  s.AppendEnd(7);
  EXPECT_TRUE(s.EndQueued());
  EXPECT_EQ(s.Supplied(), 12u);
  PullFrames(s, 1);
  EXPECT_EQ(wakes, 2);
  s.Reset();
  EXPECT_FALSE(s.EndQueued());
  s.SetLowWater(0, {});
  PullFrames(s, 1);
  EXPECT_EQ(wakes, 2);
}

}  // namespace
}  // namespace tembrovia::audio
