/*
 * Tests how shape outlines are built as integer point lists: ellipses, arcs closed into slices,
 * boxes with rounded corners and polygons, with 16.16 fixed sine and cosine tables and a
 * transform. Every nonempty outline is closed by repeating its first point, and carries its width,
 * height and the shift of its box.
 */
#include <gtest/gtest.h>

#include "gfx/draw/outline.h"

namespace tembrovia::gfx::draw {
namespace {

TEST(Outline, ArcStepsFollowTheLargerRadius) {
  struct Case { int32_t radius; size_t vertices; };
  // Closed polygons: the distinct vertices plus the closing one.
  for (const Case& c : {Case{2, 4 + 1}, Case{10, 20 + 1}, Case{15, 72 + 1}}) {
    const Outline o = EllipseOutline(2 * c.radius + 1, 2 * c.radius + 1, ShapeTransform{});
    EXPECT_EQ(o.points.size(), c.vertices) << "radius " << c.radius;
    EXPECT_EQ(o.points.front(), o.points.back());
  }
}

TEST(Outline, RadiusTwoCircleIsADiamondInsideItsBox) {
  // Centre (2,2) in a 5 x 5 box: the points run right, top, left, bottom and back to the right.
  const Outline o = EllipseOutline(5, 5, ShapeTransform{});
  const std::vector<IPoint> expected{{4, 2}, {2, 0}, {0, 2}, {2, 4}, {4, 2}};
  EXPECT_EQ(o.points, expected);
  EXPECT_EQ(o.width, 5);
  EXPECT_EQ(o.shiftX, 0);
}

TEST(Outline, FixedTablesAreRoundedSixteenSixteen) {
  EXPECT_EQ(FixedSin(90), 65536);
  EXPECT_EQ(FixedCos(0), 65536);
  EXPECT_EQ(FixedSin(30), 32768);
  EXPECT_EQ(FixedCos(60), 32768);
  EXPECT_EQ(FixedSin(270), -65536);
  // 0.70711 * 65536 = 46340.95, rounded to 46341.
  EXPECT_EQ(FixedSin(45), 46341);  // 46340.95
}

TEST(Outline, ClockwiseQuarterArcRunsFromThreeToSixOClock) {
  // In a 21 x 21 box the centre is (10,10) and the radius 10.
  const Outline o = ArcOutline(21, 21, 0, 90, true, ShapeTransform{});
  ASSERT_GE(o.points.size(), 3u);
  EXPECT_EQ(o.points.front(), (IPoint{10, 20}));  // six o'clock (270 degrees mathematically)
  // The arc ends at three o'clock, then the centre closes the slice.
  EXPECT_EQ(o.points[o.points.size() - 3], (IPoint{20, 10}));
  EXPECT_EQ(o.points[o.points.size() - 2], (IPoint{10, 10}));
  const Outline ccw = ArcOutline(21, 21, 0, 90, false, ShapeTransform{});
  EXPECT_EQ(ccw.points.front(), (IPoint{20, 10}));  // 0 .. 270: three quarters
  EXPECT_GT(ccw.points.size(), o.points.size());
  // Equal start and end angles give an empty outline.
  EXPECT_TRUE(ArcOutline(21, 21, 45, 45, true, ShapeTransform{}).points.empty());
}

TEST(Outline, RoundCornersUseTheLevelOfHalfTheSmallerSide) {
  // Level 50 of min(40, 20) div 2 = 5 pixels at the top-left; the others get 1 % = 0 pixels.
  const Outline o = BoxOutline(40, 20, {50, 0, 0, 0}, ShapeTransform{});
  EXPECT_EQ(o.points.front(), (IPoint{5, 0}));
  EXPECT_NE(std::find(o.points.begin(), o.points.end(), IPoint{0, 5}), o.points.end());
  for (IPoint corner : {IPoint{0, 19}, IPoint{39, 19}, IPoint{39, 0}})
    EXPECT_NE(std::find(o.points.begin(), o.points.end(), corner), o.points.end());
}

TEST(Outline, PolygonRoundsHalvesToEvenAndStartsAtItsMinimum) {
  Outline o;
  // Halves round to even: 10.5 to 10, 20.5 to 20, 13.5 to 14, 11.5 to 12, 25.5 to 26; subtracting
  // the minimum (10,20) leaves (0,0), (4,0), (2,6).
  ASSERT_EQ(PolygonOutline({10.5, 20.5, 13.5, 20, 11.5, 25.5}, ShapeTransform{}, o), ERR_NONE);
  EXPECT_EQ(o.shiftX, 10);
  EXPECT_EQ(o.shiftY, 20);
  const std::vector<IPoint> expected{{0, 0}, {4, 0}, {2, 6}, {0, 0}};
  EXPECT_EQ(o.points, expected);
  // One point, 1000 points and a coordinate of 1e300 are all refused.
  EXPECT_EQ(PolygonOutline({1, 2}, ShapeTransform{}, o), ERR_WRONGUSAGE);
  EXPECT_EQ(PolygonOutline(std::vector<double>(2000, 1.0), ShapeTransform{}, o), ERR_WRONGUSAGE);
  EXPECT_EQ(PolygonOutline({0, 0, 1e300, 3}, ShapeTransform{}, o), ERR_WRONGUSAGE);
}

TEST(Outline, RotationAboutTheAnchorMovesTheBoxToTheOrigin) {
  ShapeTransform t;
  t.matrix = {0, 1, -1, 0};  // a quarter turn
  const Outline o = BoxOutline(10, 4, {0, 0, 0, 0}, t);
  // The quarter turn swaps the sides to 4 x 10, and the shift records the 3-pixel move that brings
  // the turned box to x 0.
  EXPECT_EQ(o.width, 4);
  EXPECT_EQ(o.height, 10);
  EXPECT_EQ(o.shiftX, -3);
  EXPECT_EQ(o.shiftY, 0);
}

}  // namespace
}  // namespace tembrovia::gfx::draw
