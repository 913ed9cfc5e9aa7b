// Nearest and bilinear scaling: the small cases of the rules, reference pictures computed
// straight from the formulas, and the edge cases (one-pixel sources, drift, large sizes).
#include "gfx/bitmap/scale.h"

#include <gtest/gtest.h>

#include <random>

#include "picture.h"

namespace tembrovia::gfx {
namespace {

using testing::Alpha;
using testing::AlphaRows;
using testing::Filled;
using testing::GuardedMemory;
using testing::Mask;
using testing::MaskRows;
using testing::Picture;
using testing::Rows;
using testing::RowsOf;
using testing::Whole;

// EXPECT rather than ASSERT lets a refused call still return. The empty rows it then gives make
// the caller's comparison fail.
Rows Scaled(const ScaleSource& src, int32_t w, int32_t h, bool smooth) {
  Bitmap out;
  EXPECT_EQ(ScaleBitmap(src, w, h, smooth, out), ERR_NONE);
  return out.pixels ? RowsOf(*out.pixels) : Rows{};
}

TEST(ScaleTest, SmallCasesOfTheRules) {
  auto three = Picture({{1, 2, 3}});
  // Nearest with ratio 3 / 2 picks columns 0 and 1 (1.5 truncated).
  EXPECT_EQ(Scaled(Whole(*three), 2, 1, false), (Rows{{1, 2}}));
  auto ramp = Picture({{0x000000, 0xFFFFFF}});
  // The step is ((2 << 16) - 65536) / 4 = 16384, a quarter pixel. 255 * 16384 >> 16 = 63 gives
  // 0x3F, and 0x7F and 0xBF follow from the same truncation.
  EXPECT_EQ(Scaled(Whole(*ramp), 4, 1, true), (Rows{{0, 0x3F3F3F, 0x7F7F7F, 0xBFBFBF}}));
  auto one = Picture({{0x123456}});
  // A one-pixel source has step 0 on both axes, so every output pixel is that pixel.
  EXPECT_EQ(Scaled(Whole(*one), 3, 2, true), (Rows{{0x123456, 0x123456, 0x123456},
                                                   {0x123456, 0x123456, 0x123456}}));
  // After a large call the kept tables still serve a small one.
  auto wide = Filled(640, 2, 0x808080);
  EXPECT_EQ(Scaled(Whole(*wide), 1500, 900, true).size(), 900u);
  EXPECT_EQ(Scaled(Whole(*ramp), 4, 1, true), (Rows{{0, 0x3F3F3F, 0x7F7F7F, 0xBFBFBF}}));
}

TEST(ScaleTest, PlanesFollowThePixels) {
  auto pixels = Picture({{1, 2, 3, 4}});
  auto mask = Mask({"1010"});
  auto alpha = Alpha({{10, 20, 30, 40}});
  Bitmap nearest;
  ASSERT_EQ(ScaleBitmap(Whole(*pixels, mask.get()), 2, 1, false, nearest), ERR_NONE);
  // Nearest 4 → 2 picks columns 0 and 2, both set in "1010". A source without alpha gives no alpha
  // plane.
  EXPECT_EQ(MaskRows(*nearest.mask)[0], "11");
  EXPECT_EQ(nearest.alpha, nullptr);
  ASSERT_EQ(ScaleBitmap(Whole(*pixels, nullptr, alpha.get()), 2, 1, false, nearest), ERR_NONE);
  EXPECT_EQ(AlphaRows(*nearest.alpha)[0], (std::vector<uint8_t>{10, 30}));

  auto two = Picture({{0, 0}});
  auto ramp_alpha = Alpha({{0, 255}});
  auto left = Mask({"10"});
  Bitmap smooth;
  ASSERT_EQ(ScaleBitmap(Whole(*two, nullptr, ramp_alpha.get()), 4, 1, true, smooth), ERR_NONE);
  // These are the same quarter steps as the colour ramp: 255 * 0.25 truncates to 63.
  EXPECT_EQ(AlphaRows(*smooth.alpha)[0], (std::vector<uint8_t>{0, 63, 127, 191}));
  ASSERT_EQ(ScaleBitmap(Whole(*two, left.get()), 4, 1, true, smooth), ERR_NONE);
  // Every output bit is set, even three quarters of the way toward the clear source bit.
  EXPECT_EQ(MaskRows(*smooth.mask)[0], "1111");
}

// A source one pixel wide or high, laid out so that there is no spare pixel or row at all
// and an inaccessible page follows: any read of a neighbour outside it faults.
TEST(ScaleTest, OnePixelSourcesReadNothingOutside) {
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{1, 3}, std::pair{3, 1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    GuardedMemory pixel_memory(size_t(w) * h * 4);
    PixelBuffer src;
    src.width = w;
    src.height = h;
    // Rows are exactly w * 4 bytes with no padding, so the last pixel ends where the inaccessible
    // page begins.
    src.bytesPerRow = w * 4;
    src.pixels = reinterpret_cast<uint32_t*>(pixel_memory.data());
    for (int32_t i = 0; i < w * h; ++i) src.pixels[i] = 0x102030u * uint32_t(i + 1);
    // Alpha rows keep their rounding to 4 bytes, so for w = 1 or 3 each row is 4 bytes and the
    // plane ends at the page.
    GuardedMemory alpha_memory(size_t(AlphaRowBytes(w)) * h);
    auto alpha = WrapAlphaPlane(alpha_memory.data(), w, h, static_cast<int32_t>(AlphaRowBytes(w)));
    for (int64_t i = 0; i < AlphaRowBytes(w) * h; ++i) alpha->bytes[i] = uint8_t(50 * (i + 1));
    for (bool smooth : {true, false}) {
      Bitmap out;
      ASSERT_EQ(ScaleBitmap(Whole(src, nullptr, alpha.get()), 7, 5, smooth, out), ERR_NONE);
      // The corner pixels are the source's corners; the new buffer's padding is zeroed.
      EXPECT_EQ(out.pixels->At(0, 0), src.pixels[0]);
      EXPECT_EQ(out.alpha->Row(0)[0], alpha->bytes[0]);
      // Width 7 gives 8 pixels a row, so index 7 is the padding column.
      for (int32_t y = 0; y < 5; ++y) EXPECT_EQ(out.pixels->Row(y)[7], 0u);
      // Row 5 is the spare row below height 5.
      for (int32_t x = 0; x < out.pixels->PixelsPerRow(); ++x) EXPECT_EQ(out.pixels->Row(5)[x], 0u);
    }
  }
}

TEST(ScaleTest, NearestRowDriftStopsAtTheLastRow) {
  // 2 / 9287 in single precision sums to 2.0 before the last of 9287 rows.
  auto src = Picture({{5}, {6}}, 0xBAD);
  // The loop below requires each of the 9287 pixels to be 5 or 6. A row read past the source's
  // last row would break that.
  const Rows rows = Scaled(Whole(*src), 1, 9287, false);
  ASSERT_EQ(rows.size(), 9287u);
  EXPECT_EQ(rows.front()[0], 5u);
  EXPECT_EQ(rows.back()[0], 6u);
  for (const auto& row : rows) ASSERT_TRUE(row[0] == 5 || row[0] == 6);
}

TEST(ScaleTest, LargeSourcesDoNotOverflowThePositions) {
  // A step of 35000 source pixels in 16.16 passes 2^31.
  std::unique_ptr<PixelBuffer> row, column;
  ASSERT_EQ(CreatePixelBuffer(70000, 1, row), ERR_NONE);
  ASSERT_EQ(CreatePixelBuffer(1, 70000, column), ERR_NONE);
  for (int32_t i = 0; i < 70000; ++i) {
    const uint32_t v = i == 34999 ? 0 : i == 35000 ? 0xFF : 0x00FF00;
    row->At(i, 0) = v;
    column->At(0, i) = v;
  }
  // The bilinear step ((70000 << 16) - 65536) / 2 puts the second pixel at 34999.5. That is
  // halfway from 0 to 0xFF, and 255 * 32768 >> 16 gives 0x7F.
  EXPECT_EQ(Scaled(Whole(*row), 2, 1, true), (Rows{{0x00FF00, 0x00007F}}));
  // Nearest moves 35000 source pixels per step and lands on the 0xFF at 35000.
  EXPECT_EQ(Scaled(Whole(*row), 2, 1, false), (Rows{{0x00FF00, 0x0000FF}}));
  EXPECT_EQ(Scaled(Whole(*column), 1, 2, true), (Rows{{0x00FF00}, {0x00007F}}));
  EXPECT_EQ(Scaled(Whole(*column), 1, 2, false), (Rows{{0x00FF00}, {0x0000FF}}));
}

TEST(ScaleTest, Refusals) {
  auto src = Filled(4, 4, 1);
  Bitmap out;
  const struct {
    ScaleSource src;
    int32_t w, h;
    ErrorCode want;
  } cases[] = {
      {Whole(*src), 0, 3, ERR_BADDIMENSIONS},
      {Whole(*src), 3, -1, ERR_BADDIMENSIONS},
      {{src.get(), nullptr, nullptr, 0, 0, 0, 4}, 3, 3, ERR_BADDIMENSIONS},
      {{src.get(), nullptr, nullptr, -1, 0, 2, 2}, 3, 3, ERR_WRONGUSAGE},
      {{src.get(), nullptr, nullptr, 3, 3, 2, 1}, 3, 3, ERR_WRONGUSAGE},
      {{nullptr, nullptr, nullptr, 0, 0, 1, 1}, 3, 3, ERR_LOCKBMAP},
  };
  // out is shared by all cases, so each refusal, nearest and smooth, must leave its pixels null.
  for (const auto& c : cases) {
    for (bool smooth : {false, true}) {
      EXPECT_EQ(ScaleBitmap(c.src, c.w, c.h, smooth, out), c.want);
      EXPECT_EQ(out.pixels, nullptr);
    }
  }
  auto small = Mask({"1"});
  // A 1 x 1 mask beside a 4 x 4 source is refused.
  EXPECT_EQ(ScaleBitmap(Whole(*src, small.get()), 2, 2, false, out), ERR_WRONGUSAGE);
}

TEST(ScaleTest, IntoAnExistingBuffer) {
  auto src = Picture({{1, 2}, {3, 4}});
  auto dst = Filled(5, 3, 9);
  // The 1 x 2 column at x 1 (2 and 4) is stretched into the top-left 2 x 2. The rest of the 5 x 3
  // destination keeps its 9s.
  ASSERT_EQ(ScaleBitmapInto({src.get(), nullptr, nullptr, 1, 0, 1, 2}, 2, 2, false, *dst),
            ERR_NONE);
  EXPECT_EQ(RowsOf(*dst), (Rows{{2, 2, 9, 9, 9}, {4, 4, 9, 9, 9}, {9, 9, 9, 9, 9}}));
  // 6 columns do not fit into the 5-wide destination.
  EXPECT_EQ(ScaleBitmapInto(Whole(*src), 6, 1, true, *dst), ERR_WRONGUSAGE);
}

// The formulas, written out directly with 64-bit positions.
uint32_t ReferenceBilinear(const PixelBuffer& s, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                           int32_t dw, int32_t dh, int32_t j, int32_t i) {
  // Steps are 16.16 values built from (size << 16) - 65536, so the last output pixel stays before
  // the last source pixel. The 64-bit shift keeps wide sources from overflowing.
  const int64_t step_x = int64_t((double(int64_t(sw) << 16) - 65536.0) / dw);
  const int64_t step_y = int64_t((double(int64_t(sh) << 16) - 65536.0) / dh);
  const int64_t px = j * step_x, py = i * step_y;
  const int32_t x = int32_t(px >> 16), y = int32_t(py >> 16);
  const int32_t fx = int32_t(px & 0xFFFF), fy = int32_t(py & 0xFFFF);
  // The right and lower neighbours are clamped to the last column and row, so a source one wide or
  // one high reads only itself.
  const int32_t x1 = std::min(x + 1, sw - 1), y1 = std::min(y + 1, sh - 1);
  uint32_t out = 0;
  // Shifts 0, 8 and 16 cover three channels. Bits 24 to 31 of the result stay zero.
  for (int shift = 0; shift <= 16; shift += 8) {
    const auto c = [&](int32_t xx, int32_t yy) {
      return int32_t((s.At(sx + xx, sy + yy) >> shift) & 0xFF);
    };
    // For a negative difference, the arithmetic right shift rounds toward minus infinity, not
    // toward zero.
    const int32_t top = c(x, y) + (((c(x1, y) - c(x, y)) * fx) >> 16);
    const int32_t bottom = c(x, y1) + (((c(x1, y1) - c(x, y1)) * fx) >> 16);
    out |= uint32_t(top + (((bottom - top) * fy) >> 16)) << shift;
  }
  return out;
}

TEST(ScaleTest, BilinearMatchesTheFormulas) {
  // The fixed seed makes the random pictures the same on every run.
  std::mt19937 random(11);
  const struct {
    int32_t w, h, sx, sy, sw, sh, dw, dh;
  } cases[] = {
      {7, 5, 0, 0, 7, 5, 13, 11}, {9, 6, 2, 1, 5, 4, 3, 2},   {640, 3, 0, 0, 640, 3, 97, 5},
      {50, 40, 3, 2, 40, 30, 7, 3}, {2, 2, 0, 0, 2, 2, 33, 17}, {16, 16, 15, 0, 1, 16, 4, 8},
  };
  // The cases cover offset sub-rectangles, growing and shrinking, a 640-wide source, and a
  // one-column part at x 15 whose horizontal step is 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " -> " +
                 std::to_string(c.dw) + "x" + std::to_string(c.dh));
    Rows rows(size_t(c.h), std::vector<uint32_t>(size_t(c.w)));
    for (auto& row : rows) {
      for (auto& p : row) p = random();
    }
    auto src = Picture(rows);
    const Rows got = Scaled({src.get(), nullptr, nullptr, c.sx, c.sy, c.sw, c.sh}, c.dw, c.dh, true);
    for (int32_t i = 0; i < c.dh; ++i) {
      for (int32_t j = 0; j < c.dw; ++j) {
        ASSERT_EQ(got[size_t(i)][size_t(j)],
                  ReferenceBilinear(*src, c.sx, c.sy, c.sw, c.sh, c.dw, c.dh, j, i))
            << j << "," << i;
      }
    }
  }
}

TEST(ScaleTest, NearestMatchesTheFormulas) {
  auto src = Picture({{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}, {15, 16, 17, 18, 19, 20, 21}});
  // Columns at positions 0, 152917 and 305834 fall on source columns 0, 2 and 4.
  const Rows got = Scaled(Whole(*src), 3, 5, false);
  // rx = 7/3: step 152917; ry = 0.6: rows 0, 0, 1, 1, 2.
  EXPECT_EQ(got, (Rows{{1, 3, 5}, {1, 3, 5}, {8, 10, 12}, {8, 10, 12}, {15, 17, 19}}));
}

}  // namespace
}  // namespace tembrovia::gfx
