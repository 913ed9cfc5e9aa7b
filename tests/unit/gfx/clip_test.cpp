// The clipping helpers, including negative source origins and coordinates near the 32-bit
// bounds.
#include "gfx/bitmap/clip.h"

#include <gtest/gtest.h>

#include <climits>

namespace tembrovia::gfx {
namespace {

TEST(ClipTest, Copies) {
  struct Case {
    const char* what;
    CopyRect in;
    int32_t src_w, src_h;
    ClipBounds dst;
    bool drawn;
    CopyRect out;
  };
  const ClipBounds d10 = ClipBounds::Of(10, 10);
  // Fields are source x, y, destination x, y, width, height. With a negative destination, (-3,-2)
  // moves to (0,0), the source moves by (3,2), and 5x5 shrinks to 2x3. ClipBounds {2,3,6,8} keeps
  // x 2 to 5 and y 3 to 7, giving 4x5.
  const Case cases[] = {
      {"inside", {1, 2, 3, 4, 5, 5}, 10, 10, d10, true, {1, 2, 3, 4, 5, 5}},
      {"negative destination", {0, 0, -3, -2, 5, 5}, 10, 10, d10, true, {3, 2, 0, 0, 2, 3}},
      {"negative source", {-3, -1, 2, 2, 5, 5}, 10, 10, d10, true, {0, 0, 5, 3, 2, 4}},
      {"past the source", {8, 0, 0, 0, 5, 5}, 10, 10, d10, true, {8, 0, 0, 0, 2, 5}},
      {"past the destination", {0, 0, 8, 9, 5, 5}, 10, 10, d10, true, {0, 0, 8, 9, 2, 1}},
      {"clip rectangle", {0, 0, 0, 0, 10, 10}, 10, 10, {2, 3, 6, 8}, true, {2, 3, 2, 3, 4, 5}},
      {"nothing left", {0, 0, 10, 0, 5, 5}, 10, 10, d10, false, {0, 0, 10, 0, 0, 0}},
      {"empty", {0, 0, 0, 0, 0, 5}, 10, 10, d10, false, {0, 0, 0, 0, 0, 0}},
      {"source far left", {INT_MIN, 0, 0, 0, INT_MAX, 1}, 10, 10, d10, false,
       {INT_MIN, 0, 0, 0, 0, 0}},
      {"huge size", {0, 0, INT_MAX - 2, 0, INT_MAX, INT_MAX}, 40000, 40000,
       ClipBounds::Of(INT_MAX, 50000), true, {0, 0, INT_MAX - 2, 0, 2, 40000}},
      {"destination far left", {0, 0, INT_MIN, 0, INT_MAX, 1}, 10, 10, d10, false,
       {0, 0, INT_MIN, 0, 0, 0}},
  };
  // In "huge size", INT_MAX - 2 + INT_MAX would overflow a 32-bit sum. The width comes out as the
  // 2 columns left below INT_MAX and the height as the source's 40000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopyRect r = c.in;
    EXPECT_EQ(ClipCopy(r, c.src_w, c.src_h, c.dst), c.drawn);
    // Positions are checked only when something is drawn, but a refused rectangle must still come
    // back with width and height 0.
    if (c.drawn) {
      EXPECT_EQ(r.srcX, c.out.srcX);
      EXPECT_EQ(r.srcY, c.out.srcY);
      EXPECT_EQ(r.dstX, c.out.dstX);
      EXPECT_EQ(r.dstY, c.out.dstY);
    }
    EXPECT_EQ(r.width, c.out.width);
    EXPECT_EQ(r.height, c.out.height);
  }
}

TEST(ClipTest, Fills) {
  struct Case {
    FillRect in;
    ClipBounds bounds;
    bool drawn;
    FillRect out;
  };
  // {-2,-2,5,5} keeps its 3x3 part from (0,0). {INT_MAX-1,0,INT_MAX,1} ends past INT_MAX and
  // {INT_MIN,INT_MIN,INT_MAX,INT_MAX} ends at -1, so both are refused.
  const Case cases[] = {
      {{-2, -2, 5, 5}, ClipBounds::Of(10, 10), true, {0, 0, 3, 3}},
      {{8, 8, 5, 5}, ClipBounds::Of(10, 10), true, {8, 8, 2, 2}},
      {{0, 0, 10, 10}, {2, 2, 4, 5}, true, {2, 2, 2, 3}},
      {{INT_MAX - 1, 0, INT_MAX, 1}, ClipBounds::Of(10, 10), false, {0, 0, 0, 0}},
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, ClipBounds::Of(10, 10), false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    FillRect r = c.in;
    EXPECT_EQ(ClipFill(r, c.bounds), c.drawn);
    if (c.drawn) {
      EXPECT_EQ(r.x, c.out.x);
      EXPECT_EQ(r.y, c.out.y);
    }
    EXPECT_EQ(r.width, c.out.width);
    EXPECT_EQ(r.height, c.out.height);
  }
}

}  // namespace
}  // namespace tembrovia::gfx
