#include <gtest/gtest.h>

#include <set>

#include "gfx/draw/random_colors.h"

namespace tembrovia {
namespace {

int32_t Distance(uint16_t a, uint16_t b) {
  int32_t d = 0;
  for (int32_t shift = 0; shift <= 8; shift += 4) {
    const int32_t c = ((a >> shift) & 0xF) - ((b >> shift) & 0xF);
    d += c * c;
  }
  return d;
}

TEST(RandomColors, DistinctWellSpreadAndStartingAsGiven) {
  const auto& table = RandomColorTable();
  const uint16_t first[] = {0xCCC, 0x000, 0xFFF, 0x888, 0xA20, 0xD50, 0xEB0, 0x080};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(table[i], first[i]);
  EXPECT_EQ(std::set<uint16_t>(table.begin(), table.end()).size(), 246u);
  int32_t closest = 1 << 30;
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_LE(table[i], 0xFFF);
    for (size_t j = i + 1; j < table.size(); ++j) closest = std::min(closest, Distance(table[i], table[j]));
  }
  // 246 points in the 16^3 cube: a spacing of at least two nibble steps between any two.
  EXPECT_GE(closest, 4);
  // The table covers the whole cube: no 12-bit colour lies farther from its nearest entry
  // than the two closest entries lie from each other.
  int32_t farthest = 0;
  for (int32_t v = 0; v < 4096; ++v) {
    int32_t near = 1 << 30;
    for (uint16_t c : table) near = std::min(near, Distance(c, static_cast<uint16_t>(v)));
    farthest = std::max(farthest, near);
  }
  EXPECT_LE(farthest, closest);
}

TEST(RandomColors, DrawWidensNibbles) {
  EXPECT_EQ(RandomColorAt(0.0), 0xCCCCCCu);
  EXPECT_EQ(RandomColorAt(4.5 / 246), 0xAA2200u);
  EXPECT_EQ(RandomColorAt(0.9999999), RandomColorAt(245.5 / 246));
}

}  // namespace
}  // namespace tembrovia
