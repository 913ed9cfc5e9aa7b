/*
 * Unit tests of ChannelMixer and its volume and pan conversions. Mono16 builds 16-bit mono
 * samples, Mix renders interleaved stereo at 48000 Hz, and two PcmSource classes feed streams.
 * Each test starts from a fresh mixer and prepares samples or starts streams. It mixes block sizes
 * chosen to land just before or after a boundary, then checks the output values, channel states,
 * play positions or the events taken from the mixer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/mixer/channel_mixer.h"
#include "audio/sample/sample_edit.h"

namespace tembrovia::audio {
namespace {

std::shared_ptr<const SampleBuffer> Mono16(std::vector<double> values, int rate = 48000) {
  auto s = std::make_shared<SampleBuffer>();
  EXPECT_EQ(SampleFromValues(values, 16, 1, rate, *s), ERR_NONE);
  return s;
}

std::vector<double> Ramp(size_t n, double step = 10) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = double(i) * step;
  return v;
}

std::vector<int16_t> Mix(ChannelMixer& mixer, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  mixer.Mix(out.data(), frames, 48000);
  return out;
}

struct UnitCase {
  int value, expected;
};

TEST(DeviceUnits, VolumeAndPanConvertAsTheOutputCountsThem) {
  // The cases cover full volume, the floor at 0 and below, and the clamp above 64.
  for (UnitCase c : {UnitCase{64, 0}, {32, -693}, {1, -4605}, {0, -10000}, {99, 0}, {-3, -10000}})
    EXPECT_EQ(VolumeToAttenuation(c.value), c.expected) << c.value;
  // Pan 128 is centre, and 127 also maps to 0. The steps are not even: 64 gives -595 while 1 gives
  // -4207.
  for (UnitCase c : {UnitCase{0, -10000}, {1, -4207}, {64, -595}, {127, 0}, {128, 0}, {200, 733}, {255, 10000}})
    EXPECT_EQ(PanToDevicePan(c.value), c.expected) << c.value;
  // GainsFor takes volume, then pan. Pan 0 silences the right side. Centre pan keeps both sides at
  // full gain rather than halving them.
  const ChannelGains left = GainsFor(64, 0), centre = GainsFor(64, 128), half = GainsFor(32, 128);
  EXPECT_EQ(left.left, 1.0f);
  EXPECT_EQ(left.right, 0.0f);
  EXPECT_EQ(centre.left, 1.0f);
  EXPECT_EQ(centre.right, 1.0f);
  EXPECT_NEAR(half.left, 0.45, 0.01);  // -6.93 dB
}

TEST(ChannelMixerTest, FullVolumeAtTheOutputRateIsExact) {
  ChannelMixer mixer;
  const auto s = Mono16({0, 1, -1, 32767, -32768, 1234});
  ASSERT_EQ(mixer.Prepare({.sampleId = 1, .sample = s, .rate = 48000}), 0);
  mixer.StartPrepared();
  // Mono is copied unchanged to both sides, the extremes included. Eight frames of a six-frame
  // sample leave two frames of silence, and the channel is Free by the end of the same mix.
  const auto out = Mix(mixer, 8);
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 1, 1, -1, -1, 32767, 32767, -32768, -32768, 1234, 1234, 0, 0, 0, 0}));
  EXPECT_EQ(mixer.State(0), ChannelState::Free);
}

TEST(ChannelMixerTest, ResamplesLinearly) {
  ChannelMixer mixer;
  // A 24000 Hz sample on 48000 Hz output moves half a frame per output frame. Every second output
  // therefore lies halfway between two neighbours, for example 500 between 0 and 1000.
  ASSERT_EQ(mixer.Prepare({.sampleId = 1, .sample = Mono16({0, 1000, 2000, 3000}, 24000), .rate = 24000}), 0);
  mixer.StartPrepared();
  const auto out = Mix(mixer, 6);
  const std::vector<int16_t> left = {out[0], out[2], out[4], out[6], out[8], out[10]};
  EXPECT_EQ(left, (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500}));
}

TEST(ChannelMixerTest, PassesAndTheirNotifications) {
  ChannelMixer mixer;
  // 100 frames, three passes, the last cut after 50 frames.
  ASSERT_EQ(mixer.Prepare({.sampleId = 7, .sample = Mono16(Ramp(100)), .passes = 3, .lastPassFrames = 50,
                           .rate = 48000, .objectId = 12, .passMs = 30, .lastPassMs = 15}),
            0);
  mixer.StartPrepared();
  // Two whole passes of 100 frames and a last pass cut to 50 make 250 frames. After 249 frames the
  // sample is still playing, and the next two frames pass its end.
  Mix(mixer, 249);
  EXPECT_TRUE(mixer.IsSamplePlaying(7));
  Mix(mixer, 2);
  EXPECT_FALSE(mixer.IsSamplePlaying(7));
  const auto events = mixer.TakeEvents();
  ASSERT_EQ(events.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events[size_t(i)].kind, ChannelEvent::PassBegins);
    EXPECT_EQ(events[size_t(i)].pass, uint32_t(i + 1));
    EXPECT_EQ(events[size_t(i)].timeMs, 30 * i);
    EXPECT_EQ(events[size_t(i)].objectId, 12);
  }
  EXPECT_EQ(events[3].kind, ChannelEvent::Ended);
  EXPECT_EQ(events[3].pass, 3u);
  EXPECT_EQ(events[3].sampleId, 7);
  EXPECT_EQ(events[3].timeMs, 75);  // two whole passes and the cut one
}

TEST(ChannelMixerTest, EndlessPlayNeverEndsAndEmptySamplesEndAtOnce) {
  ChannelMixer mixer;
  ASSERT_EQ(mixer.Prepare({.sampleId = 1, .sample = Mono16(Ramp(10)), .passes = 0, .rate = 48000}), 0);
  ASSERT_EQ(mixer.Prepare({.sampleId = 2, .sample = Mono16({}), .passes = 0, .rate = 48000}), 1);
  mixer.StartPrepared();
  // Passes 0 means endless play: 1000 frames of a 10-frame sample begin 100 passes. The empty
  // sample on channel 1 has already stopped.
  Mix(mixer, 1000);
  EXPECT_TRUE(mixer.IsSamplePlaying(1));
  EXPECT_FALSE(mixer.IsSamplePlaying(2));
  size_t passes = 0;
  for (const ChannelEvent& e : mixer.TakeEvents()) passes += e.sampleId == 1 && e.kind == ChannelEvent::PassBegins;
  EXPECT_EQ(passes, 100u);
}

TEST(ChannelMixerTest, EightChannelsAndGenerations) {
  ChannelMixer mixer;
  const auto s = Mono16(Ramp(100));
  // Channels are handed out in order from 0, so once all are taken Prepare returns -1.
  for (int i = 0; i < kMixerChannels; ++i) ASSERT_EQ(mixer.Prepare({.sampleId = i, .sample = s, .rate = 48000}), i);
  EXPECT_EQ(mixer.Prepare({.sampleId = 9, .sample = s, .rate = 48000}), -1);
  // The old generation is saved before the stop, so that the reused channel 3 can be tested
  // against a stale value.
  const uint32_t old = mixer.Generation(3);
  mixer.StopSample(3);
  ASSERT_EQ(mixer.Prepare({.sampleId = 10, .sample = s, .rate = 48000}), 3);
  // A notification for the earlier sound on channel 3 must not stop the new one.
  EXPECT_FALSE(mixer.StopChannel(3, old));
  EXPECT_EQ(mixer.State(3), ChannelState::Prepared);
  EXPECT_TRUE(mixer.StopChannel(3, mixer.Generation(3)));
}

TEST(ChannelMixerTest, VolumePanAndPitchChangeWhilePlaying) {
  ChannelMixer mixer;
  ASSERT_EQ(mixer.Prepare({.sampleId = 1, .sample = Mono16(std::vector<double>(100, 1000)), .passes = 0, .rate = 48000}), 0);
  mixer.StartPrepared();
  mixer.SetSamplePan(1, 0);
  auto out = Mix(mixer, 2);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[1], 0);
  mixer.SetSampleVolume(1, 0);
  out = Mix(mixer, 2);
  EXPECT_EQ(out[0], 0);
  mixer.SetSampleVolume(1, 64);
  mixer.SetSamplePan(1, 128);
  // A rate of 96000 on 48000 Hz output moves the position two sample frames per output frame, so
  // 10 mixed frames advance it by 20.
  mixer.SetSampleRate(1, 96000);
  ChannelMixer::Position before, after;
  ASSERT_TRUE(mixer.SamplePosition(1, before));
  Mix(mixer, 10);
  ASSERT_TRUE(mixer.SamplePosition(1, after));
  EXPECT_EQ(after.frame - before.frame, 20u);
}

TEST(ChannelMixerTest, PositionLeavesOutWhatTheOutputStillHolds) {
  ChannelMixer mixer;
  ASSERT_EQ(mixer.Prepare({.sampleId = 1, .sample = Mono16(Ramp(48000, 0)), .rate = 48000}), 0);
  mixer.StartPrepared();
  // The reported position leaves out the latency: 2048 mixed frames read as frame 1536, still in
  // pass 1.
  mixer.SetOutputLatency(512);
  Mix(mixer, 2048);
  ChannelMixer::Position p;
  ASSERT_TRUE(mixer.SamplePosition(1, p));
  EXPECT_EQ(p.frame, 2048u - 512u);
  EXPECT_EQ(p.pass, 1u);
  EXPECT_FALSE(mixer.SamplePosition(2, p));
}

class Counter final : public PcmSource {
 public:
  size_t Pull(int16_t* out, size_t frames) override {
    for (size_t i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = int16_t(next_++);
    return frames;
  }

 private:
  int next_ = 1;
};

TEST(ChannelMixerTest, StreamsArePulledAcrossBlocks) {
  ChannelMixer mixer;
  // The two streams differ only in rate. Both add into the left values collected below, channel 0
  // as pulled and channel 1 at half speed.
  ASSERT_EQ(mixer.StartStream(std::make_shared<Counter>(), 48000, 2, 64), 0);
  ASSERT_EQ(mixer.StartStream(std::make_shared<Counter>(), 24000, 2, 64), 1);
  std::vector<int16_t> all;
  for (int block = 0; block < 3; ++block) {
    const auto out = Mix(mixer, 5);
    for (size_t i = 0; i < 5; ++i) all.push_back(out[2 * i]);
  }
  // At the output rate: 1, 2, 3 ... as pulled. At half the rate, resampled with the last
  // frame of a block leading the next: 0, 0.5, 1, 1.5 ... (rounded to even).
  const std::vector<double> half = {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, 7};
  // Each expected value is the full-rate count i + 1 plus the half-rate value, rounded by lrint to
  // even by default. At i = 1 this is 2 + 0.5, which gives 2.
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], int16_t(lrint(double(i + 1) + half[i]))) << i;
}

// A music channel's frames still in the output's buffer, at the channel's own rate: what its
// play position must not count yet; no more than it has mixed, nothing for a sample channel.
TEST(ChannelMixerTest, StreamFramesTheOutputStillHolds) {
  ChannelMixer mixer;
  // Unheard is capped by this latency and by what the channel has mixed, counted at the channel's
  // own rate.
  mixer.SetOutputLatency(256);
  ASSERT_EQ(mixer.StartStream(std::make_shared<Counter>(), 48000, 2, 64), 0);
  ASSERT_EQ(mixer.StartStream(std::make_shared<Counter>(), 24000, 2, 64), 1);
  Mix(mixer, 100);
  EXPECT_EQ(mixer.Unheard(0), 100u);
  EXPECT_EQ(mixer.Unheard(1), 50u);
  Mix(mixer, 1000);
  EXPECT_EQ(mixer.Unheard(0), 256u);
  EXPECT_EQ(mixer.Unheard(1), 128u);
  ASSERT_EQ(mixer.Prepare({.sampleId = 1, .sample = Mono16(Ramp(480, 0)), .rate = 48000}), 2);
  mixer.StartPrepared();
  Mix(mixer, 100);
  EXPECT_EQ(mixer.Unheard(2), 0u);
  EXPECT_EQ(mixer.Unheard(9), 0u);
}

class Finite final : public PcmSource {
 public:
  size_t Pull(int16_t* out, size_t frames) override {
    // The whole request is zeroed first, then as many of the 12 remaining frames as fit are filled
    // with 7. A short pull therefore returns fewer frames than asked.
    const size_t n = std::min(frames, left_);
    std::fill(out, out + 2 * frames, int16_t(0));
    std::fill(out, out + 2 * n, int16_t(7));
    left_ -= n;
    return n;
  }
  bool Ended() const override { return left_ == 0; }

 private:
  size_t left_ = 12;
};

TEST(ChannelMixerTest, AStreamThatEndsFreesItsChannel) {
  ChannelMixer mixer;
  ASSERT_EQ(mixer.StartStream(std::make_shared<Finite>(), 48000, 2, 64), 0);
  const auto first = Mix(mixer, 10);
  EXPECT_EQ(mixer.State(0), ChannelState::Stream);
  const auto second = Mix(mixer, 10);
  // The second mix plays the last 2 frames, then silence. Once the source reports Ended the
  // channel is Free, and exactly one Ended event is queued.
  EXPECT_EQ(second[2 * 1], 7);
  EXPECT_EQ(second[2 * 2], 0);
  EXPECT_EQ(mixer.State(0), ChannelState::Free);
  const auto events = mixer.TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ChannelEvent::Ended);
}

}  // namespace
}  // namespace tembrovia::audio
