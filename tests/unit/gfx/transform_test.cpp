// Affine transforms: sizes, sampling, transparency of the uncovered area and refusals.
#include "gfx/bitmap/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "picture.h"

namespace tembrovia::gfx {
namespace {

using testing::Alpha;
using testing::AlphaRows;
using testing::Filled;
using testing::Mask;
using testing::MaskRows;
using testing::Picture;
using testing::Rows;
using testing::RowsOf;
using testing::Whole;

// The angle is converted to radians before cos and sin are taken. The callers below use 90, -90
// and 45 degrees.
Matrix2 Rotation(double degrees) {
  const double r = degrees * M_PI / 180;
  return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r)};
}

TEST(TransformTest, IdentityCopiesWithAFullMask) {
  auto src = Picture({{1, 2, 3}, {4, 5, 6}});
  for (bool smooth : {false, true}) {
    Bitmap out;
    // The value-initialized matrix acts as the identity here. Every pixel is covered, so the mask
    // comes back with every bit set.
    ASSERT_EQ(TransformBitmap(Whole(*src), {}, smooth, out), ERR_NONE);
    EXPECT_EQ(RowsOf(*out.pixels), (Rows{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(MaskRows(*out.mask), (std::vector<std::string>{"111", "111"}));
    EXPECT_EQ(out.alpha, nullptr);
  }
}

TEST(TransformTest, QuarterTurnOfARow) {
  auto src = Picture({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
  Bitmap out;
  // A 10 x 1 row becomes a 1 x 10 column, with the pixel order running top to bottom.
  ASSERT_EQ(TransformBitmap(Whole(*src), Rotation(90), false, out), ERR_NONE);
  EXPECT_EQ(RowsOf(*out.pixels), (Rows{{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}}));
  // A part of a larger picture, turned the other way.
  auto big = Picture({{0, 0, 0, 0}, {0, 1, 2, 0}});
  // The part at (1, 1), 2 x 1, holds 1 and 2. Turned the other way, they come out bottom first.
  ASSERT_EQ(TransformBitmap({big.get(), nullptr, nullptr, 1, 1, 2, 1}, Rotation(-90), false, out),
            ERR_NONE);
  EXPECT_EQ(RowsOf(*out.pixels), (Rows{{2}, {1}}));
}

TEST(TransformTest, UncoveredPixelsAreClearedAndTransparent) {
  auto src = Filled(4, 4, 0xFFFFFF);
  Bitmap out;
  // The 4 x 4 square turned by 45 degrees spans 4 * sqrt 2 ≈ 5.66, so the result is 6 x 6 and its
  // corners lie outside the turned square.
  ASSERT_EQ(TransformBitmap(Whole(*src), Rotation(45), false, out), ERR_NONE);
  ASSERT_EQ(out.Width(), 6);
  ASSERT_EQ(out.Height(), 6);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{0, 5}, std::pair{5, 5}}) {
    EXPECT_EQ(out.pixels->At(x, y), 0u);
    EXPECT_FALSE(out.mask->Get(x, y));
  }
  EXPECT_EQ(out.pixels->At(3, 3), 0xFFFFFFu);
  EXPECT_TRUE(out.mask->Get(3, 3));
}

TEST(TransformTest, AlphaSourcesGiveAnAlphaPlane) {
  auto src = Picture({{1, 2}});
  auto alpha = Alpha({{10, 200}});
  Bitmap out;
  // The matrix {2, 0, 0, 1} doubles the width. Nearest sampling repeats each alpha byte, and an
  // alpha source gives no mask.
  ASSERT_EQ(TransformBitmap(Whole(*src, nullptr, alpha.get()), {2, 0, 0, 1}, false, out), ERR_NONE);
  EXPECT_EQ(out.mask, nullptr);
  EXPECT_EQ(AlphaRows(*out.alpha)[0], (std::vector<uint8_t>{10, 10, 200, 200}));
  ASSERT_EQ(TransformBitmap(Whole(*src, nullptr, alpha.get()), {2, 0, 0, 1}, true, out), ERR_NONE);
  // Interpolated as the pixels are: 10 + 0.25 * 190 rounds to 58.
  EXPECT_EQ(AlphaRows(*out.alpha)[0], (std::vector<uint8_t>{10, 58, 153, 200}));
  // A mask beside the alpha plane is ignored, smooth or not.
  auto mask = Mask({"00"});
  for (bool smooth : {false, true}) {
    ASSERT_EQ(TransformBitmap(Whole(*src, mask.get(), alpha.get()), {2, 0, 0, 1}, smooth, out),
              ERR_NONE);
    EXPECT_EQ(out.mask, nullptr);
    // Pixel 3 still takes source pixel 1, although the ignored mask marked it clear.
    EXPECT_EQ(out.pixels->At(3, 0), 2u);
  }
}

TEST(TransformTest, SmoothSampling) {
  auto src = Picture({{0xFF0000, 0x0000FF}});
  Bitmap out;
  ASSERT_EQ(TransformBitmap(Whole(*src), {2, 0, 0, 1}, true, out), ERR_NONE);
  // Unlike ScaleBitmap's truncation, these values round: 255 * 0.75 = 191.25 gives 0xBF, and 255 *
  // 0.25 = 63.75 gives 0x40.
  EXPECT_EQ(RowsOf(*out.pixels), (Rows{{0xFF0000, 0xBF0040, 0x4000BF, 0x0000FF}}));
  // A transparent neighbour takes the first opaque one's colour; four transparent ones leave
  // the pixel cleared and transparent.
  auto mask = Mask({"01"});
  ASSERT_EQ(TransformBitmap(Whole(*src, mask.get()), {2, 0, 0, 1}, true, out), ERR_NONE);
  EXPECT_EQ(RowsOf(*out.pixels), (Rows{{0, 0x0000FF, 0x0000FF, 0x0000FF}}));
  EXPECT_EQ(MaskRows(*out.mask)[0], "0011");
}

TEST(TransformTest, Refusals) {
  auto src = Filled(4, 4, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // In these cases, {1, 2, 2, 4} has determinant 1 * 4 - 2 * 2 = 0, and 1e200 * 1e200 overflows a
  // double to infinity. {1e300, 0, 0, 1e-300} has determinant 1 but a width far past any
  // allocation.
  const struct {
    const char* what;
    ScaleSource src;
    Matrix2 m;
    ErrorCode want;
  } cases[] = {
      {"singular", Whole(*src), {1, 2, 2, 4}, ERR_WRONGUSAGE},
      {"zero", Whole(*src), {0, 0, 0, 0}, ERR_WRONGUSAGE},
      {"not a number", Whole(*src), {nan, 0, 0, 1}, ERR_WRONGUSAGE},
      {"infinite", Whole(*src), {1, 0, 0, inf}, ERR_WRONGUSAGE},
      {"determinant overflows", Whole(*src), {1e200, 0, 0, 1e200}, ERR_WRONGUSAGE},
      {"too large", Whole(*src), {1e6, 0, 0, 1}, ERR_MEM},
      {"far too large", Whole(*src), {1e300, 0, 0, 1e-300}, ERR_MEM},
      {"empty source", {src.get(), nullptr, nullptr, 0, 0, 0, 4}, {}, ERR_BADDIMENSIONS},
      {"outside the source", {src.get(), nullptr, nullptr, 2, 2, 3, 3}, {}, ERR_WRONGUSAGE},
  };
  // Each refusal must leave out.pixels null. ERR_MEM marks results too large to allocate;
  // ERR_WRONGUSAGE marks matrices that are singular or not finite.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap out;
    EXPECT_EQ(TransformBitmap(c.src, c.m, false, out), c.want);
    EXPECT_EQ(out.pixels, nullptr);
  }
  // A tiny but regular matrix gives a 1 x 1 result.
  Bitmap out;
  // 4 * 1e-3 is far below one pixel, yet the result is kept at 1 x 1.
  ASSERT_EQ(TransformBitmap(Whole(*src), {1e-3, 0, 0, 1e-3}, true, out), ERR_NONE);
  EXPECT_EQ(out.Width(), 1);
  EXPECT_EQ(out.Height(), 1);
}

}  // namespace
}  // namespace tembrovia::gfx
