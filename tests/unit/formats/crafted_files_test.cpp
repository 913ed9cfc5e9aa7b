// Readers on files built byte by byte: the format rules (extra-half-brite, HAM, keys,
// backgrounds, padding) and hostile headers, which must end with an error code.
#include <gtest/gtest.h>

#include <memory>

#include <zlib.h>

#include "common/error_state.h"
#include "common/format_error.h"
#include "crafted_files.h"
#include "picture_fixtures.h"
#include "files/file_stream.h"
#include "formats/byte_run1.h"
#include "formats/gif_decoder.h"
#include "formats/picture_io.h"

namespace tembrovia::formats {
namespace {

using testing::BmpSpec;
using testing::GifSpec;
using testing::IlbmSpec;

// Wraps the bytes in an in-memory stream and loads with no plugins, so only the built-in readers
// are exercised. transparency sets the option that asks for a key colour.
ErrorCode LoadBytes(const std::string& bytes, LoadedPicture& picture, bool transparency = false) {
  auto stream = FileStream::FromString(std::make_shared<const std::string>(bytes));
  LoadOptions options;
  options.transparency = transparency;
  const ImagePlugins none;
  return LoadPicture(*stream, options, picture, none);
}

// Only the leading bytes decide. A FORM of another type, a JPEG start with a marker outside those
// listed as accepted, an unknown GIF version and empty input all give Unknown.
TEST(Detection, FirstBytesDecide) {
  const struct {
    std::string head;
    ImageFormat format;
  } cases[] = {
      {std::string("FORM\0\0\0\x10ILBM", 12), ImageFormat::Ilbm},
      {std::string("FORM\0\0\0\x10" "8SVX", 12), ImageFormat::Unknown},
      {std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), ImageFormat::Jpeg},
      {std::string("\xFF\xD8\xFF\xE1\0\x10" "Exif\0", 11), ImageFormat::Jpeg},
      {std::string("\xFF\xD8\xFF\xEE\0\x0E" "Adobe", 11), ImageFormat::Jpeg},
      {std::string("\xFF\xD8\xFF\xDB\0\x43\0\0\0\0", 10), ImageFormat::Unknown},
      {"\x89PNG\r\n\x1A\n", ImageFormat::Png},
      {"BM", ImageFormat::Bmp},
      {std::string("MM\0*", 4), ImageFormat::Tiff},
      {std::string("II*\0", 4), ImageFormat::Tiff},
      {"GIF87a", ImageFormat::Gif},
      {"GIF89a", ImageFormat::Gif},
      {"GIF90a", ImageFormat::Unknown},
      {"", ImageFormat::Unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectFormat(reinterpret_cast<const uint8_t*>(c.head.data()), c.head.size()), c.format) << c.head;
  }
}

// The 0x80 header byte with 0x5A fills the first 129 bytes. The 0x01 header then copies the two
// literal bytes 1 and 2, which makes 131 bytes. position ends at 5, past all the input.
TEST(ByteRun1, MinusOneTwentyEightRepeats129Times) {
  const uint8_t packed[] = {0x80, 0x5A, 0x01, 1, 2};
  std::vector<uint8_t> out(131);
  size_t position = 0;
  ASSERT_TRUE(UnpackByteRun1(packed, sizeof packed, &position, out.data(), out.size()));
  EXPECT_EQ(std::count(out.begin(), out.begin() + 129, 0x5A), 129);
  EXPECT_EQ(out[129], 1);
  EXPECT_EQ(out[130], 2);
  EXPECT_EQ(position, sizeof packed);
}

// 0xFB as a signed byte is -5, which repeats 6 bytes; the literal header 5 copies 6; the header 3
// wants 4 bytes with only 2 left. Each case would write past the 4-byte row or read past the
// input, and is refused.
TEST(ByteRun1, RunsPastTheRowAreRefused) {
  const uint8_t replicate[] = {0xFB, 7};  // six bytes into a row of four
  const uint8_t literal[] = {5, 1, 2, 3, 4, 5, 6};
  const uint8_t shortInput[] = {3, 1, 2};
  uint8_t out[4];
  size_t position = 0;
  EXPECT_FALSE(UnpackByteRun1(replicate, sizeof replicate, &position, out, 4));
  EXPECT_FALSE(UnpackByteRun1(literal, sizeof literal, &position, out, 4));
  EXPECT_FALSE(UnpackByteRun1(shortInput, sizeof shortInput, &position, out, 4));
}

// The run of 300 nines and the run of four 3s must be packed as replicate runs for the output to
// stay under 20 bytes. Unpacking must give the row back and use every packed byte.
TEST(ByteRun1, PackingRoundTripsAndUsesReplicateRuns) {
  std::vector<uint8_t> row = {1, 2, 3, 3, 3, 3, 4, 5, 5, 6};
  row.insert(row.end(), 300, 9);
  std::vector<uint8_t> packed;
  PackByteRun1(row.data(), row.size(), packed);
  EXPECT_LT(packed.size(), 20u);
  std::vector<uint8_t> back(row.size());
  size_t position = 0;
  ASSERT_TRUE(UnpackByteRun1(packed.data(), packed.size(), &position, back.data(), back.size()));
  EXPECT_EQ(back, row);
  EXPECT_EQ(position, packed.size());
}

TEST(IlbmReader, ExtraHalfBriteHalvesTheFirst32Entries) {
  // CAMG 0x80 with six planes: values 32 to 63 use entry v - 32 with every channel halved. Value
  // 33 turns 0xFF8043 into 0x7F4021, since 0xFF >> 1 is 0x7F, 0x80 >> 1 is 0x40 and 0x43 >> 1 is
  // 0x21.
  IlbmSpec spec{.width = 3, .height = 1, .planes = 6, .camg = 0x80};
  for (uint32_t i = 0; i < 32; ++i) spec.cmap.push_back(0x10 * i + 0x0F0F01 * (i & 3) + 0x8000);
  spec.cmap[1] = 0xFF8043;
  spec.values = {33, 1, 63};
  LoadedPicture picture;
  ASSERT_EQ(LoadBytes(testing::MakeIlbm(spec), picture), ERR_NONE);
  EXPECT_EQ(picture.pixels->At(0, 0), 0x7F4021u);
  EXPECT_EQ(picture.pixels->At(1, 0), 0xFF8043u);
  EXPECT_EQ(picture.pixels->At(2, 0), (spec.cmap[31] >> 1) & 0x7F7F7F);
}

TEST(IlbmReader, HamSetsOneComponentAndKeepsTheOthers) {
  // Under CAMG 0x800 the top two bits pick the operation: 00 a palette entry, 01 blue, 10 red, 11
  // green, each set to the low four bits shifted left by 4. So 0x1A is 01 with A and gives blue
  // 0xA0.
  IlbmSpec spec{.width = 5, .height = 2, .planes = 6, .cmap = std::vector<uint32_t>(16, 0), .camg = 0x800};
  spec.cmap[3] = 0x123456;
  // $2F: red $F0 from black; $13: blue $30; $03: entry 3; $35: green $50; second row $1A.
  spec.values = {0x2F, 0x13, 0x03, 0x35, 0x2F, 0x1A, 0, 0, 0, 0};
  LoadedPicture picture;
  ASSERT_EQ(LoadBytes(testing::MakeIlbm(spec), picture), ERR_NONE);
  EXPECT_EQ(picture.pixels->At(0, 0), 0xF00000u);
  EXPECT_EQ(picture.pixels->At(1, 0), 0xF00030u);
  EXPECT_EQ(picture.pixels->At(2, 0), 0x123456u);
  EXPECT_EQ(picture.pixels->At(3, 0), 0x125056u);
  EXPECT_EQ(picture.pixels->At(4, 0), 0xF05056u);
  EXPECT_EQ(picture.pixels->At(0, 1), 0x0000A0u);  // every row starts from black

  spec.planes = 8;  // HAM8: control bits v >> 6, six-bit values shifted by 2
  spec.cmap.assign(64, 0);
  // With HAM8, 0x80 | 0x3F sets red to 0x3F << 2 = 0xFC, 0x40 | 0x01 sets blue 0x04, and 0xC0 |
  // 0x20 sets green 0x80.
  spec.values = {0x80 | 0x3F, 0x40 | 0x01, 0xC0 | 0x20, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(LoadBytes(testing::MakeIlbm(spec), picture), ERR_NONE);
  EXPECT_EQ(picture.pixels->At(0, 0), 0xFC0000u);
  EXPECT_EQ(picture.pixels->At(1, 0), 0xFC0004u);
  EXPECT_EQ(picture.pixels->At(2, 0), 0xFC8004u);
}

// Entries 1 and 2 share 0x102030, so only pixels of the transparent entry 2 may take the key.
// Taken together, these tests show the reader trying 0xA8A8A8, 0xA8A8B7 and 0xA8A8C6 in that order
// and keeping the first that no shown entry uses.
TEST(IlbmReader, TransparentColourBecomesAUniqueKey) {
  // An odd-sized chunk with its pad byte before the body.
  const IlbmSpec spec{.width = 4, .height = 1, .planes = 2, .masking = 2, .transparent = 2,
                      .cmap = {0xA8A8A8, 0x102030, 0x102030, 0xA8A8B7}, .values = {0, 1, 2, 3},
                      .extraChunks = testing::IffChunk("ANNO", "abc")};
  LoadedPicture picture;
  ASSERT_EQ(LoadBytes(testing::MakeIlbm(spec), picture, true), ERR_NONE);
  EXPECT_EQ(picture.keyColour, 0xA8A8C6);  // $A8A8A8 and $A8A8B7 are taken
  EXPECT_EQ(picture.pixels->At(1, 0), 0x102030u);
  EXPECT_EQ(picture.pixels->At(2, 0), 0xA8A8C6u);
  // Without the request the file's colours stay.
  ASSERT_EQ(LoadBytes(testing::MakeIlbm(spec), picture, false), ERR_NONE);
  EXPECT_EQ(picture.keyColour, -1);
  EXPECT_EQ(picture.pixels->At(2, 0), 0x102030u);
}

// A width of 16 gives two bytes per plane row, and each row holds plane 0 and then the mask plane.
// The mask is consumed each row but adds no colour bit, so the pixels take only entry 0 or 1.
TEST(IlbmReader, PackedBodyWithMaskPlane) {
  // Row: plane 0 then the mask plane, two bytes each.
  const IlbmSpec spec{.width = 16, .height = 2, .planes = 1, .masking = 1, .compression = 1,
                      .cmap = {0x000000, 0xFFFFFF}, .body = std::string("\xFF\xF0\x01\xAA\x55\xFF\x0F\xFF\xFF", 9)};
  LoadedPicture picture;
  ASSERT_EQ(LoadBytes(testing::MakeIlbm(spec), picture), ERR_NONE);
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(picture.pixels->At(x, 0), x % 8 < 4 ? 0xFFFFFFu : 0u) << x;
    EXPECT_EQ(picture.pixels->At(x, 1), x % 8 >= 4 ? 0xFFFFFFu : 0u) << x;
  }
}

// Each case changes base and must fail with its code and no pixels. ERR_LOADPICTURE2 marks layouts
// the reader refuses, and ERR_IMAGEERROR marks damaged or oversized data. The plane cases give
// bodies of planes × 2 rows × 2 bytes (12 planes: 48 bytes), so the plane count is the only fault.
// 65535 × 1025 = 67,173,375 pixels is just over the cap.
TEST(IlbmReader, HostileHeadersEndWithAnError) {
  IlbmSpec base;
  base.values.assign(base.width * base.height, 1);
  base.cmap = {0, 0xFFFFFF, 0xFF0000, 0x00FF00};
  struct Case {
    const char* name;
    ErrorCode expected;
    void (*change)(IlbmSpec&);
  };
  const Case cases[] = {
      {"cmap of 257 entries", ERR_IMAGEERROR, [](IlbmSpec& s) { s.cmap.assign(257, 0); }},
      {"transparent index outside the palette", ERR_IMAGEERROR, [](IlbmSpec& s) { s.masking = 2; s.transparent = 9; }},
      {"12 planes", ERR_LOADPICTURE2, [](IlbmSpec& s) { s.planes = 12; s.body = std::string(48, '\0'); }},
      {"23 planes", ERR_LOADPICTURE2, [](IlbmSpec& s) { s.planes = 23; s.body = std::string(92, '\0'); }},
      {"33 planes", ERR_LOADPICTURE2, [](IlbmSpec& s) { s.planes = 33; s.body = std::string(132, '\0'); }},
      {"no planes", ERR_LOADPICTURE2, [](IlbmSpec& s) { s.planes = 0; s.body = "x"; }},
      {"run past the row", ERR_IMAGEERROR, [](IlbmSpec& s) { s.compression = 1; s.body = std::string("\xF0\x01", 2); }},
      {"body ends early", ERR_IMAGEERROR, [](IlbmSpec& s) { s.body = std::string(5, '\0'); }},
      {"packed body ends early", ERR_IMAGEERROR, [](IlbmSpec& s) { s.compression = 1; s.body = std::string("\x01\xAA\xBB", 3); }},
      {"pixel count beyond the cap", ERR_IMAGEERROR, [](IlbmSpec& s) { s.width = 65535; s.height = 1025; s.body = "x"; }},
      {"zero height", ERR_IMAGEERROR, [](IlbmSpec& s) { s.height = 0; s.body = "x"; }},
      {"unknown compression", ERR_LOADPICTURE2, [](IlbmSpec& s) { s.compression = 2; }},
  };
  for (const Case& c : cases) {
    IlbmSpec spec = base;
    c.change(spec);
    LoadedPicture picture;
    EXPECT_EQ(LoadBytes(testing::MakeIlbm(spec), picture, true), c.expected) << c.name;
    EXPECT_EQ(picture.pixels, nullptr) << c.name;
  }
  // A chunk size running past the file.
  std::string file = testing::MakeIlbm(base);
  // Byte 16 is the top byte of BMHD's big-endian size (FORM, size, ILBM and BMHD take bytes 0 to
  // 15), so 0x7F makes that chunk claim far more bytes than the file holds.
  file[16] = '\x7F';
  LoadedPicture picture;
  EXPECT_EQ(LoadBytes(file, picture), ERR_IMAGEERROR);
}

TEST(BmpReader, PalettedRowsAndRle8) {
  BmpSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.bits = 4;
  spec.coloursUsed = 3;
  spec.palette = {0x000000, 0x112233, 0xA0B0C0};
  spec.pixels = std::string("\x12\x00\x00\x00\x21\x10\x00\x00", 8);  // bottom row first
  LoadedPicture picture;
  // The 12-byte header has no colour count: its three entries (of three bytes) are those
  // before the pixels, though 4 bits could use 16.
  for (uint32_t infoSize : {40u, 12u}) {
    spec.infoSize = infoSize;
    ASSERT_EQ(LoadBytes(testing::MakeBmp(spec), picture), ERR_NONE) << infoSize;
    EXPECT_EQ(picture.pixels->At(0, 1), 0x112233u) << infoSize;
    EXPECT_EQ(picture.pixels->At(1, 1), 0xA0B0C0u) << infoSize;
    EXPECT_EQ(picture.pixels->At(0, 0), 0xA0B0C0u) << infoSize;
    EXPECT_EQ(picture.pixels->At(2, 0), 0x112233u) << infoSize;
    // Only coloursUsed entries are read. Under the 12-byte header the count comes from the gap
    // before the pixels, (35 - 14 - 12) / 3 = 3, so the pixel bytes are never taken as a fourth
    // entry.
    EXPECT_EQ(picture.palette[3], 0u) << infoSize;  // not read from the pixels
  }
  spec.infoSize = 40;

  spec.bits = 8;
  spec.compression = 1;
  spec.width = 5;
  spec.height = 3;
  // Bottom row: three literal indices 1 (padded), a run of one 2, a run of one 1, end of line;
  // next row: move right by one, a run of two 2, end of picture.
  spec.pixels = std::string("\x00\x03\x01\x01\x01\x00\x01\x02\x01\x01\x00\x00\x00\x02\x01\x00\x02\x02\x00\x01", 20);
  ASSERT_EQ(LoadBytes(testing::MakeBmp(spec), picture), ERR_NONE);
  const uint32_t k = 0x000000, a = 0x112233, b = 0xA0B0C0;
  // Listed top row first, so expected[2] is the bottom row, decoded first. The pixel skipped by
  // the move and the whole untouched top row are black.
  const uint32_t expected[3][5] = {{k, k, k, k, k}, {k, b, b, k, k}, {a, a, a, b, a}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(picture.pixels->At(x, y), expected[y][x]) << x << "," << y;
}

// Each case starts from a 2 × 2, 24-bit picture with 16 pixel bytes. That is enough, since each
// 6-byte row is padded to 8, so only the changed field can cause the failure. INT32_MIN has no
// positive int32 counterpart.
TEST(BmpReader, HostileHeadersEndWithAnError) {
  struct Case {
    const char* name;
    ErrorCode expected;
    void (*change)(BmpSpec&);
  };
  const Case cases[] = {
      {"colour count above 256", ERR_IMAGEERROR, [](BmpSpec& s) { s.bits = 8; s.coloursUsed = 300; s.palette.assign(300, 0); }},
      {"palette past the file", ERR_IMAGEERROR, [](BmpSpec& s) { s.bits = 8; s.coloursUsed = 200; s.palette.assign(2, 0); s.pixels = ""; }},
      {"header size absurd", ERR_IMAGEERROR, [](BmpSpec& s) { s.infoSize = 0x7FFFFFF0; }},
      {"header of 16 bytes", ERR_LOADPICTURE2, [](BmpSpec& s) { s.infoSize = 16; }},
      {"12-byte header with 32 bits", ERR_LOADPICTURE2, [](BmpSpec& s) { s.infoSize = 12; s.bits = 32; }},
      {"12-byte header's palette past the file", ERR_IMAGEERROR, [](BmpSpec& s) { s.infoSize = 12; s.bits = 8; s.pixels = ""; }},
      {"bit fields on 24 bits", ERR_LOADPICTURE2, [](BmpSpec& s) { s.compression = 3; }},
      {"bit fields past the file", ERR_IMAGEERROR, [](BmpSpec& s) { s.bits = 16; s.compression = 3; s.pixels = "\x01"; }},
      {"15 bits", ERR_LOADPICTURE2, [](BmpSpec& s) { s.bits = 15; }},
      {"RLE4", ERR_LOADPICTURE2, [](BmpSpec& s) { s.bits = 4; s.compression = 2; s.palette.assign(16, 0); }},
      {"pixels missing", ERR_IMAGEERROR, [](BmpSpec& s) { s.pixels = std::string(10, '\0'); }},
      {"width beyond the cap", ERR_IMAGEERROR, [](BmpSpec& s) { s.width = 70000000; }},
      {"negative width", ERR_IMAGEERROR, [](BmpSpec& s) { s.width = -2; }},
      {"most negative height", ERR_IMAGEERROR, [](BmpSpec& s) { s.height = INT32_MIN; }},
      {"pixel count beyond the cap", ERR_IMAGEERROR, [](BmpSpec& s) { s.width = 16000; s.height = 16000; }},
      {"RLE8 stored top-down", ERR_IMAGEERROR, [](BmpSpec& s) { s.bits = 8; s.compression = 1; s.height = -2; s.palette.assign(2, 0); }},
      {"RLE8 data ends", ERR_IMAGEERROR, [](BmpSpec& s) { s.bits = 8; s.compression = 1; s.palette.assign(2, 0); s.pixels = "\x05"; }},
  };
  for (const Case& c : cases) {
    BmpSpec spec;
    spec.pixels = std::string(16, '\x40');
    c.change(spec);
    LoadedPicture picture;
    EXPECT_EQ(LoadBytes(testing::MakeBmp(spec), picture), c.expected) << c.name;
    EXPECT_EQ(picture.pixels, nullptr) << c.name;
  }
}

// A 3 × 2 frame sits at (1, 1) on a 5 × 4 screen, and background entry 3 fills the rest with
// white. Entry 2 shares 0x336699 with entry 1, so it is given the unused key 0xA8A8A8. For
// example, At(2, 1) is frame pixel (1, 0), index 2, which gives the key.
TEST(GifReader, BackgroundFillsTheScreenAndTheKeyIsUnique) {
  GifSpec spec;
  spec.width = 5;
  spec.height = 4;
  spec.global = {0x000000, 0x336699, 0x336699, 0xFFFFFF};
  spec.background = 3;
  spec.transparent = 2;
  spec.x = 1;
  spec.y = 1;
  spec.frameWidth = 3;
  spec.frameHeight = 2;
  spec.indices = {1, 2, 0, 2, 1, 1};
  LoadedPicture picture;
  ASSERT_EQ(LoadBytes(testing::MakeGif(spec), picture, true), ERR_NONE);
  EXPECT_EQ(picture.pixels->At(0, 0), 0xFFFFFFu);  // background
  EXPECT_EQ(picture.pixels->At(4, 3), 0xFFFFFFu);
  EXPECT_EQ(picture.pixels->At(1, 1), 0x336699u);
  EXPECT_EQ(picture.keyColour, 0xA8A8A8);  // entry 2 shared its colour with entry 1
  EXPECT_EQ(picture.pixels->At(2, 1), 0xA8A8A8u);
  EXPECT_EQ(picture.pixels->At(3, 1), 0x000000u);
  EXPECT_EQ(picture.pixels->At(1, 2), 0xA8A8A8u);
}

// Index 9 needs a table of 16 entries, hence code size 4 and the zero padding. Entry y is 0x010101
// × y, so each screen row y must show that value once the passes are put back in order.
TEST(GifReader, InterlacedRowsComeInOrder) {
  GifSpec spec;
  spec.width = spec.frameWidth = 1;
  spec.height = spec.frameHeight = 10;
  spec.interlaced = true;
  spec.global = {0, 0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606, 0x070707,
                 0x080808, 0x090909, 0x0A0A0A, 0, 0, 0, 0, 0};
  spec.minimumCodeSize = 4;
  // Stored rows: pass 1 rows 0, 8; pass 2 row 4; pass 3 rows 2, 6; pass 4 rows 1, 3, 5, 7, 9.
  spec.indices = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  LoadedPicture picture;
  ASSERT_EQ(LoadBytes(testing::MakeGif(spec), picture), ERR_NONE);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(picture.pixels->At(0, y), 0x010101u * y) << y;
}

// Each case changes a size or replaces the LZW data of a 4 × 3 frame with 12 indices. Both
// oversized cases pass the cap: 60000 × 60000 and 65535 × 65535 pixels.
TEST(GifReader, HostileFilesEndWithAnError) {
  struct Case {
    const char* name;
    ErrorCode expected;
    void (*change)(GifSpec&);
  };
  const Case cases[] = {
      {"empty rectangle", ERR_IMAGEERROR, [](GifSpec& s) { s.frameWidth = 0; s.indices.clear(); s.data = std::string("\x01\x00\x00", 3); }},
      {"code size 12", ERR_IMAGEERROR, [](GifSpec& s) { s.minimumCodeSize = 12; s.data = std::string("\x02\x00\x10\x00", 4); }},
      {"code size 0", ERR_IMAGEERROR, [](GifSpec& s) { s.minimumCodeSize = 0; s.data = std::string("\x01\x00\x00", 3); }},
      {"too few pixels", ERR_IMAGEERROR, [](GifSpec& s) { s.data = std::string("\x01\x04\x00", 3); }},
      {"invalid code", ERR_IMAGEERROR, [](GifSpec& s) { s.data = std::string("\x02\x3C\x00\x00", 4); }},
      {"screen beyond the cap", ERR_IMAGEERROR, [](GifSpec& s) { s.width = 60000; s.height = 60000; }},
      {"frame beyond the cap", ERR_IMAGEERROR, [](GifSpec& s) { s.frameWidth = 65535; s.frameHeight = 65535; }},
      {"no image", ERR_IMAGEERROR, [](GifSpec& s) { s.data = "\x00"; s.frameWidth = 9; }},
  };
  for (const Case& c : cases) {
    GifSpec spec;
    spec.global = {0, 0xFF0000, 0x00FF00, 0x0000FF};
    spec.indices = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    c.change(spec);
    LoadedPicture picture;
    EXPECT_EQ(LoadBytes(testing::MakeGif(spec), picture, true), c.expected) << c.name;
    EXPECT_EQ(picture.pixels, nullptr) << c.name;
  }
}

// A JPEG with junk after its header, and one cut off after the header, must both come back as an
// error code.
TEST(JpegReader, CorruptAndTruncatedFilesFailWithoutEndingTheProcess) {
  std::string header("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
  LoadedPicture picture;
  EXPECT_EQ(LoadBytes(header + "garbage that is no marker", picture), ERR_IMAGEERROR);
  EXPECT_EQ(LoadBytes(header, picture), ERR_IMAGEERROR);
  EXPECT_EQ(picture.pixels, nullptr);
}

// A valid PNG signature and header chunk claiming the given size, then nothing.
std::string PngHeader(uint32_t width, uint32_t height) {
  std::string chunk = "IHDR";
  testing::BE(chunk, width, 4);
  testing::BE(chunk, height, 4);
  chunk += std::string("\x08\x02\x00\x00\x00", 5);
  std::string file("\x89PNG\r\n\x1A\n", 8);
  testing::BE(file, 13, 4);
  file += chunk;
  // The CRC covers the chunk type and data, not the length of 13 written before them.
  testing::BE(file, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()))), 4);
  // The start of an empty image data chunk, where the header's reading stops.
  testing::BE(file, 0, 4);
  return file + "IDAT";
}

// The sizes are one row past the cap, a single column one past it, and two 31-bit sides whose
// product needs 62 bits. Clearing the error text first means the search finds this call's message,
// which names the size limit and not the absent image data.
TEST(PngReader, SizesBeyondTheCapAreRefused) {
  LoadedPicture picture;
  for (auto [width, height] : {std::pair<uint32_t, uint32_t>{65536, 1025}, {1, 67108865}, {0x7FFFFFFF, 0x7FFFFFFF}}) {
    SetErrorText("");
    EXPECT_EQ(LoadBytes(PngHeader(width, height), picture), ERR_IMAGEERROR) << width << "x" << height;
    EXPECT_EQ(picture.pixels, nullptr);
    // Refused for the size, not for the missing image data.
    EXPECT_NE(ProcessErrorState().Arguments().text.find("pixels a picture may have"), std::string::npos);
  }
}

TEST(JpegReader, SizesBeyondTheCapAreRefused) {
  ExportedPicture small{8, 8, std::vector<uint32_t>(64, 0xFF808080u), false, false};
  std::vector<uint8_t> jpeg;
  ASSERT_EQ(WriteJpeg(small, {}, jpeg), ERR_NONE);
  std::string bytes(jpeg.begin(), jpeg.end());
  LoadedPicture picture;
  ASSERT_EQ(LoadBytes(bytes, picture), ERR_NONE);
  const size_t sof = bytes.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // The width and height follow the marker at offsets 5 to 8, and 0x7F7F is 32639 per side. Its
  // square, about 1.07 billion, is far over the cap.
  bytes[sof + 5] = bytes[sof + 6] = bytes[sof + 7] = bytes[sof + 8] = '\x7F';  // 32639 x 32639
  LoadedPicture huge;
  EXPECT_EQ(LoadBytes(bytes, huge), ERR_IMAGEERROR);
  EXPECT_EQ(huge.pixels, nullptr);
}

TEST(PngReader, CorruptFilesFail) {
  LoadedPicture picture;
  EXPECT_EQ(LoadBytes("\x89PNG\r\n\x1A\nnot really", picture), ERR_IMAGEERROR);
  EXPECT_EQ(picture.pixels, nullptr);
}

// Without a request for transparency, a GIF's transparent index still gives a key. Blue is used
// only by that entry, so the key is its own colour and keyIsOwnTransparency is set. Index 7 is
// past the four-entry table, so it gives no key.
TEST(GifReader, TheTransparentIndexIsAKeyWithoutBeingAsked) {
  GifSpec spec;
  spec.global = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  spec.transparent = 3;
  spec.indices = {0, 1, 2, 3, 3, 1, 2, 0, 0, 0, 3, 3};
  LoadedPicture picture;
  ASSERT_EQ(LoadBytes(testing::MakeGif(spec), picture, false), ERR_NONE);
  EXPECT_EQ(picture.keyColour, 0x0000FF);  // no pixel that shows is blue: the entry's own colour
  EXPECT_TRUE(picture.keyIsOwnTransparency);
  EXPECT_EQ(picture.pixels->At(3, 0), 0x0000FFu);
  EXPECT_EQ(picture.pixels->At(2, 0), 0x00FF00u);
  // Without a transparent index there is no key; one beyond the colour table marks nothing.
  for (int transparent : {-1, 7}) {
    spec.transparent = transparent;
    ASSERT_EQ(LoadBytes(testing::MakeGif(spec), picture, true), ERR_NONE) << transparent;
    EXPECT_EQ(picture.keyColour, -1) << transparent;
    EXPECT_FALSE(picture.keyIsOwnTransparency) << transparent;
    EXPECT_EQ(picture.pixels->At(3, 0), 0x0000FFu) << transparent;
  }
}

// The frame covers columns 0 to 2 of a 5 × 3 screen, and columns 3 and 4 show background entry 0,
// which is white. Once the background is entry 3, no white shows except where transparent, so the
// entry's own white serves as the key.
TEST(GifReader, TheKeyAvoidsTheColoursThatShow) {
  // The transparent entry is white, and so is the background around the frame: the key must
  // be a colour of its own, or the mask would hide the background as well.
  GifSpec spec{.width = 5, .height = 3, .global = {0xFFFFFF, 0xA8A8A8, 0x102030, 0xFFFFFF}, .background = 0,
               .transparent = 3, .frameWidth = 3, .frameHeight = 3, .indices = {3, 1, 2, 2, 3, 1, 1, 2, 3}};
  LoadedPicture picture;
  ASSERT_EQ(LoadBytes(testing::MakeGif(spec), picture), ERR_NONE);
  EXPECT_EQ(picture.keyColour, 0xA8A8B7);  // $A8A8A8 shows as entry 1
  EXPECT_EQ(picture.pixels->At(0, 0), 0xA8A8B7u);
  EXPECT_EQ(picture.pixels->At(4, 0), 0xFFFFFFu);
  EXPECT_EQ(picture.pixels->At(1, 0), 0xA8A8A8u);
  // With the background of the transparent index, the background is transparent too.
  spec.background = 3;
  ASSERT_EQ(LoadBytes(testing::MakeGif(spec), picture), ERR_NONE);
  EXPECT_EQ(picture.keyColour, 0xFFFFFF);
  EXPECT_EQ(picture.pixels->At(4, 2), 0xFFFFFFu);
}

// The 4 × 3 frame is placed on a 4 × 3 screen with a red background, and only the overlap shows.
// At (2, 1) that is frame rows 0 and 1, columns 0 and 1: black and green, then green and green.
// DecodeGif must report the frame already clipped, with exactly width × height indices.
TEST(GifReader, FramesPastTheScreenAreClipped) {
  GifSpec spec;
  spec.global = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  spec.background = 1;
  spec.indices = {0, 2, 3, 0, 2, 2, 3, 3, 0, 0, 2, 3};  // 4 x 3
  const struct {
    uint32_t x, y;
    std::vector<uint32_t> expected;  // the 4 x 3 screen
  } cases[] = {
      {2, 1, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,
              0xFF0000, 0xFF0000, 0x000000, 0x00FF00,
              0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00}},
      {0, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,
              0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000,
              0x000000, 0x00FF00, 0x0000FF, 0x000000}},
      {4, 0, std::vector<uint32_t>(12, 0xFF0000)},      // wholly outside: the background only
      {1, 65000, std::vector<uint32_t>(12, 0xFF0000)},
  };
  for (const auto& c : cases) {
    spec.x = c.x;
    spec.y = c.y;
    LoadedPicture picture;
    ASSERT_EQ(LoadBytes(testing::MakeGif(spec), picture), ERR_NONE) << c.x << "," << c.y;
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(picture.pixels->At(x, y), c.expected[y * 4 + x]) << c.x << "," << c.y;
    const std::string bytes = testing::MakeGif(spec);
    GifImage image;
    ASSERT_EQ(DecodeGif(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1, image), ERR_NONE);
    const GifFrame& frame = image.frames.front();
    EXPECT_LE(frame.x + frame.width, 4);
    EXPECT_LE(frame.y + frame.height, 3);
    EXPECT_EQ(frame.indices.size(), static_cast<size_t>(frame.width) * frame.height);
  }
}

// 16- and 32-bit BMPs: the fixed layouts of BI_RGB and the masks of BI_BITFIELDS, wherever the
// file keeps them. Alpha -1: no alpha plane.
TEST(BmpReader, SixteenAndThirtyTwoBitsThroughTheirMasks) {
  struct Case {
    const char* name;
    BmpSpec spec;
    std::vector<uint32_t> colours;  // the first row
    std::vector<int> alpha;
  };
  // Each helper repeats the row for the default height of 2, with rows padded to four bytes; for
  // example, three 16-bit pixels take 8 bytes.
  const auto row16 = [](std::vector<uint32_t> v) { return testing::MaskedRows({v, v}, 2); };
  const auto row32 = [](std::vector<uint32_t> v) { return testing::MaskedRows({v, v}, 4); };
  // For 10-10-10-2, 0x7FF00200 masks to red 0x3FF, green 0 and blue 0x200. Their top eight bits
  // give 0xFF0080, and the alpha field of 1 out of 3 scales to 0x55.
  const Case cases[] = {
      // 5-5-5 with the top bit unused; 16 becomes 16 << 3 | 16 >> 2.
      {"16 bits plain", {.width = 3, .bits = 16, .pixels = row16({0x7FFF, 0x801F, 0x4210})},
       {0xFFFFFF, 0x0000FF, 0x848484}, {-1}},
      // 5-6-5 masks after the 40-byte header; a 6-bit 20 becomes 20 << 2 | 20 >> 4.
      {"5-6-5 after the header", {.width = 3, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
                                  .pixels = row16({0xF800, 0x07E0, 20 << 5})},
       {0xFF0000, 0x00FF00, 0x005100}, {-1}},
      // Masks in any order, here red in the low byte.
      {"32 bits, masks reversed", {.width = 2, .bits = 32, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000},
                                   .pixels = row32({0x00123456, 0x00FF0000})},
       {0x563412, 0x0000FF}, {-1}},
      // 4-4-4-4 with the masks in a version 3 header: 4-bit values fill their low bits.
      {"4-4-4-4 in the header", {.width = 2, .bits = 16, .compression = 3, .infoSize = 56,
                                 .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}, .pixels = row16({0xF1E2, 0x0F00})},
       {0x11EE22, 0xFF0000}, {0xFF, 0x00}},
      // Alpha masks after a 40-byte header with compression 6.
      {"alpha bit fields", {.width = 2, .bits = 32, .compression = 6, .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                            .pixels = row32({0x80102030, 0x00FFFFFF})},
       {0x102030, 0xFFFFFF}, {0x80, 0x00}},
      // 10-bit channels keep their top 8 bits; a 2-bit alpha of 1 is 0x55.
      {"10-10-10-2", {.width = 2, .bits = 32, .compression = 3, .infoSize = 124,
                      .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
                      .pixels = row32({0x7FF00200, 0xC00FFC01})},
       {0xFF0080, 0x00FF00}, {0x55, 0xFF}},
      // BI_RGB 32 bits: the fourth byte is alpha once any pixel has it...
      {"32 bits plain with alpha", {.width = 2, .bits = 32, .pixels = row32({0x00102030, 0x7F405060})},
       {0x102030, 0x405060}, {0x00, 0x7F}},
      // ...and means nothing when it is 0 everywhere.
      {"32 bits plain, fourth byte 0", {.width = 2, .bits = 32, .pixels = row32({0x00102030, 0x00405060})},
       {0x102030, 0x405060}, {-1}},
      // Bit fields with an alpha mask keep it even when it is 0 everywhere, as the tools do.
      {"alpha mask, all 0", {.width = 2, .bits = 32, .compression = 3, .infoSize = 108,
                             .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, .pixels = row32({0x00102030, 0x00405060})},
       {0x102030, 0x405060}, {0x00, 0x00}},
  };
  for (const Case& c : cases) {
    LoadedPicture picture;
    ASSERT_EQ(LoadBytes(testing::MakeBmp(c.spec), picture), ERR_NONE) << c.name;
    for (size_t x = 0; x < c.colours.size(); ++x) {
      EXPECT_EQ(picture.pixels->At(static_cast<int32_t>(x), 0), c.colours[x]) << c.name << " " << x;
    }
    // An alpha list starting with -1 expects no alpha plane; otherwise row 0 of the plane is
    // compared value by value.
    if (c.alpha[0] < 0) {
      EXPECT_EQ(picture.alpha, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(picture.alpha, nullptr) << c.name;
    for (size_t x = 0; x < c.alpha.size(); ++x) {
      EXPECT_EQ(picture.alpha->Row(0)[x], c.alpha[x]) << c.name << " " << x;
    }
  }
}

// Two kinds the tool reads but does not write: 16-bit BI_RGB, and bit fields whose masks
// follow the 40-byte header.
TEST(BmpReader, HandMadeSixteenBitFilesAsTheToolReadsThem) {
  if (!testing::HaveTool("ppmtoppm")) GTEST_SKIP() << "no netpbm";
  testing::TempFolder folder;
  std::vector<std::vector<uint32_t>> rows;
  for (uint32_t y = 0; y < 8; ++y) {
    rows.emplace_back();
    for (uint32_t x = 0; x < 9; ++x) rows.back().push_back((y * 0x2345 + x * 0x0F1B) & 0xFFFF);
  }
  const BmpSpec specs[] = {
      {.width = 9, .height = 8, .bits = 16, .pixels = testing::MaskedRows(rows, 2)},
      {.width = 9, .height = 8, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
       .pixels = testing::MaskedRows(rows, 2)},
  };
  for (const BmpSpec& spec : specs) {
    const std::string file = folder / "hand.bmp";
    testing::WriteFileBytes(file, testing::MakeBmp(spec));
    testing::RgbPicture tool;
    if (!testing::ToolPicture(testing::Convert() + " " + file + " ppm:-", tool)) GTEST_SKIP() << "no ImageMagick";
    LoadedPicture picture;
    ASSERT_EQ(LoadBytes(testing::ReadFileBytes(file), picture), ERR_NONE);
    EXPECT_EQ(testing::MaxChannelDifference(testing::FromLoaded(picture), tool), 0) << spec.compression;
  }
}

// Each pixel is stored blue, green, red, so bytes 01 02 03 give 0x030201. The 6-byte row is padded
// to 8.
TEST(BmpReader, TwentyFourBitsUnderTheTwelveByteHeader) {
  LoadedPicture picture;
  ASSERT_EQ(LoadBytes(testing::MakeBmp({.width = 2, .height = 1, .bits = 24, .infoSize = 12,
                                        .pixels = std::string("\x01\x02\x03\x04\x05\x06\0\0", 8)}),
                      picture),
            ERR_NONE);
  EXPECT_EQ(picture.pixels->At(0, 0), 0x030201u);
  EXPECT_EQ(picture.pixels->At(1, 0), 0x060504u);
}

// The cap is on the pixel count: long thin pictures load in every format.
TEST(SizeCap, LongSidesLoadWithinThePixelCount) {
  constexpr uint32_t kLong = 65535;
  std::vector<std::string> files;
  ExportedPicture row{static_cast<int32_t>(kLong), 1, std::vector<uint32_t>(kLong, 0xFF00FF00u), false, false};
  std::vector<uint8_t> png;
  ASSERT_EQ(WritePng(row, png), ERR_NONE);
  files.emplace_back(png.begin(), png.end());
  GifSpec gif{.width = kLong, .height = 1, .global = {0, 0x00FF00}, .frameWidth = kLong, .frameHeight = 1,
              .indices = std::vector<uint8_t>(kLong, 1)};
  files.push_back(testing::MakeGif(gif));
  files.push_back(testing::MakeBmp({.width = kLong, .height = 1, .pixels = std::string((kLong * 3 + 3) / 4 * 4, '\0')}));
  IlbmSpec ilbm{.width = kLong, .height = 1, .planes = 1, .cmap = {0x00FF00, 0}, .body = std::string(65536 / 8, '\0')};
  files.push_back(testing::MakeIlbm(ilbm));
  for (const std::string& file : files) {
    LoadedPicture picture;
    ASSERT_EQ(LoadBytes(file, picture), ERR_NONE) << file.substr(0, 4);
    EXPECT_EQ(picture.Width(), static_cast<int32_t>(kLong));
    EXPECT_EQ(picture.pixels->At(kLong - 1, 0) & 0xFFFFFF, file[0] == 'B' ? 0u : 0x00FF00u);
  }
  // The cap is 67108864 pixels: 65535 × 1024 = 67,107,840 passes, 65535 × 1025 fails, and one more
  // pixel in a single row fails. Sides of 2^40 are refused as well.
  EXPECT_EQ(CheckPictureSize(kLong, 1024), ERR_NONE);
  EXPECT_EQ(CheckPictureSize(kLong, 1025), ERR_IMAGEERROR);
  EXPECT_EQ(CheckPictureSize(67108864, 1), ERR_NONE);
  EXPECT_EQ(CheckPictureSize(67108865, 1), ERR_IMAGEERROR);
  EXPECT_EQ(CheckPictureSize(int64_t{1} << 40, int64_t{1} << 40), ERR_IMAGEERROR);
}

TEST(SizeCap, TheErrorNamesTheFileAndTheLimit) {
  testing::TempFolder folder;
  const std::string file = folder / "wide.bmp";
  testing::WriteFileBytes(file, testing::MakeBmp({.width = 70000, .height = 1000, .pixels = "x"}));
  LoadedPicture picture;
  ASSERT_EQ(LoadPicture(file, {}, picture), ERR_IMAGEERROR);
  // The stored text is the full path with the size and cap. FormatError shows the file name alone
  // in its message.
  EXPECT_EQ(ProcessErrorState().Arguments().text, file + " (70000 x 1000 is more than the 67108864 pixels a picture may have)");
  EXPECT_EQ(FormatError(ERR_IMAGEERROR),
            "Error in image data in file wide.bmp (70000 x 1000 is more than the 67108864 pixels a picture may have)!");
  // Other failures name the file alone.
  testing::WriteFileBytes(file, testing::MakeBmp({.width = 4, .height = 4, .pixels = "x"}));
  // A 4 × 4 picture with one pixel byte fails for missing data, and then the text is the path
  // alone. A missing file gives ERR_READFILE with its path.
  ASSERT_EQ(LoadPicture(file, {}, picture), ERR_IMAGEERROR);
  EXPECT_EQ(ProcessErrorState().Arguments().text, file);
  EXPECT_EQ(LoadPicture(folder / "missing.bmp", {}, picture), ERR_READFILE);
  EXPECT_EQ(ProcessErrorState().Arguments().text, folder / "missing.bmp");
}

}  // namespace
}  // namespace tembrovia::formats
