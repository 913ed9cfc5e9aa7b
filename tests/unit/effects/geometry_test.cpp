/*
 * Checks the geometric effects and the border and shadow silhouettes on Bitmap values. It covers
 * swirl, a water ripple traced against the formula written out here, the sine table, pixelate with
 * a mask, oil paint and MakeSilhouette. Most tests compare against a second bitmap made from the
 * same seed, so any difference is the effect's own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effects/picture.h"
#include "gfx/effects/geometry.h"
#include "gfx/effects/silhouette.h"

namespace tembrovia::gfx::effects {
namespace {

using testing::FlatPicture;
using testing::RandomPicture;

// A bitmap with pixels only, with no mask or alpha plane.
Bitmap RandomBitmap(int32_t w, int32_t h, uint32_t seed) {
  Bitmap b;
  b.pixels = RandomPicture(w, h, seed);
  return b;
}

// Compares over a's size only, so b must be at least as large.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.pixels->At(x, y) != b.pixels->At(x, y)) return false;
  return true;
}

TEST(Swirl, ClampsTheAngleAndKeepsTheCentre) {
  Bitmap a = RandomBitmap(20, 14, 8), b = RandomBitmap(20, 14, 8), ref = RandomBitmap(20, 14, 8);
  // An angle of 400 must give exactly what 359 gives.
  ASSERT_EQ(Swirl(a, 400), ERR_NONE);
  ASSERT_EQ(Swirl(b, 359), ERR_NONE);
  EXPECT_TRUE(SamePixels(a, b));
  EXPECT_FALSE(SamePixels(a, ref));
  // (10, 7) is the exact centre.
  EXPECT_EQ(a.pixels->At(10, 7), ref.pixels->At(10, 7));
  Bitmap zero = RandomBitmap(20, 14, 8);
  // An angle of 0 must leave every pixel as it was.
  ASSERT_EQ(Swirl(zero, 0), ERR_NONE);
  EXPECT_TRUE(SamePixels(zero, ref));
}

TEST(WaterRipple, FollowsTheWaveWithATrueModulo) {
  const int32_t w = 24, h = 20;
  Bitmap b = RandomBitmap(w, h, 9), ref = RandomBitmap(w, h, 9);
  RippleParams p;
  p.wavelength = 7;
  p.amplitude = 3;
  p.phase = 1000;  // many turns past 2 pi
  ASSERT_EQ(WaterRipple(b, p), ERR_NONE);
  const int32_t cx = 12, cy = 10, radius = 12;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // The distance from the centre is truncated to a whole number before it enters the wave.
      const int32_t d = static_cast<int32_t>(std::floor(std::sqrt(double((x - cx) * (x - cx) + (y - cy) * (y - cy)))));
      double theta = std::fmod(2 * std::numbers::pi * d / 7 - 1000, 2 * std::numbers::pi);
      // std::fmod keeps the sign of a negative argument, and the phase of 1000 makes it negative
      // near the centre. Adding 2 pi turns, for example, -2.0 into about 4.28, within 0..2 pi.
      if (theta < 0) theta += 2 * std::numbers::pi;
      // The table is indexed at theta * 1000, and 2 pi * 1000 is about 6283, inside the 6300
      // entries. The amplitude fades linearly to 0 at the radius: at d = 6 it is half.
      double u = 3 * SineTable()[static_cast<int32_t>(theta * 1000)] * (radius - d) / radius;
      // At d = 0 the division is skipped.
      if (d) u = u * 7 / d;
      // Each pixel reads from a point moved along its line to the centre, truncated and then
      // clamped into the picture.
      const int32_t sx = std::clamp(static_cast<int32_t>(u * (x - cx) + x), 0, w - 1);
      const int32_t sy = std::clamp(static_cast<int32_t>(u * (y - cy) + y), 0, h - 1);
      ASSERT_EQ(b.pixels->At(x, y), ref.pixels->At(sx, sy)) << x << "," << y;
    }
  Bitmap still = RandomBitmap(w, h, 9);
  p.amplitude = 0;
  ASSERT_EQ(WaterRipple(still, p), ERR_NONE);
  EXPECT_TRUE(SamePixels(still, ref));
  p.amplitude = 2;
  p.centerX = p.centerY = 0;  // no radius to fade over: nothing happens, nothing divides by 0
  ASSERT_EQ(WaterRipple(still, p), ERR_NONE);
}

TEST(SineTable, IsBuiltByRepeatedSteps) {
  // Entry 1571 is about 1000 * pi / 2, so entry i holds the sine of i / 1000.
  ASSERT_EQ(SineTable().size(), 6300u);
  EXPECT_EQ(SineTable()[0], 0.0);
  EXPECT_NEAR(SineTable()[1571], 1.0, 1e-6);
}

TEST(Pixelate, BlocksTakeTheirTopLeftPixelAndVisibility) {
  Bitmap b = RandomBitmap(5, 5, 10), ref = RandomBitmap(5, 5, 10);
  ASSERT_EQ(CreateMaskPlane(5, 5, true, b.mask), ERR_NONE);
  // Only the top-left pixels of two 3 x 3 blocks, (0, 0) and (3, 3), are visible.
  b.mask->Set(0, 0, true);
  b.mask->Set(3, 3, true);
  Pixelate(b, 3);
  // (2, 2) lies in the block starting at (0, 0), so it takes that pixel's colour, and the whole
  // block, (2, 1) included, becomes visible.
  EXPECT_EQ(b.pixels->At(2, 2), ref.pixels->At(0, 0));
  EXPECT_TRUE(b.mask->Get(2, 1));
  EXPECT_EQ(b.pixels->At(4, 4), ref.pixels->At(3, 3));
  EXPECT_TRUE(b.mask->Get(4, 4));
  // The block starting at (3, 0) has an invisible top-left pixel.
  EXPECT_EQ(b.pixels->At(4, 1), ref.pixels->At(4, 1));  // an invisible block keeps its colours
  EXPECT_FALSE(b.mask->Get(4, 1));
  // The block starting at (0, 3) has an invisible top-left pixel, so it stays invisible.
  EXPECT_FALSE(b.mask->Get(1, 4));
}

TEST(OilPaint, TakesTheMostFrequentLevel) {
  auto px = FlatPicture(5, 5, 0x101010);
  px->At(2, 2) = 0xF0F0F0;
  px->At(0, 0) = 0xF0F0F0;
  // Radius 0 still means a 3 x 3 window. At (2, 2) the bright pixel is one of nine, so the dark
  // level wins.
  ASSERT_EQ(OilPaint(*px, 0), ERR_NONE);
  EXPECT_EQ(px->At(2, 2), 0x101010u);
  EXPECT_EQ(px->At(0, 0), 0x101010u);  // its repeated edge window holds it four times of nine
}

TEST(Silhouette, BorderOfAnOpaqueBrushIsASolidLargerRectangle) {
  Bitmap src;
  src.pixels = FlatPicture(4, 3, 0x123456);
  Bitmap border;
  // A radius of 5 grows each side by 5: 4 + 10 = 14 wide and 3 + 10 = 13 tall. An opaque source
  // gives a solid rectangle with neither alpha nor mask.
  ASSERT_EQ(MakeSilhouette(src, 0x00FF00, 5, 5 / 3.0, SilhouetteForm::kBorder, border), ERR_NONE);
  EXPECT_EQ(border.Width(), 14);
  EXPECT_EQ(border.Height(), 13);
  EXPECT_FALSE(border.alpha);
  EXPECT_FALSE(border.mask);
  EXPECT_EQ(border.pixels->At(0, 12), 0x00FF00u);
  // A refused call must leave the output bitmap as it was.
  EXPECT_EQ(MakeSilhouette(src, 0, 0.5, 1, SilhouetteForm::kShadow, border), ERR_WRONGUSAGE);
  EXPECT_EQ(border.Width(), 14);  // left as it was
}

TEST(Silhouette, ShadowAlphaIsTheBlurredSilhouette) {
  Bitmap src;
  src.pixels = FlatPicture(20, 20, 0xFFFFFF);
  ASSERT_EQ(CreateAlphaPlane(20, 20, true, src.alpha), ERR_NONE);
  for (int32_t y = 5; y < 15; ++y)
    for (int32_t x = 5; x < 15; ++x) src.alpha->Row(y)[x] = 9;
  Bitmap shadow;
  ASSERT_EQ(MakeSilhouette(src, 0x80000000, 2, 1, SilhouetteForm::kShadow, shadow), ERR_NONE);
  ASSERT_TRUE(shadow.alpha);
  // 20 + 2 * 2: the radius of 2 grows each side.
  EXPECT_EQ(shadow.Width(), 24);
  // Deep inside: the colour's opacity, less what each pass's truncation takes.
  EXPECT_NEAR(shadow.alpha->Row(12)[12], 127, 2);
  EXPECT_EQ(shadow.alpha->Row(0)[0], 0);
  // Shadow column 7 is source column 5, the silhouette's first inside column.
  const int32_t edge = shadow.alpha->Row(12)[7];  // on the silhouette's edge: part way
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 127);
  // The shadow's pixels take the colour's low 24 bits, here 0.
  EXPECT_EQ(shadow.pixels->At(3, 3), 0u);
}

}  // namespace
}  // namespace tembrovia::gfx::effects
