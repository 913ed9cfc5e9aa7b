// The sound outputs: the headless capture (exact frames on the virtual clock, a WAV file that
// sox reads) and SDL's, on its dummy driver and with no usable driver at all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "audio/audio_test_support.h"
#include "audio/mixer/channel_mixer.h"
#include "audio/sample/sample_edit.h"
#include "common/debug_output.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/headless/virtual_clock.h"

namespace tembrovia::audio {
namespace {

// sox's count of the frames in a WAV file (when sox is installed).
void ExpectSoxFrames(const std::filesystem::path& wav, uint64_t frames) {
  if (!testing::ToolAvailable("sox")) return;
  const auto out = wav.parent_path() / "frames.txt";
  ASSERT_TRUE(testing::Run("sox --i -s '" + wav.string() + "' > '" + out.string() + "'"));
  const auto text = testing::ReadFileBytes(out);
  EXPECT_EQ(std::string(text.begin(), text.end()), std::to_string(frames) + "\n");
}

TEST(CaptureAudioDevice, MixesOnTheVirtualClockIntoAWaveFile) {
  testing::TempFolder folder;
  const auto path = folder.Path() / "capture.wav";
  VirtualClock clock(0);
  ChannelMixer mixer;
  auto device = CreateCaptureAudioDevice(clock, path.string());
  ASSERT_TRUE(device->Open([&](int16_t* out, size_t frames, int rate) { return mixer.Mix(out, frames, rate); }));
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
  ExpectSoxFrames(path, 48000);
}

// A capture device on a virtual clock from 0, its mixer, and the frames it asked to mix.
struct CaptureRun {
  explicit CaptureRun(CaptureLimits limits = {}, bool toFile = true) {
    Open(CreateCaptureAudioDevice(clock, toFile ? path.string() : "", std::move(limits)));
  }
  // A device made elsewhere, on this clock.
  explicit CaptureRun(const std::function<std::unique_ptr<AudioDevice>(CaptureRun&)>& make) { Open(make(*this)); }
  void Open(std::unique_ptr<AudioDevice> made) {
    device = std::move(made);
    EXPECT_TRUE(device->Open([this](int16_t* out, size_t n, int rate) {
      frames += n;
      return mixer.Mix(out, n, rate);
    }));
  }
  // Lets the clock reach `us` and mixes what is due.
  void SyncAt(int64_t us) {
    clock.WaitUntilUs(us);
    device->Sync();
  }
  void Play(const std::vector<double>& values, uint32_t passes);

  testing::TempFolder folder;
  std::filesystem::path path = folder.Path() / "capture.wav";
  VirtualClock clock{0};
  ChannelMixer mixer;
  uint64_t frames = 0;
  std::unique_ptr<AudioDevice> device;
};

std::vector<double> RampValues(size_t frames) {
  std::vector<double> ramp(frames);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = double(i) * 20 - 10000;
  return ramp;
}

// Plays 16-bit mono values at 48000 Hz as sample 1.
void CaptureRun::Play(const std::vector<double>& values, uint32_t passes) {
  auto sample = std::make_shared<SampleBuffer>();
  ASSERT_EQ(SampleFromValues(values, 16, 1, 48000, *sample), ERR_NONE);
  ASSERT_GE(mixer.Prepare({.sampleId = 1, .sample = sample, .passes = passes, .rate = 48000}), 0);
  mixer.StartPrepared();
}

// The left channel of `count` frames of a capture from frame `first` on (the data follows the
// 44-byte header), and the frames the header says it holds.
std::vector<int16_t> LeftAt(const std::filesystem::path& path, uint64_t first, size_t count, uint64_t* frames) {
  std::ifstream in(path, std::ios::binary);
  uint8_t header[44] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  *frames = (uint32_t(header[40]) | uint32_t(header[41]) << 8 | uint32_t(header[42]) << 16 |
             uint32_t(header[43]) << 24) / 4;
  std::vector<int16_t> stereo(count * 2);
  in.seekg(std::streamoff(44 + first * 4));
  in.read(reinterpret_cast<char*>(stereo.data()), std::streamsize(stereo.size() * 2));
  std::vector<int16_t> left(count);
  for (size_t i = 0; i < count; ++i) left[i] = stereo[2 * i];
  return left;
}

constexpr int64_t kSecondUs = 1000000;

// Two minutes with nothing playing are not mixed (the file skips them as silence); a sample
// started after them still plays from its first frame, on its exact frame.
TEST(CaptureAudioDevice, TimeWithNothingPlayingIsNotMixed) {
  CaptureRun run;
  run.SyncAt(120 * kSecondUs);
  EXPECT_LE(run.frames, 4800u);
  const std::vector<double> ramp = RampValues(1000);
  run.Play(ramp, 1);
  run.SyncAt(120 * kSecondUs + 100000);
  EXPECT_FALSE(run.mixer.IsSamplePlaying(1));
  run.clock.WaitUntilUs(200 * kSecondUs);
  run.device->Close();
  EXPECT_LE(run.frames, 3 * 4800u);

  const uint64_t start = 120 * 48000;
  uint64_t frames = 0;
  const std::vector<int16_t> left = LeftAt(run.path, start - 100, 1200, &frames);
  EXPECT_EQ(frames, 200u * 48000);
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(left[i], 0) << i;
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(left[100 + i], int16_t(ramp[i])) << i;
  for (size_t i = 1100; i < 1200; ++i) ASSERT_EQ(left[i], 0) << i;
  EXPECT_EQ(LeftAt(run.path, frames - 1, 1, &frames)[0], 0);
  ExpectSoxFrames(run.path, 9600000);
}

// A long stretch with a sample playing is mixed only up to the limit of one Sync: the sound
// then stands still (the file keeps to the clock with silence) and goes on from where it
// stopped at the next Sync. A quit request lets the stretch pass unmixed in the same way.
TEST(CaptureAudioDevice, ALongStretchWithSoundIsMixedUpToTheLimitOfOneSync) {
  const std::vector<double> ramp = RampValues(700);
  for (const bool quitting : {false, true}) {
    SCOPED_TRACE(quitting ? "quit requested" : "mix limit");
    CaptureLimits limits;
    limits.maxSyncFrames = 48000;
    limits.interrupted = [quitting] { return quitting; };
    CaptureRun run(limits);
    run.Play(ramp, 0);
    run.SyncAt(10 * kSecondUs);
    const uint64_t mixed = quitting ? 0 : 48000;
    EXPECT_EQ(run.frames, mixed);
    // The end of the run mixes its last stretch whatever asked it to end.
    run.clock.WaitUntilUs(10 * kSecondUs + 100000);
    run.device->Close();
    EXPECT_EQ(run.frames, mixed + 4800);

    uint64_t frames = 0;
    const std::vector<int16_t> before = LeftAt(run.path, 0, 48000, &frames);
    EXPECT_EQ(frames, 480000u + 4800);
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(before[i], quitting ? 0 : int16_t(ramp[i % 700])) << i;
    EXPECT_EQ(LeftAt(run.path, 479999, 1, &frames)[0], 0);
    const std::vector<int16_t> after = LeftAt(run.path, 480000, 4800, &frames);
    for (size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i], int16_t(ramp[(mixed + i) % 700])) << i;
  }
}

// The frames due come from the clock exactly, also where time * rate passes 64 bits (some
// twelve years in): a sample playing across that point is mixed for its 100 ms, no more.
TEST(CaptureAudioDevice, FramesAreCountedExactlyAfterYearsOfVirtualTime) {
  testing::TempFolder folder;
  const auto debug = folder.Path() / "debug.txt";
  ASSERT_EQ(OpenDebugDevice("::file" + debug.string()), ERR_NONE);
  CaptureRun run({}, false);
  const auto framesIn = [](int64_t us) { return uint64_t((unsigned __int128)us * 48000 / 1000000); };
  const int64_t wrap = int64_t(((unsigned __int128)1 << 64) / 48000);
  run.SyncAt(wrap - 50000);
  const uint64_t before = run.frames;
  run.Play(RampValues(700), 0);
  run.SyncAt(wrap + 50000);
  EXPECT_EQ(run.frames - before, framesIn(wrap + 50000) - framesIn(wrap - 50000));
  EXPECT_TRUE(run.mixer.IsSamplePlaying(1));
  run.device->Close();
  CloseDebugDevice();
  // Without a capture file there is no size limit to speak of.
  EXPECT_TRUE(testing::ReadFileBytes(debug).empty());
}

// The capture stops at its size limit, saying so once on the debug channel; the mix goes on.
// The file is a whole WAV file that sox reads. The limit comes from TEMBROVIA_AUDIO_CAPTURE_LIMIT.
TEST(CaptureAudioDevice, TheCaptureStopsAtItsSizeLimit) {
  testing::TempFolder folder;
  const auto debug = folder.Path() / "debug.txt";
  ASSERT_EQ(OpenDebugDevice("::file" + debug.string()), ERR_NONE);
  CaptureRun run([](CaptureRun& run) {
    setenv("TEMBROVIA_HEADLESS", "1", 1);
    setenv("TEMBROVIA_AUDIO_CAPTURE", run.path.string().c_str(), 1);
    setenv("TEMBROVIA_AUDIO_CAPTURE_LIMIT", "4047", 1);  // the header and 1000 frames, and 3 bytes
    SetPlatformClock(&run.clock);
    auto device = CreatePlatformAudioDevice();
    SetPlatformClock(nullptr);
    unsetenv("TEMBROVIA_AUDIO_CAPTURE_LIMIT");
    unsetenv("TEMBROVIA_AUDIO_CAPTURE");
    unsetenv("TEMBROVIA_HEADLESS");
    return device;
  });
  const std::vector<double> ramp = RampValues(700);
  run.Play(ramp, 0);
  run.SyncAt(kSecondUs);
  run.clock.WaitUntilUs(3 * kSecondUs);
  run.device->Close();
  CloseDebugDevice();
  EXPECT_EQ(run.frames, 3u * 48000);
  const auto said = testing::ReadFileBytes(debug);
  EXPECT_EQ(std::string(said.begin(), said.end()),
            "The sound capture has reached its size limit of 4044 bytes and stops here.\n");
  EXPECT_EQ(std::filesystem::file_size(run.path), 4044u);
  testing::PcmFile wav;
  ASSERT_TRUE(testing::ReadPcm16Wav(run.path, wav));
  ASSERT_EQ(wav.samples.size(), 2000u);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(wav.samples[2 * i], int16_t(ramp[i % 700])) << i;
  ExpectSoxFrames(run.path, 1000);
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
    return false;
  }));
  EXPECT_LE(device->BufferFrames(), 4096u);
  for (int i = 0; i < 200 && frames == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  device->Close();
  EXPECT_GT(frames.load(), 0u);
  EXPECT_EQ(rate.load(), device->Rate());

  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto none = CreateSdlAudioDevice();
  EXPECT_FALSE(none->Open([](int16_t*, size_t, int) { return false; }));
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace tembrovia::audio
