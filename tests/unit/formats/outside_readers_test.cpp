// Our readers against files that netpbm and ImageMagick write: every pixel as the tools
// themselves decode it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "formats/gif_decoder.h"
#include "formats/picture_io.h"
#include "picture_fixtures.h"

namespace tembrovia::formats {
namespace {

using testing::RgbPicture;

#define REQUIRE_TOOLS(...)                                                     \
  for (const char* tool : {__VA_ARGS__}) {                                     \
    if (!testing::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed"; \
  }

// Uses non-fatal EXPECTs rather than ASSERTs because the helper returns a value. A failed load or
// a wrong detected format is recorded against the path, and the converted picture is still
// returned for the caller's comparison.
RgbPicture LoadOurs(const std::string& path, ImageFormat expected, LoadOptions options = {}) {
  LoadedPicture loaded;
  EXPECT_EQ(LoadPicture(path, options, loaded), ERR_NONE) << path;
  EXPECT_EQ(loaded.format, expected) << path;
  return testing::FromLoaded(loaded);
}

// One parameter of the table-driven test below. makeFile and decode are command templates that
// Expand fills in before they run.
struct ToolCase {
  const char* name;
  const char* makeFile;   // shell command: $IN is the source PPM, $OUT the file to make
  const char* decode;     // shell command printing the tool's own decoding of $OUT as PNM
  ImageFormat format;
  // Picks testing::RichPicture() when true, and testing::PalettePicture(12) otherwise.
  bool richSource;        // else a 12-colour picture
  // Largest difference allowed on any channel of any pixel between our decoding and the tool's, as
  // testing::MaxChannelDifference measures it.
  int tolerance;          // per channel
};

// Each row writes the source with one command and decodes it with another. Lossless formats must
// match exactly, while HAM and JPEG rows allow the small per-channel drift noted beside them.
const ToolCase kToolCases[] = {
    {"ilbm_plain_packed", "ppmtoilbm -compress $IN > $OUT", "ilbmtoppm $OUT", ImageFormat::Ilbm, false, 0},
    {"ilbm_plain_unpacked", "ppmtoilbm -nocompress $IN > $OUT", "ilbmtoppm $OUT", ImageFormat::Ilbm, false, 0},
    // HAM keeps 4 (HAM6) or 6 (HAM8) bits of a component; the tool scales them to 8 bits
    // slightly differently from shifting them.
    {"ilbm_ham6", "ppmtoilbm -ham6 $IN > $OUT", "ilbmtoppm $OUT", ImageFormat::Ilbm, true, 15},
    {"ilbm_ham8", "ppmtoilbm -ham8 $IN > $OUT", "ilbmtoppm $OUT", ImageFormat::Ilbm, true, 3},
    {"ilbm_ham6_unpacked", "ppmtoilbm -ham6 -nocompress $IN > $OUT", "ilbmtoppm $OUT", ImageFormat::Ilbm, true, 15},
    {"ilbm_deep24_packed", "ppmtoilbm -24force -compress $IN > $OUT", "ilbmtoppm $OUT", ImageFormat::Ilbm, true, 0},
    {"ilbm_deep24_unpacked", "ppmtoilbm -24force -nocompress $IN > $OUT", "ilbmtoppm $OUT", ImageFormat::Ilbm, true, 0},
    {"bmp_24", "ppmtobmp -bpp 24 $IN > $OUT", "bmptopnm $OUT", ImageFormat::Bmp, true, 0},
    {"bmp_8", "ppmtobmp -bpp 8 $IN > $OUT", "bmptopnm $OUT", ImageFormat::Bmp, false, 0},
    {"bmp_4", "ppmtobmp -bpp 4 $IN > $OUT", "bmptopnm $OUT", ImageFormat::Bmp, false, 0},
    {"bmp_rle8", "$CONVERT $IN -compress RLE BMP3:$OUT", "$CONVERT $OUT ppm:-", ImageFormat::Bmp, false, 0},
    {"bmp3_24", "$CONVERT $IN BMP3:$OUT", "$CONVERT $OUT ppm:-", ImageFormat::Bmp, true, 0},
    // 16 and 32 bits through channel masks in the version 5 header; 5- and 6-bit channels
    // widen to 8 bits as the tool widens them.
    {"bmp_rgb565", "$CONVERT $IN -define bmp:subtype=RGB565 BMP:$OUT", "$CONVERT $OUT ppm:-", ImageFormat::Bmp, true, 0},
    {"bmp_rgb555", "$CONVERT $IN -define bmp:subtype=RGB555 BMP:$OUT", "$CONVERT $OUT ppm:-", ImageFormat::Bmp, true, 0},
    {"bmp_argb8888", "$CONVERT $IN -alpha set -define bmp:subtype=ARGB8888 BMP:$OUT", "$CONVERT $OUT -alpha off ppm:-",
     ImageFormat::Bmp, true, 0},
    // 32 bits with the plain 40-byte header (no masks: B, G, R and a fourth byte).
    {"bmp3_32", "$CONVERT $IN -alpha set -define bmp3:alpha=true BMP3:$OUT", "$CONVERT $OUT -alpha off ppm:-",
     ImageFormat::Bmp, true, 0},
    // The 12-byte header: 24 bits, and a palette of three-byte entries.
    {"bmp2_24", "$CONVERT $IN BMP2:$OUT", "$CONVERT $OUT ppm:-", ImageFormat::Bmp, true, 0},
    {"bmp2_paletted", "$CONVERT $IN BMP2:$OUT", "$CONVERT $OUT ppm:-", ImageFormat::Bmp, false, 0},
    {"gif", "pamtogif $IN > $OUT", "giftopnm $OUT", ImageFormat::Gif, false, 0},
    {"gif_interlaced", "pamtogif -interlace $IN > $OUT", "giftopnm $OUT", ImageFormat::Gif, false, 0},
    {"png", "pnmtopng $IN > $OUT", "pngtopnm $OUT", ImageFormat::Png, true, 0},
    {"png_interlaced", "$CONVERT $IN -interlace PNG $OUT", "pngtopnm $OUT", ImageFormat::Png, true, 0},
    {"png_palette", "pnmtopng $IN > $OUT", "pngtopnm $OUT", ImageFormat::Png, false, 0},
    {"png_16bit", "$CONVERT $IN -depth 16 PNG48:$OUT", "$CONVERT $OUT -depth 8 ppm:-", ImageFormat::Png, true, 0},
    {"png_grey", "$CONVERT $IN -colorspace Gray PNG8:$OUT", "pngtopnm $OUT", ImageFormat::Png, true, 0},
    {"jpeg", "$CONVERT $IN -quality 85 $OUT", "djpeg -pnm $OUT", ImageFormat::Jpeg, true, 1},
    {"jpeg_grey", "$CONVERT $IN -colorspace Gray -quality 85 $OUT", "djpeg -pnm $OUT", ImageFormat::Jpeg, true, 1},
    {"jpeg_progressive", "cjpeg -progressive $IN > $OUT", "djpeg -pnm $OUT", ImageFormat::Jpeg, true, 1},
    // CMYK with the Adobe marker (inverted values), converted back by the tool.
    {"jpeg_cmyk_adobe", "$CONVERT $IN -colorspace CMYK -quality 95 $OUT", "$CONVERT $OUT -colorspace sRGB ppm:-",
     ImageFormat::Jpeg, true, 6},
};

// GoogleTest calls this to print a parameter in failure messages, so a case shows as its name
// rather than as raw bytes.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

// The suffix matters when a command carries no format prefix. For example, "$CONVERT $IN -quality
// 85 $OUT" makes a JPEG only because $OUT ends in .jpg. Every format without a case of its own
// also gets .jpg.
const char* Extension(ImageFormat format) {
  switch (format) {
    case ImageFormat::Ilbm: return ".iff";
    case ImageFormat::Bmp: return ".bmp";
    case ImageFormat::Gif: return ".gif";
    case ImageFormat::Png: return ".png";
    default: return ".jpg";
  }
}

// Each key is replaced at every occurrence, searching again from the start after each replacement.
// For example, "ilbmtoppm $OUT" with out as folder/picture.iff becomes "ilbmtoppm
// folder/picture.iff".
std::string Expand(std::string command, const std::string& in, const std::string& out) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"$IN", in}, {"$OUT", out}, {"$CONVERT", testing::Convert()}}) {
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
  }
  return command;
}

class ToolWrittenFiles : public ::testing::TestWithParam<ToolCase> {};

// The round trip is: write the source PPM, make the file with the tool, let the tool decode it,
// load it with our reader, and compare pixel by pixel.
TEST_P(ToolWrittenFiles, LoadWithTheToolsPixels) {
  REQUIRE_TOOLS("ppmtoilbm", "ilbmtoppm", "ppmtobmp", "bmptopnm", "pamtogif", "giftopnm", "pnmtopng", "pngtopnm",
                "ppmtoppm", "djpeg", "cjpeg");
  // ImageMagick counts as present if either the configured Convert() path exists or a convert
  // command is found.
  if (!std::filesystem::exists(testing::Convert()) && !testing::HaveTool("convert")) GTEST_SKIP() << "no ImageMagick";
  const ToolCase& c = GetParam();
  testing::TempFolder folder;
  const std::string in = folder / "source.ppm";
  const std::string out = folder / (std::string("picture") + Extension(c.format));
  testing::WritePpm(in, c.richSource ? testing::RichPicture() : testing::PalettePicture(12));
  ASSERT_TRUE(testing::Run(Expand(c.makeFile, in, out))) << Expand(c.makeFile, in, out);
  RgbPicture expected;
  // Runs the decode command, which prints PNM, and parses that output into the reference picture.
  ASSERT_TRUE(testing::ToolPicture(Expand(c.decode, in, out), expected));
  const RgbPicture ours = LoadOurs(out, c.format);
  // A negative difference means the two pictures have different sizes, which the next check
  // reports.
  const int difference = testing::MaxChannelDifference(ours, expected);
  EXPECT_GE(difference, 0) << "sizes differ";
  EXPECT_LE(difference, c.tolerance);
}

// The instances are named after ToolCase::name, so a failure reads as, for example,
// Formats/ToolWrittenFiles.LoadWithTheToolsPixels/bmp_rle8.
INSTANTIATE_TEST_SUITE_P(Formats, ToolWrittenFiles, ::testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolWrittenFiles, TopDownBmpReadsLikeTheBottomUpOne) {
  REQUIRE_TOOLS("ppmtobmp");
  testing::TempFolder folder;
  const RgbPicture source = testing::RichPicture(13, 9);
  testing::WritePpm(folder / "s.ppm", source);
  ASSERT_TRUE(testing::Run(testing::Convert() + " " + (folder / "s.ppm") + " BMP3:" + (folder / "up.bmp")));
  // Flip the rows and negate the height: the same picture stored top-down.
  std::string bytes = testing::ReadFileBytes(folder / "up.bmp");
  // Bytes 10 and 11 hold the low half of the little-endian pixel-data offset. This is enough while
  // the pixel data starts before byte 65536.
  const uint32_t offset = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  // BMP rows are padded to a multiple of four bytes. Here 13 pixels of 3 bytes make 39 bytes,
  // which rounds up to 40.
  const size_t rowSize = ((13 * 3 + 3) / 4) * 4;
  std::string flipped = bytes.substr(0, offset);
  // A bottom-up file stores the bottom row first, so copying rows 8 down to 0 yields top-down
  // order.
  for (int y = 8; y >= 0; --y) flipped += bytes.substr(offset + y * rowSize, rowSize);
  const int32_t height = -9;
  // The height field sits at byte 22: 14 bytes of file header, then 4 bytes of size and 4 of
  // width. memcpy writes -9 in host order, which matches the file's little-endian order on
  // little-endian hosts.
  std::memcpy(flipped.data() + 22, &height, 4);
  testing::WriteFileBytes(folder / "down.bmp", flipped);
  EXPECT_EQ(testing::MaxChannelDifference(LoadOurs(folder / "down.bmp", ImageFormat::Bmp), source), 0);
  EXPECT_EQ(testing::MaxChannelDifference(LoadOurs(folder / "up.bmp", ImageFormat::Bmp), source), 0);
}

TEST(ToolWrittenFiles, OneBitBmpAndIlbm) {
  REQUIRE_TOOLS("ppmtobmp", "ppmtoilbm", "ilbmtoppm");
  testing::TempFolder folder;
  // A two-colour picture, so that the writer can use one bit per pixel.
  RgbPicture source = testing::PalettePicture(2, 35, 11);
  testing::WritePpm(folder / "s.ppm", source);
  ASSERT_TRUE(testing::Run("ppmtobmp -bpp 1 " + (folder / "s.ppm") + " > " + (folder / "a.bmp")));
  EXPECT_EQ(testing::MaxChannelDifference(LoadOurs(folder / "a.bmp", ImageFormat::Bmp), source), 0);
  ASSERT_TRUE(testing::Run("ppmtoilbm " + (folder / "s.ppm") + " > " + (folder / "a.iff")));
  LoadOptions withKey;
  // Asks for a colour key. With a single bitplane, the test expects palette entry 0 to become that
  // key.
  withKey.transparency = true;
  LoadedPicture loaded;
  ASSERT_EQ(LoadPicture(folder / "a.iff", withKey, loaded), ERR_NONE);
  EXPECT_EQ(testing::MaxChannelDifference(testing::FromLoaded(loaded), source), 0);
  // One plane with transparency asked for: palette entry 0 is the key.
  ASSERT_FALSE(loaded.palette.empty());
  // keyColour is a signed 64-bit value, so the palette entry is widened before comparing.
  EXPECT_EQ(loaded.keyColour, static_cast<int64_t>(loaded.palette[0]));
}

// The tool's decoding of a file's alpha channel: one grey value per pixel (255 without one).
bool ToolAlpha(const std::string& file, RgbPicture& alpha) {
  return testing::ToolPicture(testing::Convert() + " " + file + " -alpha extract pgm:-", alpha);
}

// What a shell command prints.
std::string ToolText(const std::string& command) {
  // Appending 2>/dev/null keeps the tool's diagnostics out of the captured text. If popen fails,
  // the result is an empty string.
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  char buffer[256];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
  // fread returns 0 at end of output or on error, and that ends the loop above before the pipe is
  // closed.
  pclose(pipe);
  return text;
}

TEST(ToolWrittenFiles, BmpAlphaChannelsAsTheToolReadsThem) {
  testing::TempFolder folder;
  // The -fx alpha is (i+2*j)/12 for column i and row j. At (0,0) it is 0, fully transparent. At
  // (8,2) it reaches 12/12, and beyond that it clamps to opaque, so both extremes occur.
  const std::string source = folder / "a.png";
  // Alpha from 0 up to opaque (the last columns), so that one bit of it is set somewhere.
  if (!testing::Run(testing::Convert() + " -size 9x6 gradient:red-blue -alpha set -channel A -fx '(i+2*j)/12' +channel " +
                    source)) {
    GTEST_SKIP() << "no ImageMagick";
  }
  using Rule = uint32_t (*)(uint32_t tool);
  const Rule same = [](uint32_t v) { return v; };
  // Our byte for the tool's: 5- and 8-bit channels agree; a set 1-bit alpha is 255 for us where
  // the tool gives 128, and 4-bit values fill their low bits (15 is 255, where the tool has 240).
  const Rule oneBit = [](uint32_t v) { return v != 0 ? 255u : 0u; };
  // Copies the high nibble into the low one. For example, the tool's 0x70 becomes 0x77 here, and
  // 0xF0 becomes 0xFF.
  const Rule fourBits = [](uint32_t v) { return v | v >> 4; };
  // Each subtype supplies its own rule for colour bytes and for alpha bytes, because 4-bit
  // channels affect both.
  const struct {
    const char* name;
    const char* options;
    Rule colour, alpha;
  } cases[] = {
      {"argb8888", "-define bmp:subtype=ARGB8888 BMP:", same, same},
      {"bi_rgb32", "-define bmp3:alpha=true BMP3:", same, same},
      {"argb1555", "-define bmp:subtype=ARGB1555 BMP:", same, oneBit},
      {"argb4444", "-define bmp:subtype=ARGB4444 BMP:", fourBits, fourBits},
  };
  for (const auto& c : cases) {
    const std::string file = folder / (std::string(c.name) + ".bmp");
    ASSERT_TRUE(testing::Run(testing::Convert() + " " + source + " " + c.options + file)) << c.name;
    RgbPicture toolAlpha, toolColours;
    ASSERT_TRUE(ToolAlpha(file, toolAlpha)) << c.name;
    ASSERT_TRUE(testing::ToolPicture(testing::Convert() + " " + file + " -alpha off ppm:-", toolColours)) << c.name;
    LoadedPicture loaded;
    // Default options: the alpha plane must appear without being asked for.
    ASSERT_EQ(LoadPicture(file, {}, loaded), ERR_NONE) << c.name;
    // Every case here has a real alpha channel, so a missing plane stops that case before the
    // pixel loop dereferences it.
    ASSERT_NE(loaded.alpha, nullptr) << c.name;
    ASSERT_EQ(loaded.Width(), toolAlpha.width) << c.name;
    int mismatches = 0, transparent = 0, opaque = 0;
    for (int32_t y = 0; y < loaded.Height(); ++y)
      for (int32_t x = 0; x < loaded.Width(); ++x) {
        const uint8_t alpha = loaded.alpha->Row(y)[x];
        // Only the low byte of the tool's grey value is taken as its alpha.
        mismatches += alpha != c.alpha(toolAlpha.At(x, y) & 0xFF);
        transparent += alpha == 0;
        opaque += alpha == 255;
        // Shifts 0, 8 and 16 compare the three low colour bytes one by one; the top byte is
        // ignored.
        for (int shift = 0; shift <= 16; shift += 8) {
          mismatches += ((loaded.pixels->At(x, y) >> shift) & 0xFF) != c.colour((toolColours.At(x, y) >> shift) & 0xFF);
        }
      }
    EXPECT_EQ(mismatches, 0) << c.name;
    // Requiring both fully transparent and fully opaque pixels keeps the comparison from passing
    // on a picture that lacks either extreme.
    EXPECT_GT(transparent, 0) << c.name;
    EXPECT_GT(opaque, 0) << c.name;
  }
}

TEST(ToolWrittenFiles, ZeroFourthBytesOfA32BitBmpLeaveItOpaque) {
  testing::TempFolder folder;
  const std::string file = folder / "opaque.bmp";
  if (!testing::Run(testing::Convert() + " -size 7x5 gradient:red-blue -alpha set -define bmp3:alpha=true BMP3:" + file)) {
    GTEST_SKIP() << "no ImageMagick";
  }
  // Many writers leave the fourth byte 0 in opaque pictures: clear them all.
  std::string bytes = testing::ReadFileBytes(file);
  // Byte 28 is the bits-per-pixel field of the 40-byte info header (14 + 14), so this confirms 32
  // bits.
  ASSERT_EQ(bytes[28], 32);
  // Only the low byte of the data offset is read, which is enough while the pixel data starts
  // before byte 256.
  const uint32_t offset = static_cast<uint8_t>(bytes[10]);
  // From the first pixel's fourth byte, every fourth byte is the next pixel's fourth byte. Rows of
  // 4-byte pixels need no padding, so the stride never drifts.
  for (size_t i = offset + 3; i < bytes.size(); i += 4) bytes[i] = 0;
  testing::WriteFileBytes(file, bytes);
  EXPECT_EQ(ToolText(testing::Convert() + " " + file + " -format %A info:"), "False");  // the tool calls it opaque too
  RgbPicture toolColours;
  ASSERT_TRUE(testing::ToolPicture(testing::Convert() + " " + file + " ppm:-", toolColours));
  LoadedPicture loaded;
  ASSERT_EQ(LoadPicture(file, {}, loaded), ERR_NONE);
  // With every fourth byte zero, no alpha plane is made and the colours stand as opaque.
  EXPECT_EQ(loaded.alpha, nullptr);
  EXPECT_EQ(testing::MaxChannelDifference(testing::FromLoaded(loaded), toolColours), 0);
}

TEST(ToolWrittenFiles, PngAlphaArrivesAsAnAlphaPlane) {
  testing::TempFolder folder;
  if (!testing::Run(testing::Convert() + " -size 7x5 gradient:red-blue -alpha set -channel A -evaluate set 40% +channel " +
                    (folder / "a.png"))) {
    GTEST_SKIP() << "no ImageMagick";
  }
  LoadedPicture loaded;
  ASSERT_EQ(LoadPicture(folder / "a.png", {}, loaded), ERR_NONE);
  ASSERT_NE(loaded.alpha, nullptr);
  // 40% of 255 is 102. One step of rounding either way is accepted.
  EXPECT_NEAR(loaded.alpha->Row(2)[3], 102, 1);
  // Alpha travels only in the separate plane, never in the pixel word's top byte.
  EXPECT_EQ(loaded.pixels->At(3, 0) >> 24, 0u);  // the top byte carries nothing
}

TEST(ToolWrittenFiles, GifTransparentPixelsCarryTheKeyUnasked) {
  testing::TempFolder folder;
  const std::string gif = folder / "t.gif";
  if (!testing::Run(testing::Convert() + " -size 8x5 xc:red -fill blue -draw 'rectangle 2,1 5,3' -fill lime "
                    "-draw 'point 0,0' -fill white -draw 'point 7,4' -transparent blue " + gif)) {
    GTEST_SKIP() << "no ImageMagick";
  }
  RgbPicture toolAlpha, toolColours;
  ASSERT_TRUE(ToolAlpha(gif, toolAlpha));
  ASSERT_TRUE(testing::ToolPicture(testing::Convert() + " " + gif + " -alpha off ppm:-", toolColours));
  LoadedPicture loaded;
  ASSERT_EQ(LoadPicture(gif, {}, loaded), ERR_NONE);
  // A negative keyColour would mean no key. The file's transparent entry must supply one even
  // though no options ask for it.
  ASSERT_GE(loaded.keyColour, 0);
  EXPECT_TRUE(loaded.keyIsOwnTransparency);
  int transparent = 0;
  for (int32_t y = 0; y < loaded.Height(); ++y)
    for (int32_t x = 0; x < loaded.Width(); ++x) {
      // Pixels are compared on their low 24 bits against the key, so a transparent pixel is
      // recognised by carrying exactly the key colour.
      const bool keyed = (loaded.pixels->At(x, y) & 0xFFFFFF) == static_cast<uint32_t>(loaded.keyColour);
      EXPECT_EQ(keyed, toolAlpha.At(x, y) == 0) << x << "," << y;
      if (!keyed) {
        EXPECT_EQ(loaded.pixels->At(x, y) & 0xFFFFFF, toolColours.At(x, y)) << x << "," << y;
      }
      transparent += keyed;
    }
  // The blue rectangle 2,1 to 5,3 is 4 columns by 3 rows, which gives 12 transparent pixels.
  EXPECT_EQ(transparent, 12);
}

TEST(ToolWrittenFiles, GifFramePastTheScreenIsClippedAsTheToolClipsIt) {
  testing::TempFolder folder;
  const std::string gif = folder / "off.gif";
  // A 5 x 3 frame at (3, 2) on a 6 x 4 screen: two columns and one row lie outside.
  if (!testing::Run(testing::Convert() + " -size 5x3 xc:red -fill blue -draw 'point 0,0' -fill lime -draw 'point 2,1' "
                    "-fill white -draw 'point 3,0' -page 6x4+3+2 " + gif)) {
    GTEST_SKIP() << "no ImageMagick";
  }
  LoadedPicture loaded;
  ASSERT_EQ(LoadPicture(gif, {}, loaded), ERR_NONE);
  // The screen pixel (0,0) lies outside the frame at (3,2), so it shows our background. The tool
  // flattens onto that same colour, leaving only the frame's clipping to be compared.
  const uint32_t background = loaded.pixels->At(0, 0) & 0xFFFFFF;
  char colour[16];
  std::snprintf(colour, sizeof colour, "#%06X", background);
  RgbPicture tool;
  ASSERT_TRUE(testing::ToolPicture(testing::Convert() + " " + gif + " -background '" + colour + "' -flatten ppm:-", tool));
  EXPECT_EQ(testing::MaxChannelDifference(testing::FromLoaded(loaded), tool), 0);
  // The frame's (0,0) blue point lands at screen (3,2).
  EXPECT_EQ(loaded.pixels->At(3, 2), 0x0000FFu);
  // The lime point at frame (2,1) lands at (5,3). The white point at frame (3,0) would land at
  // column 6, past the 6-wide screen, so it is clipped.
  EXPECT_EQ(loaded.pixels->At(5, 3), 0x00FF00u);
}

TEST(ToolWrittenFiles, GifFramesCarryTheirControlValues) {
  testing::TempFolder folder;
  const std::string gif = folder / "anim.gif";
  // In GIF's disposal codes, Background is 2 and Previous is 3. Delays are in hundredths of a
  // second.
  if (!testing::Run(testing::Convert() + " -size 20x10 -delay 30 -dispose Background xc:red -delay 7 -dispose Previous "
                    "-page +4+3 -size 6x5 xc:blue " + gif)) {
    GTEST_SKIP() << "no ImageMagick";
  }
  const std::string bytes = testing::ReadFileBytes(gif);
  GifImage image;
  ASSERT_EQ(DecodeGif(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 16, image), ERR_NONE);
  ASSERT_EQ(image.frames.size(), 2u);
  EXPECT_EQ(image.frames[0].delay, 30);
  EXPECT_EQ(image.frames[0].disposal, 2);
  EXPECT_EQ(image.frames[1].delay, 7);
  EXPECT_EQ(image.frames[1].disposal, 3);
  EXPECT_EQ(image.frames[1].x, 4);
  EXPECT_EQ(image.frames[1].y, 3);
  EXPECT_EQ(image.frames[1].width, 6);
  // The first index of the second frame, looked up in that frame's own palette, must give the blue
  // it was drawn with.
  EXPECT_EQ(image.frames[1].palette[image.frames[1].indices[0]], 0x0000FFu);
  // A picture load takes the first frame only.
  LoadedPicture picture;
  ASSERT_EQ(LoadPicture(gif, {}, picture), ERR_NONE);
  // (5,4) lies inside the second frame's area (columns 4 to 9, rows 3 to 7), yet it reads red.
  // This shows that only the first frame was loaded.
  EXPECT_EQ(picture.pixels->At(5, 4), 0xFF0000u);
}

}  // namespace
}  // namespace tembrovia::formats
