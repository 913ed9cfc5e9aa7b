/*
 * Checks the integer arithmetic of the brush pixel routines on small buffers built by Filled: tint
 * and mix rounding, integer grey weights, chained colour replacement, checked pixel access on a
 * Bitmap with a mask, an iterative flood fill, 64-bit array size checks and plane inversion. Each
 * test builds its own buffers and reads them back with At, Get or Row, so no state passes between
 * tests.
 */
#include "gfx/brush/brush_pixels.h"

#include <gtest/gtest.h>

#include "gfx/bitmap/planes.h"
#include "gfx/bitmap/blit.h"

namespace tembrovia::gfx {
namespace {

// Makes a w x h buffer filled with color; a creation error is recorded as a failure.
std::unique_ptr<PixelBuffer> Filled(int32_t w, int32_t h, uint32_t color) {
  std::unique_ptr<PixelBuffer> p;
  EXPECT_EQ(CreatePixelBuffer(w, h, p), ERR_NONE);
  FillRectangle(*p, 0, 0, w, h, color);
  return p;
}

TEST(BrushPixels, TintWhiteOnBlackAtFullLevelStopsOneShort) {
  auto p = Filled(2, 1, 0x000000);
  TintPixels(*p, 0xFFFFFF, 255);
  // 0 + (255 * 255 >> 8) = 65025 >> 8 = 254, hence 0xFE in each channel.
  EXPECT_EQ(p->At(0, 0), 0xFEFEFEu);
  TintPixels(*p, 0x000000, 400);  // clamped to 255; the shift rounds down
  EXPECT_EQ(p->At(1, 0), 0x000000u);
  auto white = Filled(1, 1, 0xFFFFFF);
  TintPixels(*white, 0x000000, 128);
  EXPECT_EQ(white->At(0, 0), 0x7F7F7Fu);  // 255 + (-32640 >> 8)
}

TEST(BrushPixels, MixFullLevelCopiesVisibleSecondAndZeroLevelMovesOneStep) {
  auto a = Filled(3, 1, 0x102030);
  auto b = Filled(2, 1, 0xF0E0D0);
  std::unique_ptr<MaskPlane> mask;
  ASSERT_EQ(CreateMaskPlane(2, 1, true, mask), ERR_NONE);
  mask->Set(0, 0, true);
  // The mask is brush 2's visibility and marks only the first pixel of the 2-pixel common width.
  MixPixels(*a, *b, mask.get(), 255);
  EXPECT_EQ(a->At(0, 0), 0xF0E0D0u);
  EXPECT_EQ(a->At(1, 0), 0x102030u);  // brush 2 invisible there
  EXPECT_EQ(a->At(2, 0), 0x102030u);  // outside the common area
  // c2 + ((c1 - c2) * 255 >> 8): each channel at most one step towards brush 2.
  auto c = Filled(1, 1, 0x102030);
  MixPixels(*c, *b, nullptr, 0);
  // Channel 0x10 against 0xF0: 240 + ((16 - 240) * 255 >> 8) = 240 + (-57120 >> 8) = 240 - 224 =
  // 16, so nothing moves.
  EXPECT_EQ(c->At(0, 0), 0x102030u);
  auto d = Filled(1, 1, 0xFFFFFF);
  MixPixels(*d, *b, nullptr, 0);
  // Channel 0xFF against 0xF0: 240 + ((255 - 240) * 255 >> 8) = 240 + 14 = 254.
  EXPECT_EQ(d->At(0, 0), 0xFEFEFEu);
}

TEST(BrushPixels, GrayUsesIntegerWeights) {
  struct Case { uint32_t in, out; } cases[] = {
      {0xFF0000, 0x4C4C4C},  // 76
      {0x00FF00, 0x959595},  // 149 (149.685)
      {0x0000FF, 0x1D1D1D},  // 29 (29.07)
      {0xFFFFFF, 0xFFFFFF},
      {0x646464, 0x646464},  // an exact grey stays (no drift to 99)
  };
  // Each expected result has the same value in all three channels.
  for (const Case& c : cases) EXPECT_EQ(GrayOf(c.in), c.out) << std::hex << c.in;
}

TEST(BrushPixels, ReplaceColorsChainsInOrder) {
  auto p = Filled(2, 1, 0x111111);
  p->At(1, 0) = 0xFF222222;  // compared on the low 24 bits
  const uint32_t pairs[] = {0x111111, 0x222222, 0x222222, 0x333333, 0x333333};  // odd tail ignored
  // Pairs are applied in order to the whole buffer, so pixel 0 goes from 0x111111 to 0x222222 to
  // 0x333333, while pixel 1 meets only the second pair.
  ReplacePixelColors(*p, pairs);
  EXPECT_EQ(p->At(0, 0), 0x333333u);
  EXPECT_EQ(p->At(1, 0), 0x333333u);
}

TEST(BrushPixels, PixelAccessChecksCoordinates) {
  Bitmap b;
  b.pixels = Filled(4, 3, 0x123456);
  ASSERT_EQ(CreateMaskPlane(4, 3, true, b.mask), ERR_NONE);
  struct Case { int32_t x, y; ErrorCode e; } cases[] = {
      {-1, 0, ERR_NEGCOORDS}, {0, -5, ERR_NEGCOORDS}, {4, 0, ERR_COORDSRANGE},
      {0, 3, ERR_COORDSRANGE}, {INT32_MAX, 0, ERR_COORDSRANGE}, {3, 2, ERR_NONE}};
  for (const Case& c : cases) {
    EXPECT_EQ(WriteBitmapPixel(b, c.x, c.y, 0xFFABCDEF, 5), c.e) << c.x << "," << c.y;
    if (c.e != ERR_NONE) {
      // A failed read reports colour -1.
      EXPECT_EQ(ReadBitmapPixel(b, c.x, c.y).color, -1);
    }
  }
  PixelRead r = ReadBitmapPixel(b, 3, 2);
  EXPECT_EQ(r.color, 0xABCDEF);
  EXPECT_EQ(r.transparency, 1);  // transparency 5 makes a mask pixel visible
  EXPECT_EQ(ReadBitmapPixel(b, 0, 0).transparency, 0);
  ASSERT_EQ(WriteBitmapPixel(b, 3, 2, 0, 0), ERR_NONE);
  EXPECT_EQ(ReadBitmapPixel(b, 3, 2).transparency, 0);
  Bitmap plain;
  plain.pixels = Filled(1, 1, 0);
  // Without a mask or alpha plane the transparency read is -1.
  EXPECT_EQ(ReadBitmapPixel(plain, 0, 0).transparency, -1);
}

TEST(BrushPixels, FloodFillStopsAtBorderAndReachesAroundCorners) {
  // A ring of border colour 1 with a gap-free inside; outside stays.
  auto p = Filled(7, 7, 0x000000);
  for (int i = 1; i < 6; ++i) {
    p->At(i, 1) = p->At(i, 5) = p->At(1, i) = p->At(5, i) = 0x010101;
  }
  p->At(3, 3) = 0x0000FF;  // another colour inside is filled too
  // The start (2, 2) is inside; the ring's colour is the border, and every other colour inside it
  // is replaced.
  ASSERT_EQ(FloodFill(*p, 2, 2, 0x010101, 0xFF0000), ERR_NONE);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const bool inside = x >= 2 && x <= 4 && y >= 2 && y <= 4;
      const bool ring = !inside && x >= 1 && x <= 5 && y >= 1 && y <= 5;
      EXPECT_EQ(p->At(x, y), inside ? 0xFF0000u : ring ? 0x010101u : 0u) << x << "," << y;
    }
  }
  // A U shape is filled through its bend (needs the rows above as well as below).
  auto u = Filled(5, 4, 0x0);
  for (int y = 0; y < 3; ++y) u->At(2, y) = 0x010101;
  // From (0, 0) the fill runs down columns 0 and 1, along row 3 under the wall, and up columns 3
  // and 4 to (4, 0).
  ASSERT_EQ(FloodFill(*u, 0, 0, 0x010101, 0x00FF00), ERR_NONE);
  EXPECT_EQ(u->At(4, 0), 0x00FF00u);
  EXPECT_EQ(FloodFill(*u, 2, 0, 0x010101, 0x00FF00), ERR_NONE);  // start on border: nothing
  EXPECT_EQ(u->At(2, 0), 0x010101u);
  // x = 5 equals the width of u.
  EXPECT_EQ(FloodFill(*u, 5, 0, 0x010101, 0), ERR_COORDSRANGE);
  EXPECT_EQ(FloodFill(*u, 0, -1, 0x010101, 0), ERR_NEGCOORDS);
}

TEST(BrushPixels, FloodFillCoversAHugeSerpentineWithoutRecursion) {
  // 4000 x 4000 with walls that force a path through every row: deep for any recursive fill.
  auto p = Filled(4000, 4000, 0x000000);
  for (int y = 1; y < 4000; y += 2) {
    for (int x = 0; x < 4000; ++x) p->At(x, y) = 0x010101;
    // Row 1 has its gap at 3999 ((1 / 2) % 2 = 0), row 3 at 0, and so on, so the open rows form
    // one path through all 2000 of them.
    p->At((y / 2) % 2 ? 0 : 3999, y) = 0x000000;  // the gap alternates sides
  }
  ASSERT_EQ(FloodFill(*p, 0, 0, 0x010101, 0x00FF00), ERR_NONE);
  EXPECT_EQ(p->At(3999, 3998), 0x00FF00u);
  EXPECT_EQ(p->At(1234, 1234), 0x00FF00u);
  // Odd rows are walls apart from their gap, so they keep the border colour.
  EXPECT_EQ(p->At(1234, 1235), 0x010101u);
  auto plain = Filled(4000, 4000, 0x123456);
  // With no border pixel anywhere the fill covers the whole picture.
  ASSERT_EQ(FloodFill(*plain, 2000, 2000, 0x010101, 0x00FF00), ERR_NONE);
  EXPECT_EQ(plain->At(0, 0), 0x00FF00u);
  EXPECT_EQ(plain->At(3999, 3999), 0x00FF00u);
}

TEST(BrushPixels, ArraySizesAreCheckedIn64Bits) {
  struct Case { int64_t w, h, n; ErrorCode e; } cases[] = {
      {2, 2, 4, ERR_NONE},          {2, 2, 3, ERR_WRONGUSAGE},
      {0, 2, 0, ERR_BADDIMENSIONS}, {2, -1, 0, ERR_BADDIMENSIONS},
      {65536, 65536, 1, ERR_MEM},   {1LL << 32, 1LL << 32, 0, ERR_MEM},  // 2^64 wraps in 64 bits
  };
  // n must equal w * h, so 2 x 2 with 3 entries is a usage error; 65536 x 65536 is 2^32 entries
  // and is refused for memory, and 2^32 x 2^32 would wrap to 0 and match n, yet is still refused.
  for (const Case& c : cases) EXPECT_EQ(CheckArraySize(c.w, c.h, c.n), c.e) << c.w << "x" << c.h;
}

TEST(BrushPixels, InvertPlanes) {
  std::unique_ptr<AlphaPlane> a;
  ASSERT_EQ(CreateAlphaPlane(3, 1, true, a), ERR_NONE);
  a->Row(0)[1] = 200;
  // Each alpha value v becomes 255 - v: 0 gives 255, 200 gives 55.
  InvertAlphaPlane(*a);
  EXPECT_EQ(a->Row(0)[0], 255);
  EXPECT_EQ(a->Row(0)[1], 55);
  std::unique_ptr<MaskPlane> m;
  ASSERT_EQ(CreateMaskPlane(3, 1, true, m), ERR_NONE);
  m->Set(2, 0, true);
  InvertMaskPlane(*m);
  EXPECT_TRUE(m->Get(0, 0));
  EXPECT_FALSE(m->Get(2, 0));
  auto p = Filled(1, 1, 0x00FF00);
  InvertPixels(*p);
  // Only the low 24 bits are compared; the top byte is not checked.
  EXPECT_EQ(p->At(0, 0) & 0xFFFFFF, 0xFF00FFu);
}

}  // namespace
}  // namespace tembrovia::gfx
