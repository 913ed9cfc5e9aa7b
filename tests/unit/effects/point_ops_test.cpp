/*
 * Checks the effects that map each pixel on its own: solarize, gamma, contrast, modulate,
 * threshold, dithered monochrome, level normalisation and sepia. Expected values are computed here
 * from each formula and compared exactly wherever truncation allows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effects/picture.h"
#include "gfx/effects/point_ops.h"

namespace tembrovia::gfx::effects {
namespace {

using testing::Channel;
using testing::FlatPicture;
using testing::RandomPicture;

TEST(PointOps, SolarizeAtBothEnds) {
  auto px = RandomPicture(4, 4, 5);
  auto copy = RandomPicture(4, 4, 5);
  Solarize(*px, 255);
  EXPECT_EQ(px->At(1, 1), copy->At(1, 1));
  // Level 0 inverts every channel above 0, so 200 becomes 55, while a 0 channel stays 0.
  Solarize(*px, 0);
  for (int32_t c = 0; c < 3; ++c) {
    const int32_t before = Channel(copy->At(2, 3), c);
    EXPECT_EQ(Channel(px->At(2, 3), c), before > 0 ? 255 - before : 0);
  }
}

TEST(PointOps, GammaTables) {
  auto px = FlatPicture(2, 2, 0x404040);
  // A red factor of 0 zeroes red, and gamma 2 takes the square root on green: 64 / 255 becomes
  // about 0.501, and 0.501 * 255 + 0.5 gives 128.
  Gamma(*px, 0, 2, 1);
  const int32_t g = static_cast<int32_t>(255 * std::pow(64 / 255.0, 0.5) + 0.5);
  EXPECT_EQ(px->At(0, 0), (static_cast<uint32_t>(g) << 8) | 0x40u);
  auto same = FlatPicture(1, 1, 0x123456);
  Gamma(*same, 1, 1, 1);
  EXPECT_EQ(same->At(0, 0), 0x123456u);
}

TEST(PointOps, ContrastOfGreyFollowsTheSigmoid) {
  for (bool increase : {true, false}) {
    auto px = FlatPicture(1, 1, 0x404040);
    Contrast(*px, increase);
    double b = 64 / 255.0;
    // A half step toward the sine curve to increase contrast, or away from it to decrease it. For
    // grey 64 the curve gives about 0.148, and b moves from 0.251 to 0.199, so the result
    // truncates to 50.
    b += ((std::sin(std::numbers::pi * (b - 0.5)) + 1) / 2 - b) * (increase ? 0.5 : -0.5);
    const uint32_t v = static_cast<uint32_t>(255 * b);
    EXPECT_EQ(px->At(0, 0), v * 0x010101u);
  }
  // A saturated colour keeps its hue: pure red stays red, only brighter or darker.
  auto red = FlatPicture(1, 1, 0x800000);
  Contrast(*red, false);
  EXPECT_EQ(red->At(0, 0) & 0xFFFF, 0u);
}

TEST(PointOps, ModulateTurnsHueByHalfACircle) {
  auto px = FlatPicture(1, 1, 0xFF0000);
  // A hue of 2 turns half a circle, so pure red becomes cyan, give or take one level.
  Modulate(*px, 1, 1, 2);
  EXPECT_LE(Channel(px->At(0, 0), 0), 1);
  EXPECT_GE(Channel(px->At(0, 0), 1), 254);
  EXPECT_GE(Channel(px->At(0, 0), 2), 254);
  auto same = RandomPicture(3, 3, 6);
  auto copy = RandomPicture(3, 3, 6);
  Modulate(*same, 1, 1, 1);
  EXPECT_EQ(same->At(2, 2), copy->At(2, 2));
  auto dark = FlatPicture(1, 1, 0x808080);
  Modulate(*dark, 0.5, 1, 1);
  const double l = (128 / 255.0 + 128 / 255.0) / 2;
  // Brightness 0.5 halves the lightness: (max + min) / 2 of grey 128, so the result is about 64.
  EXPECT_EQ(dark->At(0, 0), static_cast<uint32_t>(255 * (50 * 0.01 * l)) * 0x010101u);
}

TEST(PointOps, ThresholdSplitsAt128) {
  auto px = FlatPicture(2, 1, 0x808080);
  px->At(1, 0) = 0x818181;
  // 0x80 goes to black and 0x81 to white, so only levels above 128 become white.
  ThresholdPixels(*px);
  EXPECT_EQ(px->At(0, 0), 0u);
  EXPECT_EQ(px->At(1, 0), 0xFFFFFFu);
}

TEST(PointOps, DitheredMonochromeDecidesFromIntensity) {
  auto white = FlatPicture(6, 5, 0xFFFFFF);
  ASSERT_EQ(Monochrome(*white, true), ERR_NONE);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(white->At(x, y), 0xFFFFFFu);
  auto black = FlatPicture(3, 3, 0x000000);
  ASSERT_EQ(Monochrome(*black, true), ERR_NONE);
  EXPECT_EQ(black->At(1, 1), 0u);
  auto half = FlatPicture(8, 1, 0x000000);
  for (int32_t x = 4; x < 8; ++x) half->At(x, 0) = 0xF0F0F0;
  ASSERT_EQ(Monochrome(*half, true), ERR_NONE);
  // The dark half stays black and the bright end becomes white.
  EXPECT_EQ(half->At(0, 0), 0u);
  EXPECT_EQ(half->At(7, 0), 0xFFFFFFu);
}

TEST(PointOps, NormalizeLevelsStretchesAndLeavesOnePixelAlone) {
  auto one = FlatPicture(1, 1, 0x336699);
  NormalizeTwoAndNinetyNine(*one);
  // A single pixel has no spread to stretch and keeps its colour.
  EXPECT_EQ(one->At(0, 0), 0x336699u);
  auto ramp = FlatPicture(100, 1, 0);
  for (int32_t x = 0; x < 100; ++x) ramp->At(x, 0) = static_cast<uint32_t>(50 + x) * 0x010101u;
  NormalizeLevels(*ramp, 10, 90);  // black point 60, white point 139
  EXPECT_EQ(ramp->At(0, 0), 0u);
  EXPECT_EQ(ramp->At(99, 0), 0xFFFFFFu);
  // Pixel 30 has level 80, and (80 - 60) * 255 / 79 truncates to 64.
  EXPECT_EQ(Channel(ramp->At(30, 0), 0), (80 - 60) * 255 / (139 - 60));
}

TEST(PointOps, SepiaGivesWarmTones) {
  auto px = RandomPicture(16, 16, 7);
  // Over a random picture the red total must exceed the blue total.
  Sepia(*px, 200);
  int64_t r = 0, b = 0;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      r += Channel(px->At(x, y), 0);
      b += Channel(px->At(x, y), 2);
    }
  EXPECT_GT(r, b);
}

}  // namespace
}  // namespace tembrovia::gfx::effects
