/*
 * Tests integer line drawing in three forms: Bresenham stepping traced through a callback, lines
 * written straight into a pixel buffer under a clip rectangle, and antialiased coverage in fixed
 * point. Trace gathers the visited pixels in order, so tests can check step counts, adjacency,
 * distance from the ideal line and exact pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gfx/draw/coverage.h"
#include "gfx/draw/direct_line.h"

namespace tembrovia::gfx::draw {
namespace {

std::vector<IPoint> Trace(IPoint a, IPoint b) {
  std::vector<IPoint> pts;
  ForEachBresenham(a, b, [&](int64_t x, int64_t y) {
    pts.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
  });
  return pts;
}

TEST(Bresenham, EveryOctantStepsOncePerMajorPixelAndStaysOnTheLine) {
  const IPoint a{0, 0};
  const IPoint ends[] = {{9, 3},  {3, 9},  {-3, 9}, {-9, 3}, {-9, -3}, {-3, -9},
                         {3, -9}, {9, -3}, {7, 0},  {0, 7},  {5, 5},   {-5, 5}};
  for (IPoint b : ends) {
    const std::vector<IPoint> pts = Trace(a, b);
    // One pixel per step along the longer axis, both ends included: (9,3) gives 10 pixels.
    const int32_t major = std::max(std::abs(b.x), std::abs(b.y));
    ASSERT_EQ(pts.size(), static_cast<size_t>(major + 1)) << b.x << "," << b.y;
    EXPECT_EQ(pts.front(), a);
    EXPECT_EQ(pts.back(), b);
    for (size_t i = 1; i < pts.size(); ++i) {
      EXPECT_LE(std::abs(pts[i].x - pts[i - 1].x), 1);
      EXPECT_LE(std::abs(pts[i].y - pts[i - 1].y), 1);
    }
    // Each pixel lies within half a pixel of the ideal line, measured across the major axis.
    for (const IPoint& p : pts) {
      const bool xMajor = std::abs(b.x) >= std::abs(b.y);
      // For (9,3) at x=4 the ideal y is 4*3/9 = 1.33, so the pixel chosen there must have y 1 or 2
      // within 0.5, i.e. 1.
      const double off = xMajor ? p.y - static_cast<double>(b.y) * p.x / b.x
                                : p.x - static_cast<double>(b.x) * p.y / b.y;
      EXPECT_LE(std::fabs(off), 0.5);
    }
    // The reverse direction covers the same pixels.
    std::vector<IPoint> back = Trace(b, a);
    // Only the count is compared for the reversed line, not the pixels themselves.
    EXPECT_EQ(back.size(), pts.size());
  }
}

TEST(Bresenham, ExactPixelsOfAShallowLine) {
  // Slope 2/5: the ideal y at x=1..5 is 0.4, 0.8, 1.2, 1.6, 2.0, rounding to 0, 1, 1, 2, 2.
  const std::vector<IPoint> expected{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
  EXPECT_EQ(Trace({0, 0}, {5, 2}), expected);
}

TEST(DirectLine, WritesNothingOutsideTheClipOrThePicture) {
  std::unique_ptr<PixelBuffer> pic;
  ASSERT_EQ(CreatePixelBuffer(10, 8, pic), ERR_NONE);
  ClearPixelBuffer(*pic, false);
  // The inside test below reads this as x 2, y 2, width 5, height 4.
  const ClipRect clip{2, 2, 5, 4};
  const IPoint ends[][2] = {{{-100, -50}, {100, 60}}, {{5, -1000}, {5, 1000}},
                            {{-3, 3}, {40, 3}},       {{20, 20}, {30, 30}},
                            {{INT32_MIN / 2, 0}, {INT32_MAX / 2, 0}}};
  for (const auto& e : ends) DrawLineDirect(*pic, clip, e[0], e[1], 0xFFFFFFFF);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 7 && y >= 2 && y < 6;
      if (!inside) {
        EXPECT_EQ(pic->At(x, y), 0u) << x << "," << y;
      }
    }
  EXPECT_EQ(pic->At(5, 4), 0xFFFFFFu);  // the vertical line, top byte dropped
  EXPECT_EQ(pic->At(2, 3), 0xFFFFFFu);  // the horizontal line
  // The spare pixels of each row stay untouched too.
  for (int32_t y = 0; y < 8; ++y) EXPECT_EQ(pic->Row(y)[10], 0u);
}

TEST(AntialiasLine, SharesCoverageAcrossTheLine) {
  Coverage map;
  ASSERT_EQ(MakeCoverage(8, 4, map), ERR_NONE);
  AntialiasLineCoverage(map, {0, 0}, {4, 2});
  // slope = 2 * 65536 / 4 = 32768: every second step lies half-way.
  EXPECT_EQ(map.At(0, 0), 255);
  EXPECT_EQ(map.At(1, 0), 255 - 128);
  EXPECT_EQ(map.At(1, 1), 128);
  EXPECT_EQ(map.At(2, 1), 255);
  EXPECT_EQ(map.At(4, 2), 255);
  Coverage one;
  ASSERT_EQ(MakeCoverage(3, 3, one), ERR_NONE);
  AntialiasLineCoverage(one, {1, 1}, {1, 1});
  EXPECT_EQ(one.At(1, 1), 255);
  // No expectation follows: the line, mostly outside the 3 x 3 map, only has to stay within it.
  AntialiasLineCoverage(one, {-10, -10}, {10, 12});  // cut to the map
}

}  // namespace
}  // namespace tembrovia::gfx::draw
