// Pictures as LoadBrush makes them: the mask a GIF's transparency gives, a script's colour key
// beside it, BMP alpha channels, and the error a picture past the size cap reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crafted_files.h"
#include "lib/core/attribute_constants.h"
#include "picture_fixtures.h"
#include "support/command_fixture.h"

namespace tembrovia {
namespace {

using formats::testing::GifSpec;
using formats::testing::RgbPicture;
using formats::testing::TempFolder;

constexpr int kBrush = 3;

class LoadBrushTest : public ::testing::Test {
 protected:
  CommandFixture fx;
  TempFolder folder;

  void Ok(std::string_view command, std::vector<Arg> args) {
    CallResult r = fx.Call(command, std::move(args));
    ASSERT_TRUE(r.ok()) << command << ": " << r.message;
  }
  uint32_t Pixel(int id, int x, int y) { return static_cast<uint32_t>(fx.Call("ReadBrushPixel", {id, x, y}).number(0)); }
  int Transparency(int id, int x, int y) { return static_cast<int>(fx.Call("ReadBrushPixel", {id, x, y}).number(1)); }
  double Attribute(int id, int attribute) { return fx.Call("GetAttribute", {kBrush, id, attribute}).number(0); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder / name;
    formats::testing::WriteFileBytes(path, bytes);
    return path;
  }
  // The mask of a brush as 1 (visible) and 0, row by row.
  std::vector<int> Mask(int id, int width, int height) {
    std::vector<int> mask;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) mask.push_back(Transparency(id, x, y));
    return mask;
  }
};

// The file's transparent pixels are the brush's invisible ones, exactly where the tool's
// alpha is 0; the others keep the tool's colours.
TEST_F(LoadBrushTest, AGifsTransparencyBecomesTheMask) {
  const std::string gif = folder / "t.gif";
  if (!formats::testing::Run(formats::testing::Convert() + " -size 9x5 xc:red -fill blue -draw 'rectangle 2,1 5,3' "
                             "-fill white -draw 'point 0,0' -fill lime -draw 'point 8,4' -transparent blue " + gif)) {
    GTEST_SKIP() << "no ImageMagick";
  }
  RgbPicture alpha, colours;
  ASSERT_TRUE(formats::testing::ToolPicture(formats::testing::Convert() + " " + gif + " -alpha extract pgm:-", alpha));
  ASSERT_TRUE(formats::testing::ToolPicture(formats::testing::Convert() + " " + gif + " -alpha off ppm:-", colours));
  Ok("LoadBrush", {1, gif});
  EXPECT_EQ(Attribute(1, kAttrHasMask), 1);
  std::vector<int> expected;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      expected.push_back(alpha.At(x, y) != 0 ? 1 : 0);
      if (alpha.At(x, y) != 0) {
        EXPECT_EQ(Pixel(1, x, y), colours.At(x, y)) << x << "," << y;
      }
    }
  EXPECT_EQ(Mask(1, 9, 5), expected);
  EXPECT_EQ(std::count(expected.begin(), expected.end(), 0), 12);
}

// The transparent entry shares its colour with a visible one: only the transparent pixels
// go, as the tool shows the file.
TEST_F(LoadBrushTest, AGifsTransparentEntryMayShareItsColour) {
  const std::string gif = Write("shared.gif", formats::testing::MakeGif(
      {.width = 4, .height = 2, .global = {0x000000, 0x336699, 0x336699, 0xFFFFFF}, .transparent = 2,
       .frameWidth = 4, .frameHeight = 2, .indices = {1, 2, 0, 3, 2, 1, 1, 2}}));
  Ok("LoadBrush", {1, gif});
  EXPECT_EQ(Mask(1, 4, 2), (std::vector<int>{1, 0, 1, 1, 0, 1, 1, 0}));
  EXPECT_EQ(Pixel(1, 0, 0), 0x336699u);
  RgbPicture alpha;
  if (formats::testing::ToolPicture(formats::testing::Convert() + " " + gif + " -alpha extract pgm:-", alpha)) {
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(Transparency(1, x, y), alpha.At(x, y) != 0 ? 1 : 0) << x << "," << y;
  }
}

// A script's key masks exactly the pixels of its colour, and reports that colour; the file's
// transparent pixels stay transparent beside them (and take the key's colour).
TEST_F(LoadBrushTest, AScriptsKeyOnAGifMasksItsColour) {
  GifSpec spec{.width = 4, .height = 2, .global = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x808080}, .transparent = 3,
               .frameWidth = 4, .frameHeight = 2, .indices = {0, 1, 2, 3, 3, 0, 0, 1}};
  const std::string withIndex = Write("index.gif", formats::testing::MakeGif(spec));
  spec.transparent = -1;
  const std::string without = Write("plain.gif", formats::testing::MakeGif(spec));
  const std::vector<int> both = {0, 1, 1, 0, 0, 0, 0, 1}, whiteOnly = {0, 1, 1, 1, 1, 0, 0, 1};

  Ok("LoadBrush", {1, withIndex, Arg::Table({{"transparency", 0xFFFFFF}})});
  EXPECT_EQ(Mask(1, 4, 2), both);
  EXPECT_EQ(Attribute(1, kAttrTransparentColor), 0xFFFFFF);
  EXPECT_EQ(Pixel(1, 3, 0), 0xFFFFFFu);  // the transparent pixel has the key's colour
  Ok("LoadBrush", {2, withIndex, 0xFFFFFF});
  EXPECT_EQ(Mask(2, 4, 2), both);
  Ok("LoadBrush", {3, without, Arg::Table({{"transparency", 0xFFFFFF}})});
  EXPECT_EQ(Mask(3, 4, 2), whiteOnly);
  EXPECT_EQ(Attribute(3, kAttrTransparentColor), 0xFFFFFF);
  // Unasked, the file's key: the colour of its transparent entry.
  Ok("LoadBrush", {4, withIndex});
  EXPECT_EQ(Mask(4, 4, 2), (std::vector<int>{1, 1, 1, 0, 0, 1, 1, 1}));
  EXPECT_EQ(Attribute(4, kAttrTransparentColor), 0x808080);
  // The cached picture keeps the file's key: a later key joins it the same way.
  Ok("LoadBrush", {5, withIndex, Arg::Table({{"cache", "gif"}})});
  Ok("LoadBrush", {6, "gone.gif", Arg::Table({{"cachedload", "gif"}, {"transparency", 0xFFFFFF}})});
  EXPECT_EQ(Mask(6, 4, 2), both);
  Ok("LoadBrush", {7, "gone.gif", Arg::Table({{"cachedload", "gif"}, {"transparency", 0xFF0000}})});
  EXPECT_EQ(Mask(7, 4, 2), (std::vector<int>{1, 0, 1, 0, 0, 1, 1, 0}));
}

// A BGPic keeps a GIF's own transparency only over a fill or with a key: alone it is shown
// opaque (its window could not show what lies beneath), the transparent pixels in the file's
// colour for them even where the brush's key had to be a substitute.
TEST_F(LoadBrushTest, ABgPicKeepsAGifsTransparencyOnlyOverAFillOrWithAKey) {
  constexpr int kBgPic = 1;
  const std::string gif = Write("shared.gif", formats::testing::MakeGif(
      {.width = 4, .height = 2, .global = {0x000000, 0x336699, 0x336699, 0xFFFFFF}, .transparent = 2,
       .frameWidth = 4, .frameHeight = 2, .indices = {1, 2, 0, 3, 2, 1, 1, 2}}));
  Ok("LoadBGPic", {2, gif});
  EXPECT_EQ(fx.Call("GetAttribute", {kBgPic, 2, kAttrHasMask}).number(0), 0);
  Ok("ConvertToBrush", {10, kBgPic, 2});
  EXPECT_EQ(Pixel(10, 1, 0), 0x336699u);
  EXPECT_EQ(Transparency(10, 1, 0), -1);

  Ok("LoadBGPic", {3, gif, Arg::Table({{"fillstyle", 1}, {"fillcolor", 0xABCDEF}})});
  Ok("ConvertToBrush", {11, kBgPic, 3});
  EXPECT_EQ(Pixel(11, 1, 0), 0xABCDEFu);  // the fill shows through the transparent pixels
  EXPECT_EQ(Pixel(11, 0, 0), 0x336699u);

  Ok("LoadBGPic", {4, gif, 0xFFFFFF});
  EXPECT_EQ(fx.Call("GetAttribute", {kBgPic, 4, kAttrHasMask}).number(0), 1);
}

TEST_F(LoadBrushTest, ThirtyTwoBitBmpAlpha) {
  const auto bmp = [](uint32_t compression, std::vector<uint32_t> masks, std::vector<uint32_t> row) {
    return formats::testing::MakeBmp({.width = 2, .height = 1, .bits = 32, .compression = compression,
                                      .infoSize = masks.empty() ? 40u : 108u, .masks = masks,
                                      .pixels = formats::testing::MaskedRows({row}, 4)});
  };
  const std::string zeros = Write("zeros.bmp", bmp(0, {}, {0x00102030, 0x00405060}));
  const std::string plain = Write("plain.bmp", bmp(0, {}, {0xFF102030, 0x40405060}));
  const std::string fields = Write("fields.bmp", bmp(3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {0x80102030, 0x00405060}));
  Ok("LoadBrush", {1, zeros, Arg::Table({{"loadalpha", true}})});
  EXPECT_EQ(Transparency(1, 0, 0), -1);  // no alpha channel: opaque
  EXPECT_EQ(Pixel(1, 1, 0), 0x405060u);
  Ok("LoadBrush", {2, plain, Arg::Table({{"loadalpha", true}})});
  EXPECT_EQ(Transparency(2, 0, 0), 255);
  EXPECT_EQ(Transparency(2, 1, 0), 0x40);
  Ok("LoadBrush", {3, fields, Arg::Table({{"loadalpha", true}})});
  EXPECT_EQ(Transparency(3, 0, 0), 0x80);
  EXPECT_EQ(Transparency(3, 1, 0), 0);
}

TEST_F(LoadBrushTest, APicturePastTheCapSaysWhichLimit) {
  const std::string gif = Write("tall.gif", formats::testing::MakeGif(
      {.width = 1025, .height = 65535, .global = {0, 0xFFFFFF}, .frameWidth = 1, .frameHeight = 1, .indices = {1}}));
  const CallResult r = fx.Call("LoadBrush", {1, gif});
  EXPECT_EQ(r.error, ERR_IMAGEERROR);
  EXPECT_EQ(r.message, "Error in image data in file tall.gif (1025 x 65535 is more than the 67108864 pixels a picture may have)!");
  // Within the count, a long side loads.
  const std::string wide = Write("wide.gif", formats::testing::MakeGif(
      {.width = 65535, .height = 2, .global = {0, 0xFFFFFF}, .frameWidth = 1, .frameHeight = 1, .indices = {1}}));
  Ok("LoadBrush", {1, wide});
  EXPECT_EQ(Attribute(1, kAttrWidth), 65535);
}

}  // namespace
}  // namespace tembrovia
