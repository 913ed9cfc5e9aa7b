// The sample commands of the "sound" library, run headless: the output mixes on the virtual
// clock into a capture file that the tests read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "audio/audio_test_support.h"
#include "platform/clock.h"
#include "support/command_fixture.h"

namespace tembrovia {
namespace {

namespace fs = std::filesystem;
using audio::testing::PcmFile;
using audio::testing::TempFolder;

// Headless before anything picks the clock or the output.
const bool kHeadless = (setenv("TEMBROVIA_HEADLESS", "1", 1), true);

class SoundCommandsTest : public ::testing::Test {
 protected:
  SoundCommandsTest() {
    EXPECT_TRUE(kHeadless);
    setenv("TEMBROVIA_AUDIO_CAPTURE", capture_.c_str(), 1);
    fx_ = std::make_unique<CommandFixture>();
  }
  ~SoundCommandsTest() override { unsetenv("TEMBROVIA_AUDIO_CAPTURE"); }
  // Ends the run: the output closes and the capture file is written.
  PcmFile Finish() {
    fx_.reset();
    PcmFile wav;
    EXPECT_TRUE(audio::testing::ReadPcm16Wav(capture_, wav));
    return wav;
  }
  CommandFixture& fx() { return *fx_; }

  TempFolder folder_;
  std::string capture_ = (folder_.Path() / "capture.wav").string();
  std::unique_ptr<CommandFixture> fx_;
};

TEST_F(SoundCommandsTest, PcmValuesMakeASample) {
  ASSERT_EQ(fx().Call("CreateSample", {1, Arg::List({0, 127, -128}), 8000}).error, ERR_NONE);
  const auto data = fx().Call("GetSampleData", {1});
  ASSERT_EQ(data.error, ERR_NONE);
  EXPECT_EQ(data.number(1), 3);
  EXPECT_EQ(data.value(0).Item(0)->number, 0);
  EXPECT_EQ(data.value(0).Item(1)->number, 127);
  EXPECT_EQ(data.value(0).Item(2)->number, -128);
  EXPECT_EQ(fx().Call("CreateSample", {2, Arg::List({128}), 8000}).error, ERR_SMPRANGE);
  EXPECT_EQ(fx().Call("CreateSample", {2, Arg::List({1}), 255}).error, ERR_LOWFREQ);
  EXPECT_EQ(fx().Call("CreateSample", {2, Arg::List({1}), 8000, 9}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx().Call("CreateSample", {2, Arg::List({1, 2, 3}), 8000, 2}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx().Call("GetSampleData", {5}).error, ERR_FINDSAMPLE);
  EXPECT_EQ(fx().Call("IsSound", {}).number(0), 1);
}

TEST_F(SoundCommandsTest, PlaybackLandsExactlyInTheCapture) {
  std::vector<Arg> values;
  for (int i = 0; i < 480; ++i) values.push_back(i * 64 - 15000);
  ASSERT_EQ(fx().Call("CreateSample", {1, Arg::List(values), 48000, 1}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("PlaySample", {1, Arg::Table({{"times", 2}})}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("IsSamplePlaying", {1}).number(0), 1);
  const int64_t before = PlatformClock().PeekUs();
  ASSERT_EQ(fx().Call("WaitSampleEnd", {1}).error, ERR_NONE);
  EXPECT_NEAR(double(PlatformClock().PeekUs() - before), 20000, 10000);  // two passes of 10 ms
  EXPECT_EQ(fx().Call("IsSamplePlaying", {1}).number(0), 0);
  const PcmFile wav = Finish();
  ASSERT_GE(wav.samples.size(), 960u * 2);
  for (size_t i = 0; i < 960; ++i) {
    ASSERT_EQ(wav.samples[2 * i], int16_t((i % 480) * 64 - 15000)) << i;
    ASSERT_EQ(wav.samples[2 * i + 1], wav.samples[2 * i]) << i;
  }
  for (size_t i = 960; i < wav.samples.size() / 2; ++i) ASSERT_EQ(wav.samples[2 * i], 0) << i;
}

TEST_F(SoundCommandsTest, TimedPlayPanningAndChannels) {
  std::vector<Arg> values(8000, Arg(100));
  ASSERT_EQ(fx().Call("CreateSample", {1, Arg::List(values), 8000, 1}).error, ERR_NONE);  // 1000 ms
  ASSERT_EQ(fx().Call("SetPanning", {1, -90000}).error, ERR_NONE);  // #LEFT
  const int64_t before = PlatformClock().PeekUs();
  ASSERT_EQ(fx().Call("PlaySample", {1, Arg::Table({{"time", 2500}})}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("WaitSampleEnd", {1}).error, ERR_NONE);
  EXPECT_NEAR(double(PlatformClock().PeekUs() - before), 2500000, 10000);
  EXPECT_EQ(fx().Call("PlaySample", {1, Arg::Table({{"time", 0}})}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx().Call("PlaySample", {1, Arg::Table({{"time", -5}})}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx().Call("PlaySample", {1, Arg::Table({{"pitch", 100}})}).error, ERR_LOWFREQ);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(fx().Call("PlaySample", {1, 0}).error, ERR_NONE) << i;
  EXPECT_EQ(fx().Call("PlaySample", {1, 0}).error, ERR_NOCHANNEL);
  EXPECT_EQ(fx().Call("PlaySample", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}).error, ERR_WRONGUSAGE);
  ASSERT_EQ(fx().Call("StopSample", {1}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("IsSamplePlaying", {1}).number(0), 0);
  EXPECT_EQ(fx().Call("SetVolume", {1, -1}).error, ERR_LOWFREQ);
  EXPECT_EQ(fx().Call("SetPitch", {1, 200}).error, ERR_LOWFREQ);
  const PcmFile wav = Finish();
  // Panned left: the right side stays silent; the left carries the values unchanged.
  size_t loud = 0;
  for (size_t i = 0; i < wav.samples.size() / 2; ++i) {
    ASSERT_EQ(wav.samples[2 * i + 1], 0) << i;
    loud += wav.samples[2 * i] == 100;
  }
  EXPECT_NEAR(double(loud), 2.5 * 48000, 48);
}

TEST_F(SoundCommandsTest, FilesInAndOut) {
  if (!audio::testing::ToolAvailable("sox")) GTEST_SKIP() << "sox is not installed";
  const std::string wav = (folder_.Path() / "in.wav").string();
  ASSERT_TRUE(audio::testing::Run("sox -n -r 22050 -b 16 -c 2 '" + wav + "' synth 0.1 sine 300 sine 500"));
  ASSERT_EQ(fx().Call("LoadSample", {1, wav}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("GetSampleData", {1}).number(1), 2205);
  EXPECT_EQ(fx().Call("IsSample", {wav}).number(0), 1);
  const auto missing = fx().Call("LoadSample", {2, (folder_.Path() / "none.wav").string()});
  EXPECT_EQ(missing.error, ERR_READFILE);
  EXPECT_EQ(fx().Call("IsSample", {(folder_.Path() / "none.wav").string()}).number(0), 0);

  const std::string ogg = (folder_.Path() / "in.ogg").string();
  if (audio::testing::ToolAvailable("ffmpeg") &&
      audio::testing::Run("ffmpeg -v quiet -y -i '" + wav + "' -c:a libvorbis '" + ogg + "'")) {
    ASSERT_EQ(fx().Call("LoadSample", {3, ogg}).error, ERR_NONE);
    EXPECT_NEAR(fx().Call("GetSampleData", {3}).number(1), 2205, 600);
  }

  ASSERT_EQ(fx().Call("CreateSample", {4, Arg::List({1, 2, 3}), 8000}).error, ERR_NONE);
  const std::string out = (folder_.Path() / "out.wav").string();
  ASSERT_EQ(fx().Call("SaveSample", {4, out}).error, ERR_NONE);
  const auto bytes = audio::testing::ReadFileBytes(out);
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(bytes[4], 40);
  EXPECT_EQ(bytes[40], 3);
  EXPECT_EQ(fx().Call("SaveSample", {4, out, 5}).error, ERR_UNKNOWNSMPOUT);
  const std::string back = (folder_.Path() / "back.raw").string();
  ASSERT_TRUE(audio::testing::Run("sox '" + out + "' -t raw -e signed -b 8 '" + back + "'"));
  EXPECT_EQ(audio::testing::ReadFileBytes(back), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SoundCommandsTest, EditsMixesAndCopies) {
  ASSERT_EQ(fx().Call("CreateSample", {1, Arg::List({10, 20, 30}), 8000}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("CreateSample", {2, Arg::List({1, 2}), 8000}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("InsertSample", {2, 1, 1}).error, ERR_NONE);
  auto data = fx().Call("GetSampleData", {1});
  EXPECT_EQ(data.number(1), 5);
  EXPECT_EQ(data.value(0).Item(1)->number, 1);
  EXPECT_EQ(fx().Call("InsertSample", {1, 1, 0}).error, ERR_WRONGUSAGE);
  // Mixing a sample with itself into its own number.
  ASSERT_EQ(fx().Call("MixSample", {2, 2, 8000, 0, 2, Arg::Table({}), 2, Arg::Table({})}).error, ERR_NONE);
  data = fx().Call("GetSampleData", {2});
  EXPECT_EQ(data.value(0).Item(0)->number, 2);
  EXPECT_EQ(data.value(0).Item(1)->number, 4);
  EXPECT_EQ(fx().Call("MixSample", {3, 2, 8000, 0, 2, Arg::Table({}), 2}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx().Call("MixSample", {3, 2, 8000, 0, 2, Arg::Table({{"offset", -1}})}).error, ERR_SMPRANGE);
  EXPECT_EQ(fx().Call("CopySample", {1, 1}).error, ERR_WRONGUSAGE);
  ASSERT_EQ(fx().Call("CopySample", {1, 7}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("GetSampleData", {7}).number(1), 5);
  ASSERT_EQ(fx().Call("PlaySample", {7, 0}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("InsertSample", {1, 7, 0}).error, ERR_MODIFYPSMP);
  ASSERT_EQ(fx().Call("FreeSample", {7}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("IsSamplePlaying", {7}).error, ERR_FINDSAMPLE);
  const auto handle = fx().Call("CreateSample", {kNil, Arg::List({5}), 8000});
  ASSERT_EQ(handle.error, ERR_NONE);
  EXPECT_EQ(fx().Call("GetSampleData", {handle.value(0)}).number(1), 1);
}

}  // namespace
}  // namespace tembrovia
