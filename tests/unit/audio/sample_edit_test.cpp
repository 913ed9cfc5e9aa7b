/*
 * Tests the sample editing helpers. Values and raw bytes become SampleBuffer objects and are read
 * back with SampleValues, timed play is split into whole passes, and RenderInto, InsertSampleData
 * and MixSamples write new data in a chosen bit depth and channel count. Each test builds small
 * 8-bit mono buffers so every output value can be worked out by hand, and it checks both the
 * results and the error codes for bad ranges or arguments.
 */
#include <gtest/gtest.h>

#include "audio/sample/sample_edit.h"

namespace tembrovia::audio {
namespace {

// Builds an 8-bit mono buffer from integer values; the EXPECT inside reports any value the helper
// rejects.
SampleBuffer Mono8(std::vector<double> values, int rate = 8000) {
  SampleBuffer s;
  EXPECT_EQ(SampleFromValues(values, 8, 1, rate, s), ERR_NONE);
  return s;
}

TEST(SampleValuesTest, PcmValuesBecomeCanonicalBytes) {
  SampleBuffer s = Mono8({0, 127, -128});
  // 8-bit data is stored unsigned with 128 as zero: 0 becomes 128, 127 becomes 255 and -128
  // becomes 0.
  EXPECT_EQ(s.data, (std::vector<uint8_t>{128, 255, 0}));
  // 128 lies outside -128..127 and -32769 outside the 16-bit range, so both are refused.
  EXPECT_EQ(SampleFromValues({128}, 8, 1, 8000, s), ERR_SMPRANGE);
  EXPECT_EQ(SampleFromValues({-32769}, 16, 1, 8000, s), ERR_SMPRANGE);
  ASSERT_EQ(SampleFromValues({-1.9, 300.7}, 16, 1, 8000, s), ERR_NONE);  // truncated
  EXPECT_EQ(SampleValues(s), (std::vector<int32_t>{-1, 300}));
  const uint8_t raw[] = {0x01, 0x02, 0xFF, 0x7F};
  // With the last flag set, the bytes are read high byte first: 01 02 gives 0x0102, and FF 7F
  // gives 0xFF7F, which is -129.
  EXPECT_EQ(SampleValues(SampleFromRawBytes(raw, 2, 16, 1, 8000, true)), (std::vector<int32_t>{0x0102, -129}));
}

struct PlanCase {
  uint64_t frames;
  int rate;
  int64_t time;
  ErrorCode err;
  uint32_t passes;
  uint64_t lastMs;
};

class TimedPlay : public ::testing::TestWithParam<PlanCase> {};

TEST_P(TimedPlay, CutsThePasses) {
  const PlanCase c = GetParam();
  TimedPlan plan;
  ASSERT_EQ(PlanTimedPlay(c.frames, c.rate, c.time, plan), c.err);
  // A non-zero error code means there is no plan to check.
  if (c.err) return;
  EXPECT_EQ(plan.passes, c.passes);
  EXPECT_EQ(plan.lastPassMs, c.lastMs);
}

// An 8000-frame sample at 8000 Hz lasts 1000 ms, so 2500 ms needs two full passes plus one of 500
// ms. A time of zero or less is a usage error.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimedPlay,
    ::testing::Values(PlanCase{8000, 8000, 2500, ERR_NONE, 3, 500},   // 1000 ms sample
                      PlanCase{8000, 8000, 2000, ERR_NONE, 2, 1000},  // exact multiple: no empty pass
                      PlanCase{8000, 8000, 300, ERR_NONE, 1, 300},
                      PlanCase{4, 8000, 100, ERR_NONE, 1, 0},         // shorter than 1 ms
                      PlanCase{100, 0, 100, ERR_NONE, 1, 0},          // no rate: no division
                      PlanCase{8000, 8000, 0, ERR_WRONGUSAGE, 0, 0},
                      PlanCase{8000, 8000, -5, ERR_WRONGUSAGE, 0, 0}));

TEST(RenderIntoTest, WidensNarrowsAndLoops) {
  const SampleBuffer s = Mono8({1, 2, 3, 4});
  std::vector<uint8_t> out;
  ASSERT_EQ(RenderInto(s, {.loop = true, .offset = 1, .start = 0, .end = 3}, 5, 16, 2, false, out), ERR_NONE);
  // frames 1, 2, then wrapping inside 0..2: 0, 1, 2 -> values 2, 3, 1, 2, 3 times 256, both sides
  const std::vector<int16_t> expect = {512, 512, 768, 768, 256, 256, 512, 512, 768, 768};
  ASSERT_EQ(out.size(), expect.size() * 2);
  for (size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(int16_t(out[2 * i] | out[2 * i + 1] << 8), expect[i]);

  // Without looping, frames past the 4-frame source are filled with 128, the unsigned 8-bit
  // silence.
  ASSERT_EQ(RenderInto(s, {.loop = false}, 6, 8, 1, false, out), ERR_NONE);
  EXPECT_EQ(out, (std::vector<uint8_t>{129, 130, 131, 132, 128, 128}));
  // With the flag set, the 8-bit output is signed: value 1 is byte 1 rather than 129. Only 3 of
  // the 4 frames are asked for, so the loop never wraps.
  ASSERT_EQ(RenderInto(s, {.loop = true}, 3, 8, 1, true, out), ERR_NONE);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));

  // An empty range (start equal to end), an end past the 4 frames and a negative start are each
  // out of range.
  EXPECT_EQ(RenderInto(s, {.start = 2, .end = 2}, 3, 8, 1, false, out), ERR_SMPRANGE);
  EXPECT_EQ(RenderInto(s, {.end = 5}, 3, 8, 1, false, out), ERR_SMPRANGE);
  EXPECT_EQ(RenderInto(s, {.start = -1}, 3, 8, 1, false, out), ERR_SMPRANGE);
  // An empty source loops nothing: silence, no modulo by zero.
  ASSERT_EQ(RenderInto(SampleBuffer{}, {.loop = true}, 3, 8, 1, false, out), ERR_NONE);
  EXPECT_EQ(out, (std::vector<uint8_t>{128, 128, 128}));
}

TEST(InsertSampleTest, SplicesAtTheClampedPosition) {
  SampleBuffer dest = Mono8({10, 20, 30});
  const SampleBuffer src = Mono8({1, 2});
  // Frames go in before position 1; with 0, the whole source is inserted.
  ASSERT_EQ(InsertSampleData(dest, src, 1, 0, {}), ERR_NONE);
  EXPECT_EQ(SampleValues(dest), (std::vector<int32_t>{10, 1, 2, 20, 30}));
  // Position 99 is clamped to the end, and with 1 only the first source frame is inserted.
  ASSERT_EQ(InsertSampleData(dest, src, 99, 1, {}), ERR_NONE);
  EXPECT_EQ(SampleValues(dest), (std::vector<int32_t>{10, 1, 2, 20, 30, 1}));
}

TEST(MixSamplesTest, EightBitIntoSixteenBitIsTimes256) {
  const SampleBuffer src = Mono8({-128, -1, 0, 5, 127});
  SampleBuffer out;
  ASSERT_EQ(MixSamples({{.sample = &src}}, 5, 8000, 1 /* #MONO16 */, out), ERR_NONE);
  // Each 8-bit value is multiplied by 256, so -128 becomes -32768 and 127 becomes 32512.
  EXPECT_EQ(SampleValues(out), (std::vector<int32_t>{-32768, -256, 0, 1280, 32512}));
}

TEST(MixSamplesTest, SourcesSumClampAndFollowTheirOptions) {
  const SampleBuffer a = Mono8({100, 100, 100, 100});
  const SampleBuffer b = Mono8({50, 60});
  SampleBuffer out;
  ASSERT_EQ(MixSamples({{.sample = &a}, {.sample = &b, .threshold = 1, .length = 2, .loop = false}}, 4, 8000,
                       0 /* #MONO8 */, out),
            ERR_NONE);
  // Source b stops after its 2 frames without looping, and 100+50 and 100+60 clamp to 127, the
  // 8-bit maximum.
  EXPECT_EQ(SampleValues(out), (std::vector<int32_t>{100, 127, 127, 100}));
  // Half the output pitch reads every source frame twice; scale halves.
  ASSERT_EQ(MixSamples({{.sample = &b, .pitch = 4000, .scale = 0.5}}, 4, 8000, 1, out), ERR_NONE);
  EXPECT_EQ(SampleValues(out), (std::vector<int32_t>{25 * 256, 25 * 256, 30 * 256, 30 * 256}));
  // Looping wraps; stereo output carries a mono source on both sides.
  ASSERT_EQ(MixSamples({{.sample = &b, .offset = 1}}, 3, 8000, 3 /* #STEREO16 */, out), ERR_NONE);
  EXPECT_EQ(SampleValues(out), (std::vector<int32_t>{60 * 256, 60 * 256, 50 * 256, 50 * 256, 60 * 256, 60 * 256}));
}

TEST(MixSamplesTest, RefusesBadArgumentsAndMayReplaceASource) {
  SampleBuffer s = Mono8({1, 2, 3});
  SampleBuffer out;
  // A negative offset is out of range; a pitch of 0.5 and output format 4 are wrong usage.
  EXPECT_EQ(MixSamples({{.sample = &s, .offset = -1}}, 3, 8000, 0, out), ERR_SMPRANGE);
  EXPECT_EQ(MixSamples({{.sample = &s, .pitch = 0.5}}, 3, 8000, 0, out), ERR_WRONGUSAGE);
  EXPECT_EQ(MixSamples({{.sample = &s}}, 3, 8000, 4, out), ERR_WRONGUSAGE);
  const SampleBuffer empty;
  ASSERT_EQ(MixSamples({{.sample = &empty}}, 2, 8000, 0, out), ERR_NONE);  // no modulo by zero
  EXPECT_EQ(SampleValues(out), (std::vector<int32_t>{0, 0}));
  // The destination is also the source: the result is built before it replaces the data.
  ASSERT_EQ(MixSamples({{.sample = &s}, {.sample = &s}}, 3, 8000, 0, s), ERR_NONE);
  // Both reads see the original 1, 2, 3, so each frame doubles.
  EXPECT_EQ(SampleValues(s), (std::vector<int32_t>{2, 4, 6}));
}

}  // namespace
}  // namespace tembrovia::audio
