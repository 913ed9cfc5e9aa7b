/*
 * Tests a module loader and replayer through ModuleState. Build parses a byte image made by
 * ModuleBuilder and returns an error code. Render fills interleaved stereo 16-bit frames while it
 * advances ticks, rows and positions, and the accessors expose the song, channel and sample state
 * that results. Most replay tests build a small song, render enough frames to pass a known number
 * of ticks, then check that state or the output. Timing rests on the default speed of 6 ticks per
 * row and a tick of 960 output frames, so the first row is processed at frame 960.
 */
#include <gtest/gtest.h>

#include "audio/module/module_state.h"
#include "audio/module_builder.h"

namespace tembrovia::audio {
namespace {

using testing::ModuleBuilder;
using testing::ModuleSampleSpec;

constexpr size_t kFirstTickFrame = 960;  // the first tick comes after 1920 internal samples

// Returns the given number of stereo frames as interleaved pairs: frame f is at index 2f (left)
// and 2f+1 (right).
std::vector<int16_t> Render(ModuleState& state, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  state.Render(out.data(), frames);
  return out;
}

// Builds a sample whose bytes all hold one value, so it plays at a flat level and the mixed output
// can be worked out by hand; volume defaults to 64.
ModuleSampleSpec Constant(int8_t value, size_t bytes, int volume = 64) {
  ModuleSampleSpec s;
  s.data.assign(bytes, value);
  s.volume = volume;
  return s;
}

TEST(ModuleLoader, NeedsTheMarkerAndEveryPattern) {
  ModuleBuilder builder(4);
  builder.Order({0, 1, 2, 3});
  std::vector<uint8_t> bytes = builder.Bytes();
  // Four patterns add 4096 bytes, 1024 each, after the 1084-byte header.
  ASSERT_EQ(bytes.size(), 1084u + 4096u);
  ModuleState state;
  EXPECT_EQ(state.Build(bytes), ERR_NONE);
  EXPECT_EQ(state.PatternCount(), 4);

  // With one byte missing, the last pattern is incomplete, and Build rejects the whole file rather
  // than loading a partial pattern.
  bytes.pop_back();
  EXPECT_EQ(state.Build(bytes), ERR_NOTPROTRACKER);

  std::vector<uint8_t> wrongMarker = builder.Bytes();
  // Byte 1083 is the last header byte, inside the marker; changing it alone is enough to reject
  // the file.
  wrongMarker[1083] = '!';
  EXPECT_EQ(state.Build(wrongMarker), ERR_NOTPROTRACKER);
  // 100 zero bytes are shorter than the header itself.
  EXPECT_EQ(state.Build(std::vector<uint8_t>(100, 0)), ERR_NOTPROTRACKER);
}

TEST(ModuleLoader, PatternCountComesFromAllOrderEntries) {
  // Entries past the song length still count.
  std::vector<uint8_t> bytes = ModuleBuilder(3).Order({0}).Bytes();
  // Byte 952 starts the order table, so this puts pattern 2 in entry 100, far past the song length
  // of 1. The count becomes 3 because patterns 0 through 2 must then be present.
  bytes[952 + 100] = 2;
  ModuleState state;
  ASSERT_EQ(state.Build(bytes), ERR_NONE);
  EXPECT_EQ(state.PatternCount(), 3);
  EXPECT_EQ(state.SongLength(), 1);
}

TEST(ModuleLoader, LoopBoundsStayInsideTheSample) {
  ModuleSampleSpec past = Constant(1, 100);
  past.loopStartWords = 40;  // 80 bytes
  past.loopLengthWords = 30;  // would end at 140
  ModuleSampleSpec outside = Constant(1, 100);
  outside.loopStartWords = 60;  // starts past the end
  outside.loopLengthWords = 10;
  std::vector<uint8_t> bytes = ModuleBuilder().Sample(1, past).Sample(2, outside).Sample(3, Constant(1, 400)).Bytes();
  bytes.resize(bytes.size() - 300);  // sample 3 is cut at the end of the file
  ModuleState state;
  ASSERT_EQ(state.Build(bytes), ERR_NONE);
  // Positions are stored times 16384. Sample 1's loop would end at byte 140, so its end is clamped
  // to the 100-byte sample, while its start of 80 is kept.
  EXPECT_EQ(state.Sample(1).loopEnd, 100u * 16384);
  EXPECT_EQ(state.Sample(1).loopStart, 80u * 16384);
  // Sample 2's loop starts at byte 120, past its 100 bytes, so the sample is treated as unlooped.
  EXPECT_FALSE(state.Sample(2).Looped());
  // Cutting 300 bytes leaves 100 of sample 3's 400, and its length shrinks to what the file holds.
  EXPECT_EQ(state.Sample(3).length, 100u * 16384);
  EXPECT_EQ(state.Sample(1).volume, 63);
}

struct SideCase {
  int channel;
  int16_t left, right;
};

class ModuleSides : public ::testing::TestWithParam<SideCase> {};

// Volume 64 plays as 63; channels 2 and 3 sound left, 1 and 4 right.
TEST_P(ModuleSides, ConstantSampleLevels) {
  const SideCase c = GetParam();
  ModuleState state;
  ASSERT_EQ(state.Build(ModuleBuilder()
                            .Sample(1, Constant(127, 20000))
                            .Note(0, 0, c.channel, 428, 1, 0, 0)
                            .Bytes()),
            ERR_NONE);
  // Ten frames past the first tick. Frame 959 is still silent because no row has been processed
  // yet, and frame 960 carries the note.
  const auto out = Render(state, kFirstTickFrame + 10);
  EXPECT_EQ(out[2 * (kFirstTickFrame - 1)], 0);
  EXPECT_EQ(out[2 * kFirstTickFrame], c.left);
  EXPECT_EQ(out[2 * kFirstTickFrame + 1], c.right);
  EXPECT_EQ(state.Channel(c.channel).volume, 63);
}

// (127 * 63 * 255) >> 7 = 15939 per internal sample; two summed, times 256, >> 9.
INSTANTIATE_TEST_SUITE_P(Channels, ModuleSides,
                         ::testing::Values(SideCase{0, 0, 15939}, SideCase{1, 15939, 0},
                                           SideCase{2, 15939, 0}, SideCase{3, 0, 15939}));

TEST(ModuleReplayer, SilentSamplesAreSilentWithTheFilterOn) {
  ModuleState state;
  // Sample 1 is all zero bytes, so any non-zero output could only come from the filter path;
  // channel 1 plays it at period 214, half of 428.
  ASSERT_EQ(state.Build(ModuleBuilder()
                            .Sample(1, Constant(0, 2000))
                            .Note(0, 0, 0, 428, 1, 14, 0x00)  // E00: filter on
                            .Note(0, 0, 1, 214, 1, 0, 0)
                            .Bytes()),
            ERR_NONE);
  const auto out = Render(state, 48000);
  EXPECT_TRUE(state.FilterOn());
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
}

TEST(ModuleReplayer, SpeedZeroMarksTheEndButPlaysOn) {
  ModuleState state;
  // Effect 15 with parameter 0 sets speed 0 on the first row.
  ASSERT_EQ(state.Build(ModuleBuilder().Note(0, 0, 0, 0, 0, 15, 0).Bytes()), ERR_NONE);
  Render(state, 48000 * 2);
  // After two seconds the song-end flag is set, yet rows keep being processed instead of playback
  // stopping.
  EXPECT_TRUE(state.Flags() & kModuleSongEnd);
  EXPECT_GT(state.RowsProcessed(), 10u);
}

struct JumpCase {
  const char* name;
  int effect, param;
  int position, row;  // next to be processed after row 0 of position 1
  bool songEnd;
};

class ModuleJumps : public ::testing::TestWithParam<JumpCase> {};

TEST_P(ModuleJumps, AfterTheRow) {
  const JumpCase c = GetParam();
  ModuleState state;
  // Position 0 breaks straight to position 1, whose row 0 carries the case's effect on channel 2.
  // Rendering one frame past the second row tick processes exactly those two rows.
  ASSERT_EQ(state.Build(ModuleBuilder(3)
                            .Order({0, 1, 2})
                            .Note(0, 0, 0, 0, 0, 13, 0x00)  // straight to position 1
                            .Note(1, 0, 2, 0, 0, c.effect, c.param)
                            .Bytes()),
            ERR_NONE);
  // Row ticks fall at frames 960 and 960 + 6 * 960.
  Render(state, kFirstTickFrame + 6 * 960 + 1);
  // Break parameters are read as two decimal digits: 0x12 gives row 12, while 0x64 (row 64) and
  // 0xFF (digits past 9) fall back to row 0. A jump to 200, past the song, goes to position 0.
  EXPECT_EQ(state.SongPosition(), c.position) << c.name;
  EXPECT_EQ(state.PatternRow(), c.row) << c.name;
  // Jumping back to an earlier position, or onto the current one, sets the song-end flag; a
  // forward jump and a break do not.
  EXPECT_EQ(bool(state.Flags() & kModuleSongEnd), c.songEnd) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Effects, ModuleJumps,
    ::testing::Values(JumpCase{"break to row 12", 13, 0x12, 2, 12, false},
                      JumpCase{"break to decimal 64", 13, 0x64, 2, 0, false},
                      JumpCase{"break with nibbles past 9", 13, 0xFF, 2, 0, false},
                      JumpCase{"jump back", 11, 0, 0, 0, true},
                      JumpCase{"jump to itself", 11, 1, 1, 0, true},
                      JumpCase{"jump forward", 11, 2, 2, 0, false},
                      JumpCase{"jump past the song", 11, 200, 0, 0, true},
                      JumpCase{"pattern delay keeps the row", 14, 0xE2, 1, 1, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ModuleReplayer, OneWordLoopPlaysOnceAndStops) {
  ModuleSampleSpec once = Constant(100, 64);
  ModuleSampleSpec looped = Constant(100, 64);
  looped.loopLengthWords = 32;
  ModuleState state;
  ASSERT_EQ(state.Build(ModuleBuilder()
                            .Sample(1, once)
                            .Sample(2, looped)
                            .Note(0, 0, 0, 428, 1, 0, 0)
                            .Note(0, 0, 1, 428, 2, 0, 0)
                            .Bytes()),
            ERR_NONE);
  // Both 64-byte samples start at the first tick. 2000 frames later the unlooped one on channel 0
  // has run out, while the 32-word (64-byte) loop keeps channel 1 going.
  const auto out = Render(state, kFirstTickFrame + 2000);
  EXPECT_FALSE(state.Channel(0).active);
  EXPECT_TRUE(state.Channel(1).active);
  EXPECT_EQ(out[2 * (kFirstTickFrame + 1999) + 1], 0);  // channel 1 is on the right
  // Channel 1 sounds on the left, per the side table above, so its loop keeps the left value
  // non-zero.
  EXPECT_NE(out[2 * (kFirstTickFrame + 1999)], 0);
}

TEST(ModuleReplayer, HostileNotesAreCheckedNotFollowed) {
  ModuleSampleSpec looped = Constant(50, 64);
  looped.loopStartWords = 2;
  looped.loopLengthWords = 8;
  ModuleState state;
  ASSERT_EQ(state.Build(ModuleBuilder()
                            .Sample(1, looped)
                            .Note(0, 0, 0, 428, 40, 0, 0)        // sample 40: ignored
                            .Note(0, 0, 1, 428, 1, 9, 0xFF)      // offset past the end
                            .Note(0, 0, 2, 4095, 1, 14, 0x90)    // E90, odd period
                            .Note(0, 0, 3, 1, 1, 14, 0x61)       // loop without a mark
                            .Note(0, 1, 0, 0, 0, 1, 0xFF)        // big slides
                            .Note(0, 1, 1, 0, 0, 2, 0xFF)
                            .Note(0, 2, 2, 428, 0, 14, 0xF0 | 15)  // invert loop
                            .Note(0, 3, 3, 0, 0, 14, 0x63)
                            .Bytes()),
            ERR_NONE);
  // Five seconds replay these rows many times over, including the loop and slide effects.
  Render(state, 48000 * 5);
  // Sample 40 does not exist, so the note leaves the channel without a sample.
  EXPECT_EQ(state.Channel(0).sample, 0);
  EXPECT_TRUE(state.Channel(1).active);  // a looped sample restarts at its loop
  // The 0xFF slide on channel 1 is held within kMinPeriod..kMaxPeriod.
  EXPECT_GE(state.Channel(1).basePeriod, kMinPeriod);
  EXPECT_LE(state.Channel(1).basePeriod, kMaxPeriod);
}

TEST(ModuleReplayer, InvertLoopChangesTheBytesAndSurvivesReset) {
  ModuleSampleSpec looped = Constant(10, 64);
  looped.loopLengthWords = 32;
  const std::vector<uint8_t> bytes = ModuleBuilder()
                                         .Sample(1, looped)
                                         .Note(0, 0, 0, 428, 1, 14, 0xFF)
                                         .Bytes();
  ModuleState state;
  ASSERT_EQ(state.Build(bytes), ERR_NONE);
  Render(state, 48000);
  // The sample takes the last 64 bytes of the module image, and the loop inversion writes into
  // those bytes, turning some of the value 10 into ~10.
  const size_t inverted = size_t(std::count(state.Bytes().end() - 64, state.Bytes().end(), uint8_t(~10)));
  EXPECT_GT(inverted, 0u);
  // Reset restarts the song but does not restore the inverted bytes, so the count stays the same
  // while position and speed return to their defaults.
  state.Reset();
  EXPECT_EQ(size_t(std::count(state.Bytes().end() - 64, state.Bytes().end(), uint8_t(~10))), inverted);
  EXPECT_EQ(state.SongPosition(), 0);
  EXPECT_EQ(state.Speed(), 6);
}

TEST(ModuleReplayer, PositionRequestsApplyAtTheNextRender) {
  ModuleState state;
  ASSERT_EQ(state.Build(ModuleBuilder(3).Order({0, 1, 2}).Bytes()), ERR_NONE);
  // With a song length of 3, valid positions are 0 to 2; requests outside that range are refused
  // at once.
  EXPECT_FALSE(state.RequestPosition(3));
  EXPECT_FALSE(state.RequestPosition(-1));
  Render(state, 5000);
  ASSERT_TRUE(state.RequestPosition(2));
  // The request is held until the next Render, and even a one-frame render applies it.
  Render(state, 1);
  EXPECT_EQ(state.SongPosition(), 2);
}

TEST(ModuleReplayer, TempoSetsTheTickLength) {
  // Tempo 250: ticks of 960 internal samples (10 ms), rows of 60 ms.
  ModuleState state;
  // With parameter 250, effect 15 sets the tempo, not the speed.
  ASSERT_EQ(state.Build(ModuleBuilder().Note(0, 0, 0, 0, 0, 15, 250).Bytes()), ERR_NONE);
  Render(state, 48000 * 3);
  EXPECT_EQ(state.Tempo(), 250);
  // Three seconds of 60 ms rows give about 50 rows, within one.
  EXPECT_NEAR(double(state.RowsProcessed()), 3.0 / 0.06, 1.0);
}

TEST(ModuleReplayer, ResetRestartsTheSong) {
  ModuleState state;
  // Speed 3 is set on the first row, so five seconds move the song well away from its starting
  // state before Reset.
  ASSERT_EQ(state.Build(ModuleBuilder(2).Order({0, 1}).Note(0, 0, 0, 0, 0, 15, 3).Bytes()), ERR_NONE);
  Render(state, 48000 * 5);
  state.Reset();
  // Reset returns to position 0, row 0, speed 6 and tempo 125, and clears the row counter.
  EXPECT_EQ(state.SongPosition(), 0);
  EXPECT_EQ(state.PatternRow(), 0);
  EXPECT_EQ(state.Speed(), 6);
  EXPECT_EQ(state.Tempo(), 125);
  EXPECT_EQ(state.RowsProcessed(), 0u);
}

}  // namespace
}  // namespace tembrovia::audio
