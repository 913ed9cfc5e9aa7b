// The sound outputs: the headless capture (exact frames on the virtual clock, a WAV file that
// sox reads) and SDL's, on its dummy driver and with no usable driver at all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/audio_test_support.h"
#include "audio/mixer/channel_mixer.h"
#include "audio/sample/sample_edit.h"
#include "platform/audio_device.h"
#include "platform/headless/virtual_clock.h"

namespace tembrovia::audio {
namespace {

TEST(CaptureAudioDevice, MixesOnTheVirtualClockIntoAWaveFile) {
  testing::TempFolder folder;
  const auto path = folder.Path() / "capture.wav";
  VirtualClock clock(0);
  ChannelMixer mixer;
  auto device = CreateCaptureAudioDevice(clock, path.string());
  ASSERT_TRUE(device->Open([&](int16_t* out, size_t frames, int rate) { mixer.Mix(out, frames, rate); }));
  EXPECT_EQ(device->Rate(), 48000);

  // 100 ms of silence, then a 1000-frame ramp played twice.
  clock.WaitUntilUs(100000);
  device->Sync();
  auto sample = std::make_shared<SampleBuffer>();
  std::vector<double> ramp(1000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = double(i) * 30 - 15000;
  ASSERT_EQ(SampleFromValues(ramp, 16, 1, 48000, *sample), ERR_NONE);
  ASSERT_GE(mixer.Prepare({.sampleId = 1, .sample = sample, .passes = 2, .rate = 48000}), 0);
  mixer.StartPrepared();
  clock.WaitUntilUs(1000000);
  device->Close();

  testing::PcmFile wav;
  ASSERT_TRUE(testing::ReadPcm16Wav(path, wav));
  EXPECT_EQ(wav.rate, 48000);
  EXPECT_EQ(wav.channels, 2);
  ASSERT_EQ(wav.samples.size(), 48000u * 2);
  for (size_t i = 0; i < 4800; ++i) ASSERT_EQ(wav.samples[2 * i], 0) << i;
  for (size_t i = 0; i < 2000; ++i) {
    ASSERT_EQ(wav.samples[2 * (4800 + i)], int16_t(ramp[i % 1000])) << i;
    ASSERT_EQ(wav.samples[2 * (4800 + i) + 1], int16_t(ramp[i % 1000])) << i;
  }
  EXPECT_EQ(wav.samples[2 * 6800], 0);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
  if (testing::ToolAvailable("sox")) {
    const auto out = folder.Path() / "frames.txt";
    ASSERT_TRUE(testing::Run("sox --i -s '" + path.string() + "' > '" + out.string() + "'"));
    const auto text = testing::ReadFileBytes(out);
    EXPECT_EQ(std::string(text.begin(), text.end()), "48000\n");
  }
}

TEST(SdlAudioDevice, DummyDriverAsksForFramesAndNoDriverMeansNoSound) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto device = CreateSdlAudioDevice();
  std::atomic<size_t> frames{0};
  std::atomic<int> rate{0};
  ASSERT_TRUE(device->Open([&](int16_t* out, size_t n, int r) {
    std::fill(out, out + 2 * n, int16_t(0));
    frames += n;
    rate = r;
  }));
  EXPECT_LE(device->BufferFrames(), 4096u);
  for (int i = 0; i < 200 && frames == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  device->Close();
  EXPECT_GT(frames.load(), 0u);
  EXPECT_EQ(rate.load(), device->Rate());

  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto none = CreateSdlAudioDevice();
  EXPECT_FALSE(none->Open([](int16_t*, size_t, int) {}));
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace tembrovia::audio
