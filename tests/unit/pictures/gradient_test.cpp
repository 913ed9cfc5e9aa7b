/*
 * Checks DrawGradient's linear and radial styles and TileTexture's wrapping. Gradient2 draws a
 * two-colour gradient over a whole buffer; most tests compare single pixels with worked values,
 * and one recomputes every pixel from the closed formula in 64-bit integers, truncating divisions
 * as C++ does.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/bgpic/fill.h"
#include "gfx/bitmap/blit.h"

namespace tembrovia::gfx {
namespace {

// The style is left at the Gradient default, which these tests take as linear.
std::unique_ptr<PixelBuffer> Gradient2(int32_t w, int32_t h, double angle, uint32_t from,
                                       uint32_t to) {
  std::unique_ptr<PixelBuffer> p;
  EXPECT_EQ(CreatePixelBuffer(w, h, p), ERR_NONE);
  Gradient g;
  g.startColor = from;
  g.endColor = to;
  g.angle = angle;
  EXPECT_EQ(DrawGradient(p.get(), 0, 0, w, h, g), ERR_NONE);
  return p;
}

TEST(LinearGradient, StatedEdgeCases) {
  auto tall = Gradient2(1, 2, 0, 0x000000, 0xFFFFFF);
  EXPECT_EQ(tall->At(0, 0), 0x000000u);
  // Angle 0 runs from the top row to the bottom: row 1 of 2 is 255 * 1 / 2 = 127, truncated.
  EXPECT_EQ(tall->At(0, 1), 0x7F7F7Fu);  // 255 * 1 / 2
  auto square = Gradient2(100, 100, 90, 0xFF0000, 0x0000FF);
  EXPECT_EQ(square->At(0, 50), 0xFF0000u);
  // Angle 90 runs left to right: 255 * 99 / 100 = 252 for blue and 255 - 252 = 3 for red.
  EXPECT_EQ(square->At(99, 0), 0x0300FCu);  // 99/100 of the way: 255 - 252, 252
}

TEST(LinearGradient, OneRowAcrossRunsFromStartToEnd) {
  auto row = Gradient2(640, 1, 90, 0x000000, 0xFFFFFF);
  EXPECT_EQ(row->At(0, 0), 0x000000u);
  EXPECT_EQ(row->At(320, 0), 0x7F7F7Fu);  // 255 * 320 / 640
  EXPECT_EQ(row->At(639, 0), 0xFEFEFEu);  // 255 * 639 / 640
  // Each step across the row may only keep or raise the value.
  for (int x = 1; x < 640; ++x) EXPECT_GE(row->At(x, 0), row->At(x - 1, 0));
}

TEST(LinearGradient, OppositeDirectionsEndExactlyOnTheEndColour) {
  struct Case { int32_t w, h; double angle; int x, y; } cases[] = {
      {37, 53, 180, 5, 0},     // bottom to top: the top row is the end colour
      {53, 37, 270, 0, 5},     // right to left: the left column
      {640, 1, 270, 0, 0},
      {1, 480, 180, 0, 0},
  };
  for (const Case& c : cases) {
    auto p = Gradient2(c.w, c.h, c.angle, 0x102030, 0xE0D0C0);
    EXPECT_EQ(p->At(c.x, c.y), 0xE0D0C0u) << c.angle;
  }
}

// The stepped quotients against the plain formula on many angles and sizes.
TEST(LinearGradient, MatchesTheDirectFormula) {
  const uint32_t from = 0x00FF10, to = 0xFF0080;
  for (double angle : {0.0, 17.0, 45.0, 90.0, 135.0, 181.0, 225.0, 300.0, -30.0, 719.0}) {
    for (auto [w, h] : {std::pair{13, 7}, {7, 13}, {64, 3}}) {
      auto p = Gradient2(w, h, angle, from, to);
      // The angle is truncated to whole degrees and reduced into 0..359: -30 gives ((-30 % 360) +
      // 360) % 360 = 330, and 719 gives 359.
      const int64_t a = static_cast<int64_t>(angle);
      const int64_t r = ((a % 360) + 360) % 360;
      const double rad = static_cast<double>(a) * 3.14159265358979323846 / 180.0;
      // s and cc are the sine and negated cosine scaled by 255 and truncated toward zero.
      const int64_t s = static_cast<int64_t>(std::trunc(255.0 * std::sin(rad)));
      const int64_t cc = static_cast<int64_t>(std::trunc(-255.0 * std::cos(rad)));
      const bool first = r < 91 || r > 270;
      int64_t A = 0, W = h;
      // A and W pick the row the gradient starts from for the angle range, while first picks the
      // sign and base of the numerator.
      if (!(r < 91 || (r > 180 && r < 271))) { A = h; W = -h; }
      const int64_t M = cc * W, sign = first ? 1 : -1;
      const int64_t B0 = s * (first ? A : h - A) * w - M * (first ? 0 : h);
      const int64_t den = int64_t{w} * s - M;
      for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
          // C is the stepped numerator for pixel (j, i); each channel is st + (en - st) * C / (den
          // * h), truncated and clamped to 0..255, and a den of 0 gives the start colour.
          const int64_t C = B0 - i * M * sign + j * W * sign * s;
          uint32_t want = 0;
          for (int shift : {16, 8, 0}) {
            const int64_t st = (from >> shift) & 0xFF, en = (to >> shift) & 0xFF;
            const int64_t v = den ? st + (en - st) * C / (den * h) : st;
            want |= static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255)) << shift;
          }
          ASSERT_EQ(p->At(j, i), want) << angle << " " << w << "x" << h << " @" << j << "," << i;
        }
      }
    }
  }
}

TEST(Texture, NegativeOffsetsTileWithATrueModulo) {
  std::unique_ptr<PixelBuffer> tile, dst;
  ASSERT_EQ(CreatePixelBuffer(16, 4, tile), ERR_NONE);
  // Tile pixel (x, y) holds y * 16 + x, so a value read back names its tile coordinate.
  for (int y = 0; y < 4; ++y) for (int x = 0; x < 16; ++x) tile->At(x, y) = y * 16 + x;
  ASSERT_EQ(CreatePixelBuffer(40, 9, dst), ERR_NONE);
  struct Case { int32_t ox, oy, firstX, firstY; } cases[] = {
      {-1, 0, 15, 0}, {-17, -5, 15, 3}, {16, 4, 0, 0}, {35, 1, 3, 1}, {-32, -8, 0, 0}};
  // Offsets wrap with a true modulo: -1 mod 16 = 15, -5 mod 4 = 3, 35 mod 16 = 3, and -32, -8 land
  // on 0, 0; the same dst is retiled for each case, overwriting the last.
  for (const Case& c : cases) {
    TileTexture(*dst, *tile, c.ox, c.oy);
    EXPECT_EQ(dst->At(0, 0), static_cast<uint32_t>(c.firstY * 16 + c.firstX)) << c.ox;
    // Later tiles of the row start at column 0; rows wrap the same way.
    EXPECT_EQ(dst->At(16 - c.firstX, 0), static_cast<uint32_t>(c.firstY * 16)) << c.ox;
    EXPECT_EQ(dst->At(0, 4 - c.firstY), static_cast<uint32_t>(c.firstX)) << c.oy;
  }
}

TEST(Gradient, PixmanRadialIsSymmetricAboutItsCentre) {
  std::unique_ptr<PixelBuffer> p;
  ASSERT_EQ(CreatePixelBuffer(64, 64, p), ERR_NONE);
  Gradient g;
  g.style = kGradientRadial;
  g.startColor = 0xFFFFFF;
  g.endColor = 0x000000;
  ASSERT_EQ(DrawGradient(p.get(), 0, 0, 64, 64, g), ERR_NONE);
  // The centre is close to the white start colour.
  EXPECT_GT(p->At(31, 31) & 0xFF, 0xF0u);
  EXPECT_EQ(p->At(0, 31) & 0xFFFFFF, p->At(63, 32) & 0xFFFFFF);  // pixel centres mirror about 32, 32
  // The corner is darker than a point nearer the centre.
  EXPECT_LT(p->At(0, 0) & 0xFF, p->At(16, 16) & 0xFF);
}

}  // namespace
}  // namespace tembrovia::gfx
