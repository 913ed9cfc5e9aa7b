// Our readers against files that netpbm and ImageMagick write: every pixel as the tools
// themselves decode it.
#include <gtest/gtest.h>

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

RgbPicture LoadOurs(const std::string& path, ImageFormat expected, LoadOptions options = {}) {
  LoadedPicture loaded;
  EXPECT_EQ(LoadPicture(path, options, loaded), ERR_NONE) << path;
  EXPECT_EQ(loaded.format, expected) << path;
  return testing::FromLoaded(loaded);
}

struct ToolCase {
  const char* name;
  const char* makeFile;   // shell command: $IN is the source PPM, $OUT the file to make
  const char* decode;     // shell command printing the tool's own decoding of $OUT as PNM
  ImageFormat format;
  bool richSource;        // else a 12-colour picture
  int tolerance;          // per channel
};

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

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

const char* Extension(ImageFormat format) {
  switch (format) {
    case ImageFormat::Ilbm: return ".iff";
    case ImageFormat::Bmp: return ".bmp";
    case ImageFormat::Gif: return ".gif";
    case ImageFormat::Png: return ".png";
    default: return ".jpg";
  }
}

std::string Expand(std::string command, const std::string& in, const std::string& out) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"$IN", in}, {"$OUT", out}, {"$CONVERT", testing::Convert()}}) {
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
  }
  return command;
}

class ToolWrittenFiles : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolWrittenFiles, LoadWithTheToolsPixels) {
  REQUIRE_TOOLS("ppmtoilbm", "ilbmtoppm", "ppmtobmp", "bmptopnm", "pamtogif", "giftopnm", "pnmtopng", "pngtopnm",
                "ppmtoppm", "djpeg", "cjpeg");
  if (!std::filesystem::exists(testing::Convert()) && !testing::HaveTool("convert")) GTEST_SKIP() << "no ImageMagick";
  const ToolCase& c = GetParam();
  testing::TempFolder folder;
  const std::string in = folder / "source.ppm";
  const std::string out = folder / (std::string("picture") + Extension(c.format));
  testing::WritePpm(in, c.richSource ? testing::RichPicture() : testing::PalettePicture(12));
  ASSERT_TRUE(testing::Run(Expand(c.makeFile, in, out))) << Expand(c.makeFile, in, out);
  RgbPicture expected;
  ASSERT_TRUE(testing::ToolPicture(Expand(c.decode, in, out), expected));
  const RgbPicture ours = LoadOurs(out, c.format);
  const int difference = testing::MaxChannelDifference(ours, expected);
  EXPECT_GE(difference, 0) << "sizes differ";
  EXPECT_LE(difference, c.tolerance);
}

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
  const uint32_t offset = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  const size_t rowSize = ((13 * 3 + 3) / 4) * 4;
  std::string flipped = bytes.substr(0, offset);
  for (int y = 8; y >= 0; --y) flipped += bytes.substr(offset + y * rowSize, rowSize);
  const int32_t height = -9;
  std::memcpy(flipped.data() + 22, &height, 4);
  testing::WriteFileBytes(folder / "down.bmp", flipped);
  EXPECT_EQ(testing::MaxChannelDifference(LoadOurs(folder / "down.bmp", ImageFormat::Bmp), source), 0);
  EXPECT_EQ(testing::MaxChannelDifference(LoadOurs(folder / "up.bmp", ImageFormat::Bmp), source), 0);
}

TEST(ToolWrittenFiles, OneBitBmpAndIlbm) {
  REQUIRE_TOOLS("ppmtobmp", "ppmtoilbm", "ilbmtoppm");
  testing::TempFolder folder;
  RgbPicture source = testing::PalettePicture(2, 35, 11);
  testing::WritePpm(folder / "s.ppm", source);
  ASSERT_TRUE(testing::Run("ppmtobmp -bpp 1 " + (folder / "s.ppm") + " > " + (folder / "a.bmp")));
  EXPECT_EQ(testing::MaxChannelDifference(LoadOurs(folder / "a.bmp", ImageFormat::Bmp), source), 0);
  ASSERT_TRUE(testing::Run("ppmtoilbm " + (folder / "s.ppm") + " > " + (folder / "a.iff")));
  LoadOptions withKey;
  withKey.transparency = true;
  LoadedPicture loaded;
  ASSERT_EQ(LoadPicture(folder / "a.iff", withKey, loaded), ERR_NONE);
  EXPECT_EQ(testing::MaxChannelDifference(testing::FromLoaded(loaded), source), 0);
  // One plane with transparency asked for: palette entry 0 is the key.
  ASSERT_FALSE(loaded.palette.empty());
  EXPECT_EQ(loaded.keyColour, static_cast<int64_t>(loaded.palette[0]));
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
  EXPECT_NEAR(loaded.alpha->Row(2)[3], 102, 1);
  EXPECT_EQ(loaded.pixels->At(3, 0) >> 24, 0u);  // the top byte carries nothing
}

TEST(ToolWrittenFiles, GifFramesCarryTheirControlValues) {
  testing::TempFolder folder;
  const std::string gif = folder / "anim.gif";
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
  EXPECT_EQ(image.frames[1].palette[image.frames[1].indices[0]], 0x0000FFu);
  // A picture load takes the first frame only.
  LoadedPicture picture;
  ASSERT_EQ(LoadPicture(gif, {}, picture), ERR_NONE);
  EXPECT_EQ(picture.pixels->At(5, 4), 0xFF0000u);
}

}  // namespace
}  // namespace tembrovia::formats
