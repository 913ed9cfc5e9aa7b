// Fills of the pictures displays make for themselves: gradients and textures.
#include <gtest/gtest.h>

#include "gfx/bgpic/bgpic.h"
#include "gfx/bgpic/fill.h"

namespace tembrovia::gfx {
namespace {

std::unique_ptr<PixelBuffer> Buffer(int32_t w, int32_t h) {
  std::unique_ptr<PixelBuffer> buffer;
  EXPECT_EQ(CreatePixelBuffer(w, h, buffer), ERR_NONE);
  ClearPixelBuffer(*buffer, false);
  return buffer;
}

uint32_t At(const PixelBuffer& b, int32_t x, int32_t y) { return b.At(x, y) & 0xFFFFFF; }

TEST(GradientTest, TwoColourLinearGradientsFollowTheIntegerSteps) {
  auto b = Buffer(1, 2);
  Gradient g;
  g.startColor = 0x000000;
  g.endColor = 0xFFFFFF;
  ASSERT_EQ(DrawGradient(b.get(), 0, 0, 1, 2, g), ERR_NONE);
  EXPECT_EQ(At(*b, 0, 0), 0x000000u);
  EXPECT_EQ(At(*b, 0, 1), 0x7F7F7Fu);  // 255 * 1 / 2

  auto wide = Buffer(100, 100);
  g.startColor = 0xFF0000;
  g.endColor = 0x0000FF;
  g.angle = 90;
  ASSERT_EQ(DrawGradient(wide.get(), 0, 0, 100, 100, g), ERR_NONE);
  for (int32_t y : {0, 57, 99}) {
    EXPECT_EQ(At(*wide, 0, y), 0xFF0000u);
    // 99/100 of the way: 255 - 255 * 99 / 100 = 3 red, 252 blue.
    EXPECT_EQ(At(*wide, 99, y), 0x0300FCu);
  }
}

TEST(GradientTest, AnglesTurnTheDirection) {
  // Blue from 0 to 255 over 4 x 4 pixels: 0 degrees runs down the rows, 90 along the
  // columns, 180 up (the top row reaching the end colour), 270 from right to left.
  Gradient g;
  g.startColor = 0x000000;
  g.endColor = 0x0000FF;
  auto b = Buffer(4, 4);
  struct Case {
    double angle;
    bool byRow;
    uint32_t blue[4];  // for row (or column) 0..3
  };
  const Case cases[] = {{0, true, {0, 63, 127, 191}},
                        {90, false, {0, 63, 127, 191}},
                        {180, true, {255, 191, 127, 63}},
                        {270, false, {255, 191, 127, 63}},
                        {360, true, {0, 63, 127, 191}}};
  for (const Case& c : cases) {
    g.angle = c.angle;
    ASSERT_EQ(DrawGradient(b.get(), 0, 0, 4, 4, g), ERR_NONE);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(At(*b, x, y), c.blue[c.byRow ? y : x]) << c.angle << " at " << x << "," << y;
      }
    }
  }
}

TEST(GradientTest, RadialGradientsRunFromTheCentreOutwards) {
  auto b = Buffer(21, 21);
  Gradient g;
  g.style = kGradientRadial;
  g.startColor = 0xFFFFFF;
  g.endColor = 0x000000;
  ASSERT_EQ(DrawGradient(b.get(), 0, 0, 21, 21, g), ERR_NONE);
  EXPECT_GT(At(*b, 10, 10) & 0xFF, At(*b, 15, 10) & 0xFF);
  EXPECT_GT(At(*b, 15, 10) & 0xFF, At(*b, 20, 10) & 0xFF);
  // Symmetric about the centre.
  EXPECT_EQ(At(*b, 5, 10), At(*b, 15, 10));
}

TEST(GradientTest, ANullDestinationIsReportedAndIgnored) {
  EXPECT_EQ(DrawGradient(nullptr, 0, 0, 10, 10, Gradient{}), ERR_NONE);
}

TEST(TextureTest, OffsetsShiftTheTileLeftAndUp) {
  auto tile = Buffer(16, 2);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 16; ++x) tile->At(x, y) = static_cast<uint32_t>(y * 100 + x);
  }
  auto dst = Buffer(40, 3);
  TileTexture(*dst, *tile, -1, 0);
  EXPECT_EQ(At(*dst, 0, 0), 15u);  // offset -1 starts at column 15
  EXPECT_EQ(At(*dst, 1, 0), 0u);
  EXPECT_EQ(At(*dst, 17, 0), 0u);
  EXPECT_EQ(At(*dst, 0, 1), 115u);
  EXPECT_EQ(At(*dst, 0, 2), 15u);
  // A whole tile's offset, either way, is no shift at all (and never reads past the tile).
  for (int32_t offset : {-16, 16, 32, -48}) {
    TileTexture(*dst, *tile, offset, 3);
    EXPECT_EQ(At(*dst, 0, 0), 100u) << offset;
    EXPECT_EQ(At(*dst, 39, 0), 107u) << offset;
  }
}

TEST(BgPicTest, AFilledPictureIsMadeAgainAtANewSize) {
  FillDescription fill;
  fill.style = kFillColor;
  fill.color = 0x123456;
  std::unique_ptr<BGPic> bgpic;
  ASSERT_EQ(CreateFilledBGPic(8, 4, fill, nullptr, bgpic), ERR_NONE);
  EXPECT_EQ(bgpic->Width(), 8);
  EXPECT_EQ(At(*bgpic->Current().pixels, 7, 3), 0x123456u);
  ASSERT_EQ(ResizeBGPic(*bgpic, 20, 30, false, nullptr), ERR_NONE);
  EXPECT_EQ(bgpic->Width(), 20);
  EXPECT_EQ(bgpic->Height(), 30);
  EXPECT_EQ(At(*bgpic->Current().pixels, 19, 29), 0x123456u);
  EXPECT_EQ(bgpic->source.Width(), 8);  // the source stays
  EXPECT_EQ(ResizeBGPic(*bgpic, 0, 30, false, nullptr), ERR_BADDIMENSIONS);
  fill.style = kFillTexture;
  EXPECT_EQ(CreateFilledBGPic(8, 4, fill, nullptr, bgpic), ERR_FINDBRUSH);
}

}  // namespace
}  // namespace tembrovia::gfx
