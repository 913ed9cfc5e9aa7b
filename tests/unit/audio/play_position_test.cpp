#include "audio/music/play_position.h"

#include <gtest/gtest.h>

namespace tembrovia::audio {
namespace {

// Frames played within a lap of 48000 frames at 48000 Hz; a report never goes back within a
// lap, a new lap or a new play may.
TEST(PlayPositionTest, NeverBackWithinALap) {
  struct Step {
    uint64_t played;
    int64_t ms;
  };
  const Step steps[] = {
      {24000, 500},  // half a second
      {23952, 500},  // counted a little less: held
      {24048, 501},
      {47999, 999},
      {48000, 0},    // the next lap starts at 0
      {48480, 10},
      {48000, 10},   // held within the second lap
      {96000 + 4800, 100},
  };
  PlayPosition p;
  for (const Step& s : steps) EXPECT_EQ(p.Report(s.played, 48000, 48000), s.ms) << s.played;
  p.Restart();
  EXPECT_EQ(p.Report(96000, 48000, 48000), 0);  // a new play: anything
}

// An unknown length is one endless lap; a rate of 0 gives 0; large counts do not overflow.
TEST(PlayPositionTest, UnknownLengthsRatesAndLargeCounts) {
  PlayPosition p;
  EXPECT_EQ(p.Report(96000, 0, 48000), 2000);
  EXPECT_EQ(p.Report(48000, 0, 48000), 2000);
  PlayPosition zero;
  EXPECT_EQ(zero.Report(1000, 0, 0), 0);
  PlayPosition big;
  const uint64_t frames = uint64_t(1) << 60;  // frames * 1000 would overflow 64 bits
  EXPECT_EQ(big.Report(frames, 0, 48000), int64_t(frames / 48000 * 1000 + frames % 48000 * 1000 / 48000));
}

}  // namespace
}  // namespace tembrovia::audio
