// The sample commands of the "sound" library, run headless: the output mixes on the virtual
// clock into a capture file that the tests read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "audio/audio_test_support.h"
#include "audio/module/module_state.h"
#include "lib/core/arguments.h"
#include "lib/core/object_id.h"
#include "lib/core/object_record.h"
#include "lib/display/attribute_constants.h"
#include "lib/sound/sound_attributes.h"
#include "lib/core/quit_check.h"
#include "platform/clock.h"
#include "support/command_fixture.h"

namespace tembrovia {
namespace {

namespace fs = std::filesystem;
using audio::testing::PcmFile;
using audio::testing::TempFolder;

// Lets `us` of virtual time pass: a wait ends early when the sound output posts an event.
void Advance(int64_t us) {
  // The deadline is fixed once from the current virtual time. When WaitUntilUs returns false
  // because an event woke it early, the loop waits again toward the same deadline, so events
  // change neither the total nor the end point.
  Clock& clock = PlatformClock();
  for (const int64_t until = clock.PeekUs() + us; !clock.WaitUntilUs(until);) {
  }
}

// Headless before anything picks the clock or the output.
const bool kHeadless = (setenv("TEMBROVIA_HEADLESS", "1", 1), true);

// The first frame with a non-zero value.
size_t FirstSound(const std::vector<int16_t>& samples) {
  // Skips leading zero samples in interleaved stereo data and halves the index to get a frame. An
  // all-silent buffer gives size / 2.
  size_t i = 0;
  while (i < samples.size() && samples[i] == 0) ++i;
  return i / 2;
}

// Each test gets a temporary folder, a capture path inside it and a fresh CommandFixture. Members
// are built in declaration order, so folder_ must stay above capture_, whose initializer reads its
// path.
class SoundCommandsTest : public ::testing::Test {
 protected:
  SoundCommandsTest() {
    EXPECT_TRUE(kHeadless);
    // The capture variable is set before the fixture is built, so the output it opens sees the
    // path.
    setenv("TEMBROVIA_AUDIO_CAPTURE", capture_.c_str(), 1);
    fx_ = std::make_unique<CommandFixture>();
  }
  // The body runs before the members are destroyed, so the variable is already unset when fx_
  // goes, if Finish did not reset it earlier.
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

// CreateSample with a list of PCM values: the values read back unchanged, 128 is out of range, and
// a rate of 255 gives ERR_LOWFREQ. A type argument of 9, or of 2 with three values, is refused.
TEST_F(SoundCommandsTest, PcmValuesMakeASample) {
  ASSERT_EQ(fx().Call("CreateSample", {1, Arg::List({0, 127, -128}), 8000}).error, ERR_NONE);
  const auto data = fx().Call("GetSampleData", {1});
  ASSERT_EQ(data.error, ERR_NONE);
  // GetSampleData returns the values as a list in slot 0 and the frame count in slot 1.
  EXPECT_EQ(data.number(1), 3);
  EXPECT_EQ(data.value(0).Item(0)->number, 0);
  EXPECT_EQ(data.value(0).Item(1)->number, 127);
  EXPECT_EQ(data.value(0).Item(2)->number, -128);
  EXPECT_EQ(fx().Call("CreateSample", {2, Arg::List({128}), 8000}).error, ERR_SMPRANGE);
  EXPECT_EQ(fx().Call("CreateSample", {2, Arg::List({1}), 255}).error, ERR_LOWFREQ);
  EXPECT_EQ(fx().Call("CreateSample", {2, Arg::List({1}), 8000, 9}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx().Call("CreateSample", {2, Arg::List({1, 2, 3}), 8000, 2}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx().Call("GetSampleData", {5}).error, ERR_FINDSAMPLE);
  // The headless output counts as sound being available.
  EXPECT_EQ(fx().Call("IsSound", {}).number(0), 1);
}

// 480 values at 48000 Hz last 10 ms. Played twice, they give 960 frames, followed by silence.
TEST_F(SoundCommandsTest, PlaybackLandsExactlyInTheCapture) {
  std::vector<Arg> values;
  // With type 1 the values may leave the 8-bit range: the ramp runs from -15000 to 479 * 64 -
  // 15000 = 15656.
  for (int i = 0; i < 480; ++i) values.push_back(i * 64 - 15000);
  ASSERT_EQ(fx().Call("CreateSample", {1, Arg::List(values), 48000, 1}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("PlaySample", {1, Arg::Table({{"times", 2}})}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("IsSamplePlaying", {1}).number(0), 1);
  const int64_t before = PlatformClock().PeekUs();
  ASSERT_EQ(fx().Call("WaitSampleEnd", {1}).error, ERR_NONE);
  EXPECT_NEAR(double(PlatformClock().PeekUs() - before), 20000, 10000);  // two passes of 10 ms
  EXPECT_EQ(fx().Call("IsSamplePlaying", {1}).number(0), 0);
  const PcmFile wav = Finish();
  // At least the 960 played frames, two samples each.
  ASSERT_GE(wav.samples.size(), 960u * 2);
  // The capture is 16-bit stereo. A mono sample appears unchanged on both sides, so samples 2i and
  // 2i + 1 both hold frame i.
  for (size_t i = 0; i < 960; ++i) {
    ASSERT_EQ(wav.samples[2 * i], int16_t((i % 480) * 64 - 15000)) << i;
    ASSERT_EQ(wav.samples[2 * i + 1], wav.samples[2 * i]) << i;
  }
  // Everything after the second pass is silent.
  for (size_t i = 960; i < wav.samples.size() / 2; ++i) ASSERT_EQ(wav.samples[2 * i], 0) << i;
}

// An interval handler that does nothing. It exists only so that something could still run while
// the wait goes on.
int Tick(VMState*) { return 0; }

// An endless play never ends by itself: a quit request ends the wait on it, with the sample
// still playing. (The interval could call a handler that stops it, so the wait goes on.)
TEST_F(SoundCommandsTest, AQuitRequestEndsTheSoundWaits) {
  ASSERT_EQ(fx().Call("CreateSample", {1, Arg::List({1, 2, 3, 4}), 8000}).error, ERR_NONE);
  // A times argument of 0 plays endlessly.
  ASSERT_EQ(fx().Call("PlaySample", {1, 0}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("SetInterval", {1, Arg::Function(Tick), 1000}).error, ERR_NONE);
  // Static, so the captureless lambda below can count without capturing anything. It is reset by
  // assignment because the static keeps its value from any earlier run.
  static int looks = 0;
  looks = 0;
  // The request comes while the wait runs, after a few looks.
  SetQuitRequestCheck([] { return ++looks > 5; });
  const int64_t before = PlatformClock().PeekUs();
  EXPECT_EQ(fx().Call("WaitSampleEnd", {1}).error, ERR_NONE);
  // The check is cleared so that later tests see no quit request.
  SetQuitRequestCheck(nullptr);
  EXPECT_GT(looks, 5);
  // The wait ended well within one second of virtual time, although the interval was still
  // installed.
  EXPECT_LT(PlatformClock().PeekUs() - before, 1000000);
  EXPECT_EQ(fx().Call("IsSamplePlaying", {1}).number(0), 1);
}

// A sound wait that the sound itself never ends (an endless loop, a place the module never
// gets to), with nothing else left that could run a handler: the run ends at once, as a
// WaitEvent with nothing left to happen does.
TEST_F(SoundCommandsTest, AnEndlessSoundWaitWithNothingLeftEndsTheRun) {
  ASSERT_EQ(fx().Call("CreateSample", {1, Arg::List({1, 2, 3, 4}), 8000}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("PlaySample", {1, 0}).error, ERR_NONE);
  // With no interval, nothing could stop the endless play. WaitSampleEnd therefore returns
  // ERR_NONE almost at once and sets the stop flag.
  const int64_t before = PlatformClock().PeekUs();
  EXPECT_EQ(fx().Call("WaitSampleEnd", {1}).error, ERR_NONE);
  EXPECT_TRUE(GetStopFlag(fx().state()));
  EXPECT_LT(PlatformClock().PeekUs() - before, 100000);
}

// Places a Protracker module never reaches: row 64 of a pattern, and song positions of 2^31 and
// 1e300, both past the int32 range. Each case gets its own CommandFixture, because the stop flag
// ends that run.
TEST_F(SoundCommandsTest, AModulePlaceItNeverGetsToEndsTheRun) {
  const std::string path = "/usr/share/games/tecnoballz/musics/high-score.mod";
  if (!fs::exists(path)) GTEST_SKIP() << "tecnoballz-data is not installed";
  const struct {
    const char* command;
    double place;
  } cases[] = {{"WaitPatternPosition", 64}, {"WaitSongPosition", 2147483648.0}, {"WaitSongPosition", 1e300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    CommandFixture run;
    ASSERT_EQ(run.Call("LoadModule", {1, path}).error, ERR_NONE);
    ASSERT_EQ(run.Call("PlayModule", {1}).error, ERR_NONE);
    const int64_t before = PlatformClock().PeekUs();
    EXPECT_EQ(run.Call(c.command, {c.place}).error, ERR_NONE);
    EXPECT_TRUE(GetStopFlag(run.state()));
    EXPECT_LT(PlatformClock().PeekUs() - before, 100000);
  }
}

// 8000 values at 8000 Hz last one second. A time of 2500 ms repeats them until 2.5 s have passed.
TEST_F(SoundCommandsTest, TimedPlayPanningAndChannels) {
  std::vector<Arg> values(8000, Arg(100));
  ASSERT_EQ(fx().Call("CreateSample", {1, Arg::List(values), 8000, 1}).error, ERR_NONE);  // 1000 ms
  ASSERT_EQ(fx().Call("SetPanning", {1, -90000}).error, ERR_NONE);  // #LEFT
  const int64_t before = PlatformClock().PeekUs();
  ASSERT_EQ(fx().Call("PlaySample", {1, Arg::Table({{"time", 2500}})}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("WaitSampleEnd", {1}).error, ERR_NONE);
  EXPECT_NEAR(double(PlatformClock().PeekUs() - before), 2500000, 10000);
  // A time of zero or below is refused, and a pitch of 100 gives ERR_LOWFREQ.
  EXPECT_EQ(fx().Call("PlaySample", {1, Arg::Table({{"time", 0}})}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx().Call("PlaySample", {1, Arg::Table({{"time", -5}})}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx().Call("PlaySample", {1, Arg::Table({{"pitch", 100}})}).error, ERR_LOWFREQ);
  // With eight endless plays running, a ninth gets ERR_NOCHANNEL.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(fx().Call("PlaySample", {1, 0}).error, ERR_NONE) << i;
  EXPECT_EQ(fx().Call("PlaySample", {1, 0}).error, ERR_NOCHANNEL);
  EXPECT_EQ(fx().Call("PlaySample", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}).error, ERR_WRONGUSAGE);
  // One StopSample call ends all eight plays, since IsSamplePlaying then reports 0.
  ASSERT_EQ(fx().Call("StopSample", {1}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("IsSamplePlaying", {1}).number(0), 0);
  // SetVolume with -1 and SetPitch with 200 both give ERR_LOWFREQ.
  EXPECT_EQ(fx().Call("SetVolume", {1, -1}).error, ERR_LOWFREQ);
  EXPECT_EQ(fx().Call("SetPitch", {1, 200}).error, ERR_LOWFREQ);
  const PcmFile wav = Finish();
  // Panned left: the right side stays silent; the left carries the values unchanged.
  size_t loud = 0;
  for (size_t i = 0; i < wav.samples.size() / 2; ++i) {
    ASSERT_EQ(wav.samples[2 * i + 1], 0) << i;
    loud += wav.samples[2 * i] == 100;
  }
  // 2.5 s at the 48000 Hz output are 120000 frames; the tolerance of 48 frames is one millisecond.
  EXPECT_NEAR(double(loud), 2.5 * 48000, 48);
}

// sox makes a 0.1 s stereo tone at 22050 Hz, which is 2205 frames.
TEST_F(SoundCommandsTest, FilesInAndOut) {
  if (!audio::testing::ToolAvailable("sox")) GTEST_SKIP() << "sox is not installed";
  const std::string wav = (folder_.Path() / "in.wav").string();
  ASSERT_TRUE(audio::testing::Run("sox -n -r 22050 -b 16 -c 2 '" + wav + "' synth 0.1 sine 300 sine 500 gain -3"));
  ASSERT_EQ(fx().Call("LoadSample", {1, wav}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("GetSampleData", {1}).number(1), 2205);
  EXPECT_EQ(fx().Call("IsSample", {wav}).number(0), 1);
  const auto missing = fx().Call("LoadSample", {2, (folder_.Path() / "none.wav").string()});
  // A missing file gives ERR_READFILE, and IsSample reports 0 for it.
  EXPECT_EQ(missing.error, ERR_READFILE);
  EXPECT_EQ(fx().Call("IsSample", {(folder_.Path() / "none.wav").string()}).number(0), 0);

  const std::string ogg = (folder_.Path() / "in.ogg").string();
  // The Ogg part runs only when ffmpeg is present and the encode succeeds. The decoded length is
  // allowed 600 frames of slack.
  if (audio::testing::ToolAvailable("ffmpeg") &&
      audio::testing::Run("ffmpeg -v quiet -y -i '" + wav + "' -c:a libvorbis '" + ogg + "'")) {
    ASSERT_EQ(fx().Call("LoadSample", {3, ogg}).error, ERR_NONE);
    EXPECT_NEAR(fx().Call("GetSampleData", {3}).number(1), 2205, 600);
  }

  ASSERT_EQ(fx().Call("CreateSample", {4, Arg::List({1, 2, 3}), 8000}).error, ERR_NONE);
  const std::string out = (folder_.Path() / "out.wav").string();
  // SaveSample writes the same 48-byte WAVE that EncodeWave produces for three 8-bit bytes: the
  // data is padded, the RIFF size is 40 and the data size is 3. An output format of 5 gives
  // ERR_UNKNOWNSMPOUT.
  ASSERT_EQ(fx().Call("SaveSample", {4, out}).error, ERR_NONE);
  const auto bytes = audio::testing::ReadFileBytes(out);
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(bytes[4], 40);
  EXPECT_EQ(bytes[40], 3);
  EXPECT_EQ(fx().Call("SaveSample", {4, out, 5}).error, ERR_UNKNOWNSMPOUT);
  const std::string back = (folder_.Path() / "back.raw").string();
  // sox decodes the saved file to raw signed 8-bit data, which must give back 1, 2, 3.
  ASSERT_TRUE(audio::testing::Run("sox '" + out + "' -t raw -e signed -b 8 '" + back + "'"));
  EXPECT_EQ(audio::testing::ReadFileBytes(back), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SoundCommandsTest, EditsMixesAndCopies) {
  ASSERT_EQ(fx().Call("CreateSample", {1, Arg::List({10, 20, 30}), 8000}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("CreateSample", {2, Arg::List({1, 2}), 8000}).error, ERR_NONE);
  // Inserting sample 2 into sample 1 at index 1 gives 10, 1, 2, 20, 30. Inserting a sample into
  // itself is refused.
  ASSERT_EQ(fx().Call("InsertSample", {2, 1, 1}).error, ERR_NONE);
  auto data = fx().Call("GetSampleData", {1});
  EXPECT_EQ(data.number(1), 5);
  EXPECT_EQ(data.value(0).Item(1)->number, 1);
  EXPECT_EQ(fx().Call("InsertSample", {1, 1, 0}).error, ERR_WRONGUSAGE);
  // Mixing a sample with itself into its own number.
  ASSERT_EQ(fx().Call("MixSample", {2, 2, 8000, 0, 2, Arg::Table({}), 2, Arg::Table({})}).error, ERR_NONE);
  // Both inputs are sample 2 with empty option tables, so the result is their sum: 1 + 1 = 2 and 2
  // + 2 = 4.
  data = fx().Call("GetSampleData", {2});
  EXPECT_EQ(data.value(0).Item(0)->number, 2);
  EXPECT_EQ(data.value(0).Item(1)->number, 4);
  // Leaving out the second source's option table is refused, and a negative offset gives
  // ERR_SMPRANGE.
  EXPECT_EQ(fx().Call("MixSample", {3, 2, 8000, 0, 2, Arg::Table({}), 2}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx().Call("MixSample", {3, 2, 8000, 0, 2, Arg::Table({{"offset", -1}})}).error, ERR_SMPRANGE);
  EXPECT_EQ(fx().Call("CopySample", {1, 1}).error, ERR_WRONGUSAGE);
  // The copy keeps all five frames. While it plays it cannot be inserted into, but it can still be
  // freed, after which its number is unknown.
  ASSERT_EQ(fx().Call("CopySample", {1, 7}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("GetSampleData", {7}).number(1), 5);
  ASSERT_EQ(fx().Call("PlaySample", {7, 0}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("InsertSample", {1, 7, 0}).error, ERR_MODIFYPSMP);
  ASSERT_EQ(fx().Call("FreeSample", {7}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("IsSamplePlaying", {7}).error, ERR_FINDSAMPLE);
  // kNil as the number makes CreateSample return a handle in slot 0, which other commands accept
  // in place of a number.
  const auto handle = fx().Call("CreateSample", {kNil, Arg::List({5}), 8000});
  ASSERT_EQ(handle.error, ERR_NONE);
  EXPECT_EQ(fx().Call("GetSampleData", {handle.value(0)}).number(1), 1);
}

// Plays a module through the commands, then renders the same file with a separate ModuleState. The
// capture must match that rendering sample for sample once both are aligned on their first
// non-zero frame.
TEST_F(SoundCommandsTest, ModulesPlayAsTheReplayerRendersThem) {
  const std::string path = "/usr/share/games/tecnoballz/musics/high-score.mod";
  if (!fs::exists(path)) GTEST_SKIP() << "tecnoballz-data is not installed";
  const auto is = fx().Call("IsModule", {path});
  EXPECT_EQ(is.number(0), 1);
  EXPECT_EQ(is.string(1), "Protracker");
  // -1 means no module is playing.
  EXPECT_EQ(fx().Call("GetSongPosition", {}).number(0), -1);
  ASSERT_EQ(fx().Call("LoadModule", {1, path}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("PlayModule", {1}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("WaitPatternPosition", {8}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("GetPatternPosition", {}).number(0), 8);
  EXPECT_EQ(fx().Call("GetSongPosition", {}).number(0), 0);
  // SeekMusic cannot seek a module, and subsong 99 is refused. After StopModule the position is
  // back to -1, and even subsong 0 is refused.
  EXPECT_EQ(fx().Call("SeekMusic", {1, 10}).error, ERR_SEEKFORMAT);
  EXPECT_EQ(fx().Call("PlaySubsong", {99}).error, ERR_WRONGUSAGE);
  ASSERT_EQ(fx().Call("StopModule", {}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("GetSongPosition", {}).number(0), -1);
  EXPECT_EQ(fx().Call("PlaySubsong", {0}).error, ERR_WRONGUSAGE);
  const PcmFile wav = Finish();

  audio::ModuleState module;
  ASSERT_EQ(module.Build(audio::testing::ReadFileBytes(path)), ERR_NONE);
  // The reference renders as many frames as the capture holds, which is half the interleaved
  // sample count.
  std::vector<int16_t> expected(wav.samples.size());
  module.Render(expected.data(), expected.size() / 2);
  ASSERT_GT(wav.samples.size(), 48000u);  // 8 rows are about a second
  // The capture began when the output opened; the module a little later (each command the
  // script runs moves the virtual clock on a step).
  const size_t start = FirstSound(wav.samples) - FirstSound(expected);
  // Both FirstSound values are frames, and the offset must stay under 480 frames, 10 ms at 48000
  // Hz. A negative difference would wrap around as size_t and fail here as well.
  EXPECT_LT(start, 480u);
  // The capture, read from frame start onwards, is compared with the reference from frame 0. The
  // capture's end bounds the loop.
  for (size_t i = 0; i + 2 * start < wav.samples.size(); ++i)
    ASSERT_EQ(wav.samples[i + 2 * start], expected[i]) << "frame " << i / 2;
}

// Streams a one-second 48000 Hz WAVE and pauses it for 200 ms of virtual time in the middle. The
// capture must then hold the stream, exact silence and the rest of the stream.
TEST_F(SoundCommandsTest, StreamsPauseResumeAndEnd) {
  if (!audio::testing::ToolAvailable("sox")) GTEST_SKIP() << "sox is not installed";
  const std::string path = (folder_.Path() / "m.wav").string();
  ASSERT_TRUE(audio::testing::Run("sox -n -r 48000 -b 16 -c 2 '" + path + "' synth 1 sine 300 sine 500 gain -3"));
  PcmFile source;
  ASSERT_TRUE(audio::testing::ReadPcm16Wav(path, source));
  const auto is = fx().Call("IsMusic", {path});
  EXPECT_EQ(is.string(1), "RIFF WAVE");
  ASSERT_EQ(fx().Call("OpenMusic", {1, path}).error, ERR_NONE);
  // ResumeMusic before any pause gives ERR_MUSNOTPAUSED, and StopMusic with no number while
  // nothing plays is refused.
  EXPECT_EQ(fx().Call("ResumeMusic", {1}).error, ERR_MUSNOTPAUSED);
  EXPECT_EQ(fx().Call("StopMusic", {}).error, ERR_WRONGUSAGE);
  ASSERT_EQ(fx().Call("PlayMusic", {1}).error, ERR_NONE);
  Advance(300000);
  ASSERT_EQ(fx().Call("PauseMusic", {}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("IsMusicPlaying", {1}).number(0), 0);
  Advance(200000);
  ASSERT_EQ(fx().Call("ResumeMusic", {}).error, ERR_NONE);
  // Polls in 10 ms steps, for at most 2 s, until the stream reaches its end.
  for (int i = 0; i < 200 && fx().Call("IsMusicPlaying", {1}).number(0) == 1; ++i)
    Advance(10000);
  EXPECT_EQ(fx().Call("IsMusicPlaying", {1}).number(0), 0);
  // The stream lasts 1000 ms, so a seek to 1000 is out of range and 999 is accepted.
  EXPECT_EQ(fx().Call("SeekMusic", {1, 1000}).error, ERR_SEEKRANGE);
  EXPECT_EQ(fx().Call("SeekMusic", {1, 999}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("OpenMusic", {2, path}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("PlayMusic", {2}).error, ERR_NONE);
  // Music 1 has already ended, so stopping it gives ERR_MUSNOTPLYNG.
  EXPECT_EQ(fx().Call("StopMusic", {1}).error, ERR_MUSNOTPLYNG);
  ASSERT_EQ(fx().Call("PauseMusic", {2}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("CloseMusic", {2}).error, ERR_NONE);
  EXPECT_EQ(fx().Call("ResumeMusic", {}).error, ERR_WRONGUSAGE);  // the paused music is gone
  const std::string junk = (folder_.Path() / "junk.bin").string();
  std::ofstream(junk) << std::string(3000, 'x');
  // 3000 bytes of 'x' match no format: OpenMusic gives ERR_UNKNOWNMUSFMT and IsMusic gives 0.
  EXPECT_EQ(fx().Call("OpenMusic", {3, junk}).error, ERR_UNKNOWNMUSFMT);
  EXPECT_EQ(fx().Call("IsMusic", {junk}).number(0), 0);
  const PcmFile wav = Finish();

  // 300 ms of the stream, 200 ms of silence, then the rest of it (each command moves the
  // virtual clock on a step: a few frames more).
  const size_t start = FirstSound(wav.samples) - FirstSound(source.samples);
  // 14400 frames are the 300 ms played before the pause, at 48 frames per millisecond. total is
  // the stream's frame count.
  const size_t head = 14400, total = source.samples.size() / 2;
  EXPECT_LT(start, 480u);
  for (size_t i = 0; i < head; ++i) ASSERT_EQ(wav.samples[2 * (start + i)], source.samples[2 * i]) << i;
  // The gap: the shift at which the rest of the stream lines up.
  size_t gap = 9600;
  auto linesUp = [&](size_t g) {
    for (size_t i = head; i < head + 1000; ++i)
      if (2 * (start + i + g) >= wav.samples.size() || wav.samples[2 * (start + i + g)] != source.samples[2 * i]) return false;
    return true;
  };
  while (gap < 9600 + 480 && !linesUp(gap)) ++gap;
  EXPECT_LT(gap, 9600u + 480u);
  // Every frame of the gap is exact silence.
  for (size_t i = head; i < head + gap; ++i) ASSERT_EQ(wav.samples[2 * (start + i)], 0) << i;
  // The capture must hold the whole shifted stream before both channels are compared.
  ASSERT_GE(wav.samples.size() / 2, total + gap + start);
  for (size_t i = head; i < total; ++i) {
    ASSERT_EQ(wav.samples[2 * (start + i + gap)], source.samples[2 * i]) << i;
    ASSERT_EQ(wav.samples[2 * (start + i + gap) + 1], source.samples[2 * i + 1]) << i;
  }
}

// Counts calls of the sample-end handler; the test resets it before use.
int handlerCalls = 0;
int CountCall(VMState*) {
  ++handlerCalls;
  return 0;
}

// Sample events are made only while their handler is installed: a play that ended before the
// handler came is never reported, one that ends after it is.
TEST_F(SoundCommandsTest, SampleEventsOnlyWhileTheirHandlerIsInstalled) {
  // 80 values at 8000 Hz last 10 ms, so 50 ms of virtual time is enough for the play to end.
  ASSERT_EQ(fx().Call("CreateSample", {1, Arg::List(std::vector<Arg>(80, Arg(9))), 8000}).error, ERR_NONE);
  ASSERT_EQ(fx().Call("PlaySample", {1}).error, ERR_NONE);
  Advance(50000);
  EXPECT_EQ(fx().Call("IsSamplePlaying", {1}).number(0), 0);
  handlerCalls = 0;
  // The handler arrives only after the first play ended. CheckEvent therefore finds nothing, and
  // the handler is not called.
  ASSERT_EQ(fx().Call("InstallEventHandler", {Arg::Table({{"onsampleend", Arg::Function(CountCall)}})}).error, ERR_NONE);
  auto checked = fx().Call("CheckEvent");
  ASSERT_EQ(checked.error, ERR_NONE);
  EXPECT_EQ(checked.value(0).Field("triggered")->number, 0);
  EXPECT_EQ(handlerCalls, 0);

  ASSERT_EQ(fx().Call("PlaySample", {1}).error, ERR_NONE);
  Advance(50000);
  EXPECT_EQ(fx().Call("IsSamplePlaying", {1}).number(0), 0);
  // The second play ended while the handler was installed, so CheckEvent reports one trigger and
  // calls the handler once.
  checked = fx().Call("CheckEvent");
  EXPECT_EQ(checked.value(0).Field("triggered")->number, 1);
  EXPECT_EQ(handlerCalls, 1);
}

// On a real-time output (SDL, on its dummy driver here) music is decoded ahead on a helper
// thread; the module still advances, pauses and resumes.
TEST(SoundCommandsRealTime, ModulesPlayThroughTheHelperThread) {
  const std::string path = "/usr/share/games/tecnoballz/musics/high-score.mod";
  if (!fs::exists(path)) GTEST_SKIP() << "tecnoballz-data is not installed";
  // Without the headless variable, the fixture opens an SDL output. The inner scope destroys the
  // fixture before the variables are restored for the tests that follow.
  unsetenv("TEMBROVIA_HEADLESS");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    CommandFixture fx;
    ASSERT_EQ(fx.Call("IsSound", {}).number(0), 1);
    ASSERT_EQ(fx.Call("LoadModule", {1, path}).error, ERR_NONE);
    ASSERT_EQ(fx.Call("PlayModule", {1}).error, ERR_NONE);
    ASSERT_EQ(fx.Call("WaitPatternPosition", {2}).error, ERR_NONE);
    // Real-time playback may move past row 2 before the check, so only a lower bound holds.
    EXPECT_GE(fx.Call("GetPatternPosition", {}).number(0), 2);
    ASSERT_EQ(fx.Call("PauseModule", {}).error, ERR_NONE);
    EXPECT_EQ(fx.Call("IsMusicPlaying", {1}).number(0), 0);
    ASSERT_EQ(fx.Call("ResumeModule", {}).error, ERR_NONE);
    EXPECT_EQ(fx.Call("IsMusicPlaying", {1}).number(0), 1);
    ASSERT_EQ(fx.Call("StopModule", {1}).error, ERR_NONE);
    EXPECT_EQ(fx.Call("GetSongPosition", {}).number(0), -1);
  }
  unsetenv("SDL_AUDIODRIVER");
  setenv("TEMBROVIA_HEADLESS", "1", 1);
}

// With no output at all, sound is off: IsSound gives 0 and the other commands do nothing
// and report nothing.
TEST(SoundCommandsNoDevice, SoundIsOffWithoutErrors) {
  unsetenv("TEMBROVIA_HEADLESS");
  // A driver name SDL cannot open leaves no output at all.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    CommandFixture fx;
    EXPECT_EQ(fx.Call("IsSound", {}).number(0), 0);
    // With sound off, CreateSample with kNil returns no handle. Playing, stopping and even loading
    // a file that does not exist report no error.
    const auto created = fx.Call("CreateSample", {kNil, Arg::List({1, 2}), 8000});
    EXPECT_EQ(created.error, ERR_NONE);
    EXPECT_EQ(created.count(), 0u);
    EXPECT_EQ(fx.Call("PlaySample", {1}).error, ERR_NONE);
    EXPECT_EQ(fx.Call("StopSample", {1}).error, ERR_NONE);
    EXPECT_EQ(fx.Call("LoadModule", {1, "nothing.mod"}).error, ERR_NONE);
    EXPECT_EQ(fx.Call("PlayModule", {1}).error, ERR_NONE);
  }
  unsetenv("SDL_AUDIODRIVER");
  setenv("TEMBROVIA_HEADLESS", "1", 1);
}

// What GetAttribute asks of samples and music, through a test command (type, id, attribute).
int CmdSoundAttribute(VMState* state) {
  // Arguments 1 to 3 are type, id and attribute. Every type other than kTypeSample goes to the
  // music attributes.
  const int32_t type = CheckInteger(state, 1);
  const ObjectId id = ReadObjectId(state, 2);
  const int32_t attribute = CheckInteger(state, 3);
  return type == kTypeSample ? PushSampleAttribute(state, id, attribute) : PushMusicAttribute(state, id, attribute);
}

TEST_F(SoundCommandsTest, AttributesOfSamplesAndMusic) {
  // The test command is registered on this fixture before it is first called.
  fx().Register("SoundAttribute", CmdSoundAttribute);
  std::vector<Arg> values(16000, Arg(5));
  ASSERT_EQ(fx().Call("CreateSample", {1, Arg::List(values), 8000, 3}).error, ERR_NONE);  // stereo 16
  auto attr = [&](int type, Arg id, int attribute) { return fx().Call("SoundAttribute", {type, id, attribute}); };
  EXPECT_EQ(attr(kTypeSample, 1, kAttrType).number(0), 3);
  // 16000 values in stereo are 8000 frames, which last 1000 ms at 8000 Hz.
  EXPECT_EQ(attr(kTypeSample, 1, kAttrNumFrames).number(0), 8000);
  EXPECT_EQ(attr(kTypeSample, 1, kAttrDuration).number(0), 1000);
  EXPECT_EQ(attr(kTypeSample, 1, kAttrPitch).number(0), 8000);
  // Id 0 with kAttrCount gives the number of samples, here one.
  EXPECT_EQ(attr(kTypeSample, 0, kAttrCount).number(0), 1);
  EXPECT_EQ(attr(kTypeSample, 2, kAttrPitch).error, ERR_FINDSAMPLE);
  // A sample that is not playing reports -1 for both its position and its passes.
  auto position = attr(kTypeSample, 1, kAttrPosition);
  EXPECT_EQ(position.number(0), -1);
  EXPECT_EQ(position.number(1), -1);
  ASSERT_EQ(fx().Call("PlaySample", {1, 3}).error, ERR_NONE);
  // Three passes of 1000 ms each; after 1.25 s the play is 250 ms into its second pass.
  Advance(1250000);
  position = attr(kTypeSample, 1, kAttrPosition);
  EXPECT_NEAR(position.number(0), 250, 2);
  EXPECT_EQ(position.number(1), 1);  // one pass done

  const std::string path = "/usr/share/games/tecnoballz/musics/high-score.mod";
  if (fs::exists(path)) {
    ASSERT_EQ(fx().Call("LoadModule", {5, path}).error, ERR_NONE);
    EXPECT_EQ(attr(kTypeMusic, 5, kAttrFormat).string(0), "Protracker");
    // The module reports the 48000 Hz output rate, an unknown duration of -1 and no seeking.
    EXPECT_EQ(attr(kTypeMusic, 5, kAttrPitch).number(0), 48000);
    EXPECT_EQ(attr(kTypeMusic, 5, kAttrDuration).number(0), -1);
    EXPECT_EQ(attr(kTypeMusic, 5, kAttrCanSeek).number(0), 0);
    EXPECT_EQ(attr(kTypeMusic, 5, kAttrType).number(0), 3);
  }
  if (audio::testing::ToolAvailable("sox")) {
    const std::string wav = (folder_.Path() / "m.wav").string();
    // A two-second 8-bit mono WAVE at 22050 Hz, so its duration is 2000 ms.
    ASSERT_TRUE(audio::testing::Run("sox -n -r 22050 -b 8 -c 1 '" + wav + "' synth 2 sine 300 gain -3"));
    ASSERT_EQ(fx().Call("OpenMusic", {6, wav}).error, ERR_NONE);
    EXPECT_EQ(attr(kTypeMusic, 6, kAttrDuration).number(0), 2000);
    EXPECT_EQ(attr(kTypeMusic, 6, kAttrType).number(0), 0);
    // Integer division truncates 22050 / 1024 to 21, and 21 * 8 is 168.
    EXPECT_EQ(attr(kTypeMusic, 6, kAttrBitrate).number(0), 168);  // 22050 / 1024 * 8
    EXPECT_EQ(attr(kTypeMusic, 6, kAttrCanSeek).number(0), 1);
    ASSERT_EQ(fx().Call("PlayMusic", {6}).error, ERR_NONE);
    Advance(500000);
    EXPECT_NEAR(attr(kTypeMusic, 6, kAttrPosition).number(0), 500, 2);
    // The count includes the module loaded above only when its file exists.
    EXPECT_EQ(attr(kTypeMusic, 0, kAttrCount).number(0), fs::exists(path) ? 2 : 1);
  }
  // An unknown music number gives ERR_FINDMUSIC.
  EXPECT_EQ(attr(kTypeMusic, 9, kAttrPitch).error, ERR_FINDMUSIC);
}

}  // namespace
}  // namespace tembrovia
