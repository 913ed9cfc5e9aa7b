// The sound-file readers and writers, checked against sox: sox writes the fixtures from raw
// values we choose, and reads back what we write.
#include <gtest/gtest.h>

#include <fstream>

#include "audio/audio_test_support.h"
#include "audio/sample/audio_stream.h"
#include "audio/sample/sample_edit.h"
#include "audio/sample/sample_writer.h"
#include "files/file_stream.h"

namespace tembrovia::audio {
namespace {

namespace fs = std::filesystem;

// Writes the bytes in binary mode and replaces any file already at the path. The stream is a
// temporary, so it is flushed and closed before the function returns. A failed open or write is
// not reported.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Opens the file through FileStream and lets OpenBuiltinStream pick a reader. A null stream means
// no built-in reader took the file, which gives ERR_OPENSOUND. The format name is stored before
// decoding, so a caller gets it even when DecodeWholeStream then fails.
ErrorCode Load(const fs::path& path, SampleBuffer& out, std::string* format = nullptr) {
  auto file = FileStream::OpenHost(path.string(), OpenMode::Read);
  auto stream = OpenBuiltinStream(file);
  if (!stream) return ERR_OPENSOUND;
  if (format) *format = stream->FormatName();
  return DecodeWholeStream(*stream, out);
}

// Signed test values: a ramp through the whole range.
std::vector<int32_t> Ramp(size_t count, int bits) {
  std::vector<int32_t> v(count);
  // Any width other than 8 gets the 16-bit span.
  const int32_t span = bits == 8 ? 256 : 65536;
  // Steps of 977 modulo the span, shifted down by half the span, keep every value in [-span/2,
  // span/2 - 1]. For 8 bits, i = 0 gives -128 and i = 1 gives 977 % 256 - 128 = 81.
  for (size_t i = 0; i < count; ++i) v[i] = int32_t((i * 977) % size_t(span)) - span / 2;
  return v;
}

// Serializes values as signed little-endian PCM: one byte each for 8 bits, or the low byte then
// the high byte for 16, so -2 becomes FE FF. Widths other than 8 and 16 keep only the low byte.
std::vector<uint8_t> RawSigned(const std::vector<int32_t>& values, int bits) {
  std::vector<uint8_t> raw;
  for (int32_t v : values) {
    raw.push_back(uint8_t(v));
    if (bits == 16) raw.push_back(uint8_t(uint32_t(v) >> 8));
  }
  return raw;
}

// One fixture format: the extension sox picks the output type from, the name FormatName must
// report, and the raw parameters handed to sox.
struct SoxCase {
  const char* extension;
  const char* format;
  int bits, channels, rate;
};

class SoxFixtures : public ::testing::TestWithParam<SoxCase> {};

TEST_P(SoxFixtures, ReadAsSoxWroteThem) {
  const SoxCase c = GetParam();
  if (!testing::ToolAvailable("sox")) GTEST_SKIP() << "sox is not installed";
  testing::TempFolder folder;
  const auto values = Ramp(3001 * size_t(c.channels), c.bits);
  WriteBytes(folder.Path() / "in.raw", RawSigned(values, c.bits));
  const fs::path file = folder.Path() / (std::string("out.") + c.extension);
  // sox reads the raw file with the given encoding, width, channels and rate. Paths are
  // single-quoted for the shell.
  ASSERT_TRUE(testing::Run("sox -t raw -e signed -b " + std::to_string(c.bits) + " -c " +
                           std::to_string(c.channels) + " -r " + std::to_string(c.rate) + " '" +
                           (folder.Path() / "in.raw").string() + "' '" + file.string() + "'"));
  SampleBuffer sample;
  std::string format;
  ASSERT_EQ(Load(file, sample, &format), ERR_NONE);
  EXPECT_EQ(format, c.format);
  EXPECT_EQ(sample.rate, c.rate);
  EXPECT_EQ(sample.channels, c.channels);
  EXPECT_EQ(sample.bits, c.bits);
  // Every decoded value must equal the raw input, so any sign, offset or byte-order conversion in
  // the reader has to be exact.
  EXPECT_EQ(SampleValues(sample), values);
}

// The 8SVX cases use 8 bits only, while WAVE covers both widths and both channel counts.
INSTANTIATE_TEST_SUITE_P(Formats, SoxFixtures,
                         ::testing::Values(SoxCase{"wav", "RIFF WAVE", 8, 1, 11025},
                                           SoxCase{"wav", "RIFF WAVE", 16, 2, 44100},
                                           SoxCase{"wav", "RIFF WAVE", 16, 1, 48000},
                                           SoxCase{"wav", "RIFF WAVE", 8, 2, 22050},
                                           SoxCase{"8svx", "IFF 8SVX", 8, 1, 8363},
                                           SoxCase{"8svx", "IFF 8SVX", 8, 2, 16000}));

struct WriteCase {
  const char* extension;
  int bits, channels;
};

class SoxReadsBack : public ::testing::TestWithParam<WriteCase> {};

// The reverse direction: our encoder writes the file, sox turns it back into raw signed data, and
// our own reader loads it as well.
TEST_P(SoxReadsBack, WhatWeWrite) {
  const WriteCase c = GetParam();
  if (!testing::ToolAvailable("sox")) GTEST_SKIP() << "sox is not installed";
  testing::TempFolder folder;
  // 1001 frames per channel, handed to SampleFromValues as doubles.
  const auto values = Ramp(1001 * size_t(c.channels), c.bits);
  std::vector<double> numbers(values.begin(), values.end());
  SampleBuffer sample;
  ASSERT_EQ(SampleFromValues(numbers, c.bits, c.channels, 22050, sample), ERR_NONE);
  const fs::path file = folder.Path() / (std::string("s.") + c.extension);
  const bool wave = std::string(c.extension) == "wav";
  // The extension chooses the encoder, and anything other than wav is written as IFF.
  ASSERT_EQ(WriteFileReplacing(file.string(), wave ? EncodeWave(sample) : EncodeIff(sample)), ERR_NONE);
  const fs::path raw = folder.Path() / "back.raw";
  // stderr is discarded, so only sox's exit status decides the assertion.
  ASSERT_TRUE(testing::Run("sox '" + file.string() + "' -t raw -e signed -b " + std::to_string(c.bits) +
                           " '" + raw.string() + "' 2>/dev/null"));
  // sox's raw output must equal, byte for byte, what RawSigned builds for the same values.
  EXPECT_EQ(testing::ReadFileBytes(raw), RawSigned(values, c.bits));
  SampleBuffer back;
  ASSERT_EQ(Load(file, back), ERR_NONE);
  EXPECT_EQ(SampleValues(back), values);
  EXPECT_EQ(back.rate, 22050);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoxReadsBack,
                         ::testing::Values(WriteCase{"wav", 8, 1}, WriteCase{"wav", 16, 2},
                                           WriteCase{"8svx", 8, 2}, WriteCase{"8svx", 8, 1}));

// Three 8-bit bytes make an odd data chunk: 44 header bytes, 3 data bytes and one pad byte give
// 48. The byte rate is 8000 frames times 1 channel times 1 byte, stored little-endian.
TEST(SampleWriter, WaveLayoutPadsToFourBytes) {
  SampleBuffer s;
  s.bits = 8;
  s.channels = 1;
  s.rate = 8000;
  s.data = {1, 2, 3};
  const auto bytes = EncodeWave(s);
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(bytes[4], 40);  // RIFF size: padded data + 36
  EXPECT_EQ(bytes[40], 3);  // data size, not padded
  EXPECT_EQ(bytes[47], 0);
  EXPECT_EQ(bytes[28], 0x40);  // byte rate 8000 = 0x1F40
  EXPECT_EQ(bytes[29], 0x1F);
}

// The writer turns flagged data into WAVE's own forms. Big-endian bytes 12 34 are swapped to 34
// 12. Signed 8-bit bytes get the unsigned offset, so 0x80 (-128) becomes 0x00 and 0x7F (127)
// becomes 0xFF.
TEST(SampleWriter, SignedAndBigEndianDataIsMadeCanonical) {
  SampleBuffer s;
  s.bits = 16;
  s.channels = 1;
  s.rate = 8000;
  s.flags = SampleBuffer::kBigEndian16;
  s.data = {0x12, 0x34};
  auto bytes = EncodeWave(s);
  EXPECT_EQ(bytes[44], 0x34);
  EXPECT_EQ(bytes[45], 0x12);
  s.bits = 8;
  s.flags = SampleBuffer::kSigned8;
  s.data = {0x80, 0x7F};
  bytes = EncodeWave(s);
  EXPECT_EQ(bytes[44], 0x00);
  EXPECT_EQ(bytes[45], 0xFF);
}

// The old file must survive every failed replacement, and a successful one must leave no extra
// entry in the folder.
TEST(SampleWriter, AFailedWriteLeavesTheOldFile) {
  testing::TempFolder folder;
  const fs::path target = folder.Path() / "keep.wav";
  WriteBytes(target, {9, 9, 9});
  // A directory where the file should go: the rename fails, nothing else is touched.
  const fs::path blocked = folder.Path() / "dir";
  fs::create_directory(blocked);
  WriteBytes(blocked / "inside", {1});
  // Replacing a directory gives ERR_WRITE, and the directory, with its file inside, stays where it
  // is.
  EXPECT_EQ(WriteFileReplacing(blocked.string(), {1, 2, 3}), ERR_WRITE);
  EXPECT_TRUE(fs::is_directory(blocked));
  // A missing parent folder and the name below both fail with ERR_WRITEFILE, a different code from
  // the rename failure above.
  EXPECT_EQ(WriteFileReplacing((folder.Path() / "missing" / "x.wav").string(), {1}), ERR_WRITEFILE);
  EXPECT_EQ(WriteFileReplacing(":::chunk1", {1}), ERR_WRITEFILE);
  EXPECT_EQ(testing::ReadFileBytes(target), (std::vector<uint8_t>{9, 9, 9}));
  ASSERT_EQ(WriteFileReplacing(target.string(), {4, 5}), ERR_NONE);
  EXPECT_EQ(testing::ReadFileBytes(target), (std::vector<uint8_t>{4, 5}));
  size_t entries = 0;
  // keep.wav and dir are the only entries expected.
  for (auto it = fs::directory_iterator(folder.Path()); it != fs::directory_iterator(); ++it) ++entries;
  EXPECT_EQ(entries, 2u);  // no temporary file stays behind
}

// A RIFF WAVE file assembled chunk by chunk.
std::vector<uint8_t> Wave(std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks, bool pad = true) {
  // The RIFF size field is left at zero and never filled in. Each chunk gets its four-character
  // id, a little-endian 32-bit size and its body.
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (auto& [id, body] : chunks) {
    out.insert(out.end(), id.begin(), id.end());
    const uint32_t n = uint32_t(body.size());
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    // Odd bodies get a pad byte of 0xEE rather than zero, so a reader that took the pad as data
    // would produce a visibly wrong value. pad = false builds files without it.
    if (pad && (n & 1)) out.push_back(0xEE);
  }
  return out;
}

// Builds a PCM fmt body: tag, channels, the rate's low 16 bits (8000 gives 40 1F), a byte rate
// left at zero, block align channels * bits / 8, and the width. Sizes above 16 are zero-filled.
std::vector<uint8_t> Fmt(int tag, int channels, int rate, int bits, size_t size = 16) {
  std::vector<uint8_t> f = {uint8_t(tag), 0, uint8_t(channels), 0, uint8_t(rate), uint8_t(rate >> 8), 0, 0,
                            0, 0, 0, 0, uint8_t(channels * bits / 8), 0, uint8_t(bits), 0};
  f.resize(size, 0);
  return f;
}

// One crafted file: accepted says whether Load must return ERR_NONE, and values is compared only
// in that case.
struct HostileCase {
  const char* name;
  std::vector<uint8_t> bytes;
  bool accepted;
  std::vector<int32_t> values;
};

class HostileWave : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileWave, IsReadOrDeclined) {
  const HostileCase& c = GetParam();
  testing::TempFolder folder;
  WriteBytes(folder.Path() / "f.wav", c.bytes);
  SampleBuffer s;
  const ErrorCode err = Load(folder.Path() / "f.wav", s);
  // The name goes into the failure message because the generated test names carry only the index.
  // gtest parameter names allow only letters, digits and underscores, so names with spaces cannot
  // serve.
  EXPECT_EQ(err == ERR_NONE, c.accepted) << c.name;
  if (c.accepted) {
    EXPECT_EQ(SampleValues(s), c.values) << c.name;
  }
}

// In these files the 12-byte RIFF header comes first, then fmt at offset 12 with its 16-byte body
// at 20, so the second chunk's id sits at 36 and its size at 40. 8-bit WAVE data is unsigned: 128
// and 129 read as 0 and 1, but only if the reader skips the 0xEE pad after the three-byte LIST.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileWave,
    ::testing::Values(
        HostileCase{"odd chunk before data skips its pad byte",
                    Wave({{"fmt ", Fmt(1, 1, 8000, 8)}, {"LIST", {1, 2, 3}}, {"data", {128, 129}}}), true, {0, 1}},
        HostileCase{"fmt of 18 bytes goes to the platform decoder",
                    Wave({{"fmt ", Fmt(1, 1, 8000, 8, 18)}, {"data", {128}}}), false, {}},
        HostileCase{"six channels are declined", Wave({{"fmt ", Fmt(1, 6, 8000, 8)}, {"data", {128}}}), false, {}},
        HostileCase{"24 bits are declined", Wave({{"fmt ", Fmt(1, 1, 8000, 24)}, {"data", {1, 2, 3}}}), false, {}},
        HostileCase{"compressed tag", Wave({{"fmt ", Fmt(3, 1, 8000, 16)}, {"data", {1, 2}}}), false, {}},
        HostileCase{"data before fmt", Wave({{"data", {128}}, {"fmt ", Fmt(1, 1, 8000, 8)}}), false, {}},
        HostileCase{"chunk larger than the file",
                    [] {
                      // Raising the LIST size's low byte to 0xFF makes the chunk claim 255 bytes,
                      // which runs past the end of the file.
                      auto w = Wave({{"fmt ", Fmt(1, 1, 8000, 8)}, {"LIST", {1, 2}}, {"data", {128}}});
                      w[36 + 4] = 0xFF;  // the LIST size
                      return w;
                    }(),
                    false, {}},
        HostileCase{"data size past the end is cut at the end",
                    [] {
                      // Built without padding, so the five-byte body ends the file, and the size
                      // becomes 65535. The reader stops at the file end and drops the odd trailing
                      // byte, which leaves two 16-bit frames: 1 and 2.
                      auto w = Wave({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", {1, 0, 2, 0, 3}}}, false);
                      w[40] = 0xFF, w[41] = 0xFF;
                      return w;
                    }(),
                    true, {1, 2}},
        HostileCase{"no data chunk", Wave({{"fmt ", Fmt(1, 1, 8000, 8)}}), false, {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A FORM of type 16SV holding VHDR, an odd NAME chunk padded with a zero, a CHAN chunk, and a BODY
// that stores the whole left channel before the right.
TEST(IffReader, StereoBodiesAreInterleavedAndSizesChecked) {
  std::vector<uint8_t> f = {'F', 'O', 'R', 'M', 0, 0, 0, 0, '1', '6', 'S', 'V', 'V', 'H', 'D', 'R', 0, 0, 0, 20};
  std::vector<uint8_t> vhdr(20, 0);
  vhdr[12] = 0x1F, vhdr[13] = 0x40;  // 8000 Hz
  f.insert(f.end(), vhdr.begin(), vhdr.end());
  f.insert(f.end(), {'N', 'A', 'M', 'E', 0, 0, 0, 3, 'a', 'b', 'c', 0});  // odd, padded
  f.insert(f.end(), {'C', 'H', 'A', 'N', 0, 0, 0, 4, 0, 0, 0, 6});
  // Two frames: left 1, 2 then right -1, -2 (big-endian).
  f.insert(f.end(), {'B', 'O', 'D', 'Y', 0, 0, 0, 8, 0, 1, 0, 2, 0xFF, 0xFF, 0xFF, 0xFE});
  testing::TempFolder folder;
  WriteBytes(folder.Path() / "s.iff", f);
  SampleBuffer s;
  std::string format;
  ASSERT_EQ(Load(folder.Path() / "s.iff", s, &format), ERR_NONE);
  EXPECT_EQ(format, "IFF 16SV");
  EXPECT_EQ(s.rate, 8000);
  // The reader interleaves the two halves frame by frame: left 1, right -1, left 2, right -2.
  EXPECT_EQ(SampleValues(s), (std::vector<int32_t>{1, -1, 2, -2}));

  f[f.size() - 9] = 9;  // BODY claims one byte more than the file has
  WriteBytes(folder.Path() / "s.iff", f);
  // The ninth byte from the end is the low byte of the BODY size. Set to 9, the size no longer
  // fits the eight bytes present, and the size check must refuse the file.
  EXPECT_NE(Load(folder.Path() / "s.iff", s), ERR_NONE);
}

}  // namespace
}  // namespace tembrovia::audio
