// The FFmpeg decoder on files that ffmpeg and sox make in the test: lossless formats decode
// to the exact values, lossy ones to the right length and level; WAV files the built-in
// reader declines come out right; nothing outside the given file is ever opened.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "audio/audio_test_support.h"
#include "audio/decoder/platform_decoder.h"
#include "audio/sample/sample_edit.h"
#include "files/file_stream.h"

namespace tembrovia::audio {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr int kFrames = 44100;

// A stereo tone pair as signed 16-bit little-endian raw data.
std::vector<int16_t> Tone() {
  std::vector<int16_t> v(size_t(kFrames) * 2);
  for (int i = 0; i < kFrames; ++i) {
    v[2 * size_t(i)] = int16_t(12000 * std::sin(i * 2 * M_PI * 440 / kRate));
    v[2 * size_t(i) + 1] = int16_t(8000 * std::sin(i * 2 * M_PI * 660 / kRate));
  }
  return v;
}

fs::path WriteRaw(const fs::path& folder, const std::vector<int16_t>& v) {
  const fs::path raw = folder / "tone.raw";
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * 2));
  return raw;
}

std::unique_ptr<AudioStream> Open(const fs::path& path, ErrorCode& err) {
  return OpenPlatformDecoder(FileStream::OpenHost(path.string(), OpenMode::Read), err);
}

std::vector<int32_t> DecodeAll(AudioStream& s) {
  SampleBuffer b;
  EXPECT_EQ(DecodeWholeStream(s, b), ERR_NONE);
  return SampleValues(b);
}

double Rms(const std::vector<int32_t>& v, size_t channel) {
  double sum = 0;
  for (size_t i = channel; i < v.size(); i += 2) sum += double(v[i]) * v[i];
  return std::sqrt(sum / double(v.size() / 2));
}

class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    raw_ = WriteRaw(folder_.Path(), tone_);
  }
  fs::path Make(const std::string& name, const std::string& codecOptions) {
    const fs::path out = folder_.Path() / name;
    EXPECT_TRUE(testing::Run("ffmpeg -v quiet -y -f s16le -ar " + std::to_string(kRate) + " -ac 2 -i '" +
                             raw_.string() + "' " + codecOptions + " '" + out.string() + "'"));
    return out;
  }
  testing::TempFolder folder_;
  std::vector<int16_t> tone_ = Tone();
  fs::path raw_;
};

TEST_F(DecoderTest, FlacDecodesExactlyAndSeeks) {
  ErrorCode err;
  auto s = Open(Make("tone.flac", ""), err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->FormatName(), "DirectShow stream");
  EXPECT_EQ(s->rate, kRate);
  EXPECT_EQ(s->channels, 2);
  EXPECT_EQ(s->frames, uint64_t(kFrames));
  EXPECT_EQ(DecodeAll(*s), std::vector<int32_t>(tone_.begin(), tone_.end()));

  ASSERT_TRUE(s->Seek(30000));
  std::vector<int16_t> block(200);
  ASSERT_EQ(s->ReadFrames(reinterpret_cast<uint8_t*>(block.data()), 100), 100u);
  EXPECT_EQ(block, std::vector<int16_t>(tone_.begin() + 60000, tone_.begin() + 60200));
}

// A constant bit rate is what the decoder reports, in 1024 bits per second.
TEST_F(DecoderTest, ReportsTheBitRateItKnows) {
  ErrorCode err;
  auto mp3 = Open(Make("cbr.mp3", "-c:a libmp3lame -b:a 128k"), err);
  ASSERT_TRUE(mp3) << err;
  EXPECT_EQ(mp3->bitrate, 128000 / 1024);
}

struct LossyCase {
  const char* file;
  const char* options;
};

class LossyDecoder : public DecoderTest, public ::testing::WithParamInterface<LossyCase> {};

TEST_P(LossyDecoder, KeepsLengthAndLevel) {
  ErrorCode err;
  auto s = Open(Make(GetParam().file, GetParam().options), err);
  ASSERT_TRUE(s) << err;
  const auto values = DecodeAll(*s);
  const double frames = double(values.size() / 2);
  const int rate = s->rate;
  // Encoders add priming and padding: within 100 ms of one second.
  EXPECT_NEAR(frames / rate, 1.0, 0.1) << GetParam().file;
  EXPECT_NEAR(Rms(values, 0), 12000 / std::sqrt(2.0), 12000 * 0.15) << GetParam().file;
  EXPECT_NEAR(Rms(values, 1), 8000 / std::sqrt(2.0), 8000 * 0.15) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(Formats, LossyDecoder,
                         ::testing::Values(LossyCase{"tone.ogg", "-c:a libvorbis"},
                                           LossyCase{"tone.mp3", "-c:a libmp3lame"},
                                           LossyCase{"tone.opus", "-c:a libopus"}),
                         [](const auto& info) { return std::string(info.param.file).substr(5); });

TEST_F(DecoderTest, ManyChannelsAreMixedDownToStereo) {
  ErrorCode err;
  auto s = Open(Make("six.wav", "-af 'pan=5.1|c0=c0|c1=c1|c2=c0|c3=c1|c4=c0|c5=c1'"), err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->channels, 2);
  EXPECT_EQ(DecodeAll(*s).size(), size_t(kFrames) * 2);
}

// An ADTS stream may change its channels midway: here a stereo second, then a mono one. Every
// frame is converted for what it holds (converting a mono frame as stereo read a plane it
// does not have, and crashed).
TEST_F(DecoderTest, FramesThatChangeTheirChannelsMidwayAreConverted) {
  const fs::path stereo = Make("stereo.aac", "-c:a aac"), mono = Make("mono.aac", "-c:a aac -ac 1");
  std::vector<uint8_t> both = testing::ReadFileBytes(stereo);
  const std::vector<uint8_t> second = testing::ReadFileBytes(mono);
  both.insert(both.end(), second.begin(), second.end());
  const fs::path changing = folder_.Path() / "changing.aac";
  std::ofstream(changing, std::ios::binary).write(reinterpret_cast<const char*>(both.data()), std::streamsize(both.size()));
  ErrorCode err;
  auto s = Open(changing, err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->channels, 2);
  const auto values = DecodeAll(*s);
  const size_t frames = values.size() / 2;
  EXPECT_NEAR(double(frames) / s->rate, 2.0, 0.2);
  // The mono second is heard on both sides.
  const std::vector<int32_t> last(values.end() - ptrdiff_t(frames / 4) * 2, values.end());
  EXPECT_GT(Rms(last, 0), 1000);
  EXPECT_GT(Rms(last, 1), 1000);
}

TEST_F(DecoderTest, ReadsThroughTheFileLayerFromMemory) {
  const auto bytes = testing::ReadFileBytes(Make("tone.flac", ""));
  std::shared_ptr<uint8_t> data(new uint8_t[bytes.size()], std::default_delete<uint8_t[]>());
  std::copy(bytes.begin(), bytes.end(), data.get());
  ErrorCode err;
  auto s = OpenPlatformDecoder(FileStream::FromMemory(data, bytes.size()), err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(DecodeAll(*s), std::vector<int32_t>(tone_.begin(), tone_.end()));
}

TEST_F(DecoderTest, OpensNothingElse) {
  // A playlist and a concat list that name other files and a network address.
  const fs::path target = Make("tone.wav", "");
  const fs::path playlist = folder_.Path() / "list.m3u8";
  std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" << target.string()
                          << "\n#EXTINF:1,\nhttp://127.0.0.1:9/x.wav\n#EXT-X-ENDLIST\n";
  const fs::path concat = folder_.Path() / "list.txt";
  std::ofstream(concat) << "ffconcat version 1.0\nfile '" << target.string() << "'\n";
  const fs::path garbage = folder_.Path() / "garbage.bin";
  std::ofstream(garbage) << std::string(5000, '\x42');
  for (const fs::path& p : {playlist, concat, garbage}) {
    ErrorCode err = ERR_NONE;
    auto s = Open(p, err);
    if (s) {
      // Whatever a demuxer made of it, it cannot have reached the other file.
      SampleBuffer b;
      EXPECT_NE(DecodeWholeStream(*s, b), ERR_NONE) << p;
    } else {
      EXPECT_EQ(err, ERR_OPENSOUND) << p;
    }
  }
  ErrorCode err;
  EXPECT_FALSE(OpenPlatformDecoder(nullptr, err));
  EXPECT_EQ(err, ERR_OPENSOUND);
}

TEST(DecoderWave, EighteenByteFormatChunkIsDecoded) {
  // The built-in reader declines an 18-byte "fmt " chunk; the decoder takes it.
  std::vector<uint8_t> f = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0,
                            1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 0, 0,
                            'd', 'a', 't', 'a', 6, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0x00, 0x80};
  f[4] = uint8_t(f.size() - 8);
  testing::TempFolder folder;
  const fs::path path = folder.Path() / "f.wav";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  auto file = FileStream::OpenHost(path.string(), OpenMode::Read);
  EXPECT_FALSE(OpenBuiltinStream(file));
  ErrorCode err;
  auto s = Open(path, err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->rate, 8000);
  EXPECT_EQ(s->channels, 1);
  EXPECT_EQ(DecodeAll(*s), (std::vector<int32_t>{1, -1, -32768}));
}

}  // namespace
}  // namespace tembrovia::audio
