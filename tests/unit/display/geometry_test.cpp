// The arithmetic of displays: position constants, scale sizes, letterboxes, the dirty list
// and the choice of a screen mode.
#include <gtest/gtest.h>

#include "gfx/display/dirty_list.h"
#include "gfx/display/position.h"
#include "gfx/display/scale_geometry.h"
#include "gfx/display/screen_modes.h"

namespace tembrovia::gfx {
namespace {

TEST(PositionTest, ConstantsResolveAgainstTheContainer) {
  struct Case {
    int32_t value;
    Axis axis;
    int32_t expected;
  };
  // An object of 100 pixels in a container of 1000 starting at 20.
  const Case cases[] = {
      {kPosCenter, Axis::kHorizontal, 20 + 450},
      {kPosCenter + 7, Axis::kVertical, 20 + 450 + 7},
      {kPosLeft, Axis::kHorizontal, 20},
      {kPosRight - 3, Axis::kHorizontal, 20 + 900 - 3},
      {kPosTop, Axis::kVertical, 20},
      {kPosBottom, Axis::kVertical, 20 + 900},
      {kPosLeftOut, Axis::kHorizontal, 20 - 100},
      {kPosRightOut, Axis::kHorizontal, 20 + 1000},
      {kPosTopOut + 4999, Axis::kVertical, 20 - 100 + 4999},
      {kPosBottomOut - 4999, Axis::kVertical, 20 + 1000 - 4999},
      {kPosTop, Axis::kHorizontal, kPosTop},   // a vertical constant is no x
      {kPosLeft, Axis::kVertical, kPosLeft},   // a horizontal one no y
      {-105000, Axis::kHorizontal, -105000},   // beyond the reach: absolute
      {37, Axis::kHorizontal, 37},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePosition(c.value, 100, 1000, 20, c.axis), c.expected) << c.value;
  }
  // Odd spare space is divided with integer division.
  EXPECT_EQ(ResolvePosition(kPosCenter, 10, 25, 0, Axis::kHorizontal), 7);
}

TEST(ScaleGeometryTest, ScaleSidesAreAtLeastOnePixel) {
  EXPECT_EQ(PercentOfSize(50, 640), 320);
  EXPECT_EQ(PercentOfSize(1, 50), 1);  // 0.5 pixels
  EXPECT_EQ(PercentOfSize(0, 50), 1);
  EXPECT_EQ(ResolveScaleSide(0, 640), 640);
  EXPECT_EQ(ResolveScaleSide(-50, 640), 320);
  EXPECT_EQ(ResolveScaleSide(800, 640), 800);
  EXPECT_EQ(ResolveScaleSide(-1, 50), 1);
}

TEST(ScaleGeometryTest, FollowAspectRoundsHalfUp) {
  EXPECT_EQ(FollowAspect(320, 480, 640), 240);
  EXPECT_EQ(FollowAspect(3, 1, 2), 2);    // 1.5 rounds up
  EXPECT_EQ(FollowAspect(5, 1, 3), 2);    // 1.67
  EXPECT_EQ(FollowAspect(4, 1, 3), 1);    // 1.33
  EXPECT_EQ(FollowAspect(1, 1, 1000), 1); // never below 1
}

TEST(ScaleGeometryTest, LetterboxKeepsProportions) {
  struct Case {
    int32_t lw, lh, aw, ah;
    bool keep;
    Letterbox expected;
  };
  const Case cases[] = {
      {640, 480, 1280, 960, true, {1280, 960, 0, 0, 0, 0}},
      {640, 480, 1000, 480, true, {640, 480, 180, 0, 180, 0}},      // height decides
      {640, 480, 641, 1000, true, {641, 481, 0, 259, 0, 260}},      // width decides, odd rest
      {640, 480, 1001, 480, true, {640, 480, 180, 0, 181, 0}},      // odd spare: right gets more
      {640, 480, 1000, 480, false, {1000, 480, 0, 0, 0, 0}},
      {640, 480, 0, 0, true, {1, 1, 0, 0, 0, 0}},                   // a minimised window
  };
  for (const Case& c : cases) {
    const Letterbox box = ComputeLetterbox(c.lw, c.lh, c.aw, c.ah, c.keep);
    EXPECT_EQ(box.width, c.expected.width);
    EXPECT_EQ(box.height, c.expected.height);
    EXPECT_EQ(box.left, c.expected.left);
    EXPECT_EQ(box.top, c.expected.top);
    EXPECT_EQ(box.right, c.expected.right);
    EXPECT_EQ(box.bottom, c.expected.bottom);
    EXPECT_EQ(box.left + box.width + box.right, std::max(c.aw, 1));
  }
}

TEST(DirtyListTest, HoldsTheCapacityThenStandsForTheWholePicture) {
  DirtyList list;
  for (size_t i = 0; i < DirtyList::kCapacity; ++i) {
    list.Add({static_cast<int32_t>(i % 100) * 3, static_cast<int32_t>(i / 100) * 3, 1, 1});
  }
  EXPECT_FALSE(list.full());
  EXPECT_EQ(list.size(), DirtyList::kCapacity);
  list.Add({0, 0, 1, 1});
  EXPECT_TRUE(list.full());
  const std::vector<Rect> merged = list.Merged(640, 480);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0], (Rect{0, 0, 640, 480}));
  list.Clear();
  EXPECT_TRUE(list.empty());
}

TEST(DirtyListTest, MergesOverlappingAndTouchingRectanglesAndCutsThem) {
  DirtyList list;
  list.Add({0, 0, 10, 10});
  list.Add({10, 0, 5, 5});     // touches the first
  list.Add({100, 100, 5, 5});  // apart
  list.Add({-20, 50, 30, 5});  // reaches left of the picture
  list.Add({300, 300, 0, 5});  // empty: skipped
  list.Add({630, 470, 50, 50});
  std::vector<Rect> merged = list.Merged(640, 480);
  std::sort(merged.begin(), merged.end(), [](const Rect& a, const Rect& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  const std::vector<Rect> expected = {
      {0, 0, 15, 10}, {0, 50, 10, 5}, {100, 100, 5, 5}, {630, 470, 10, 10}};
  EXPECT_EQ(merged, expected);
}

TEST(DirtyListTest, AChainOfRectanglesMergesIntoOne) {
  DirtyList list;
  // Each touches only the next one, added in an order that needs a second pass.
  for (int32_t i = 9; i >= 0; i -= 2) list.Add({i * 10, 0, 10, 10});
  for (int32_t i = 0; i < 10; i += 2) list.Add({i * 10, 0, 10, 10});
  const std::vector<Rect> merged = list.Merged(640, 480);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0], (Rect{0, 0, 100, 10}));
}

TEST(ScreenModeTest, TheSmallestFittingModeWins) {
  const std::vector<ScreenMode> modes = {
      {1920, 1080, 32, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60},
      {800, 600, 16, 60},   {640, 480, 32, 60}, {1024, 600, 32, 60}};
  auto chosen = ChooseScreenMode(modes, 700, 500, 32);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->width, 800);
  EXPECT_EQ(chosen->height, 600);
  chosen = ChooseScreenMode(modes, 640, 480, 32);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->width, 640);
  // Too deep for every mode, or larger than all: no mode rather than an impossible one.
  EXPECT_FALSE(ChooseScreenMode(modes, 640, 480, 48));
  EXPECT_FALSE(ChooseScreenMode(modes, 4000, 3000, 32));
  EXPECT_FALSE(ChooseScreenMode({}, 1, 1, 0));
}

}  // namespace
}  // namespace tembrovia::gfx
