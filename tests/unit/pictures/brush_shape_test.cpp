/*
 * Checks the shape operations on Bitmap: flipping, cropping, visible bounds, rotation and changes
 * between transparency planes. Numbered gives each pixel the value y * 100 + x, so any value read
 * back names the source pixel it came from, e.g. 203 is (3, 2).
 */
#include "gfx/brush/brush_shape.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/bitmap/blit.h"
#include "gfx/bitmap/transform.h"

namespace tembrovia::gfx {
namespace {

// Builds only the pixel buffer; tests add mask or alpha planes themselves.
Bitmap Numbered(int32_t w, int32_t h) {
  Bitmap b;
  EXPECT_EQ(CreatePixelBuffer(w, h, b.pixels), ERR_NONE);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) b.pixels->At(x, y) = static_cast<uint32_t>(y * 100 + x);
  }
  return b;
}

TEST(BrushShape, FlipMirrorsPixelsAndPlanes) {
  Bitmap b = Numbered(3, 2);
  ASSERT_EQ(AddMask(b, true), ERR_NONE);
  b.mask->Set(0, 0, true);
  // The horizontal flip of 3 columns moves (2, 0) = 2 to (0, 0) and (0, 1) = 100 to (2, 1), and
  // the mask bit moves the same way.
  FlipBitmap(b, true);
  EXPECT_EQ(b.pixels->At(0, 0), 2u);
  EXPECT_EQ(b.pixels->At(2, 1), 100u);
  EXPECT_TRUE(b.mask->Get(2, 0));
  EXPECT_FALSE(b.mask->Get(0, 0));
  FlipBitmap(b, false);
  // After the vertical flip (0, 0) holds what the horizontal flip put at (0, 1), the old (2, 1) =
  // 102.
  EXPECT_EQ(b.pixels->At(0, 0), 102u);
  EXPECT_TRUE(b.mask->Get(2, 1));
}

TEST(BrushShape, CropCutsToThePictureAndKeepsPlanes) {
  Bitmap b = Numbered(5, 4);
  ASSERT_EQ(AddAlpha(b, false), ERR_NONE);
  b.alpha->Row(2)[3] = 7;
  Bitmap out;
  // From (3, 2) the 10 x 10 request is cut to the 5 x 4 picture: 5 - 3 = 2 wide, 4 - 2 = 2 high.
  ASSERT_EQ(CopyBitmapRect(b, 3, 2, 10, 10, out), ERR_NONE);
  EXPECT_EQ(out.Width(), 2);
  EXPECT_EQ(out.Height(), 2);
  EXPECT_EQ(out.pixels->At(0, 0), 203u);
  EXPECT_EQ(out.alpha->Row(0)[0], 7);
  // x = 5 lies outside the 5-wide picture.
  EXPECT_EQ(CopyBitmapRect(b, 5, 0, 1, 1, out), ERR_BADDIMENSIONS);
  EXPECT_EQ(out.Width(), 2);  // untouched on failure
}

TEST(BrushShape, VisibleBounds) {
  Bitmap b = Numbered(6, 5);
  EXPECT_EQ(VisibleBounds(b), (PixelRect{0, 0, 6, 5}));  // no plane: everything
  ASSERT_EQ(AddMask(b, true), ERR_NONE);
  EXPECT_FALSE(VisibleBounds(b).has_value());  // all clear: TrimBrush refuses it
  b.mask->Set(1, 3, true);
  b.mask->Set(4, 2, true);
  // PixelRect is x, y, width, height: the bits at (1, 3) and (4, 2) span x 1..4 and y 2..3.
  EXPECT_EQ(VisibleBounds(b), (PixelRect{1, 2, 4, 2}));
}

TEST(BrushShape, RotationBy90TurnsTenByOneIntoOneByTen) {
  Bitmap b = Numbered(10, 1);
  Bitmap out;
  ScaleSource src{b.pixels.get(), nullptr, nullptr, 0, 0, 10, 1};
  ASSERT_EQ(TransformBitmap(src, RotationMatrix(90, 1, 1), false, out), ERR_NONE);
  EXPECT_EQ(out.Width(), 1);
  EXPECT_EQ(out.Height(), 10);
  const Matrix2 m = RotationMatrix(360, 2, 3);  // no turn, only the scales
  EXPECT_NEAR(m.m0, 2, 1e-12);
  EXPECT_NEAR(m.m3, 3, 1e-12);
  EXPECT_NEAR(m.m1, 0, 1e-12);
}

TEST(BrushShape, TransparencyChanges) {
  Bitmap b = Numbered(3, 1);
  ASSERT_EQ(ChangeTransparency(b, kTransparencyAlpha), ERR_NONE);  // none: all 255
  ASSERT_TRUE(b.alpha);
  EXPECT_EQ(b.alpha->Row(0)[2], 255);
  b.alpha->Row(0)[1] = 254;
  // Alpha values below 255, such as 254, become invisible mask pixels.
  ASSERT_EQ(ChangeTransparency(b, kTransparencyMask), ERR_NONE);  // visible where 255 only
  ASSERT_TRUE(b.mask);
  EXPECT_FALSE(b.alpha);
  EXPECT_TRUE(b.mask->Get(0, 0));
  EXPECT_FALSE(b.mask->Get(1, 0));
  ASSERT_EQ(ChangeTransparency(b, kTransparencyAlpha), ERR_NONE);
  // Converted back to alpha, mask pixels give only 0 or 255.
  EXPECT_EQ(b.alpha->Row(0)[1], 0);
  EXPECT_EQ(b.alpha->Row(0)[0], 255);
  EXPECT_EQ(ChangeTransparency(b, 3), ERR_WRONGUSAGE);
  // -1 removes both planes.
  ASSERT_EQ(ChangeTransparency(b, -1), ERR_NONE);
  EXPECT_FALSE(b.alpha);
  EXPECT_FALSE(b.mask);
}

}  // namespace
}  // namespace tembrovia::gfx
