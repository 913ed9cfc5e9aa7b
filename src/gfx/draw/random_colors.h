// The 246-entry table of GetRandomColor: 12-bit colours 0x0RGB, all different. The first eight
// are fixed; every later entry is the 12-bit colour farthest (in squared RGB distance) from
// all entries before it, the smallest value winning a tie, so the table spreads evenly over
// the colour cube and never repeats.
#pragma once

#include <array>
#include <cstdint>

namespace tembrovia {

constexpr int32_t kRandomColorCount = 246;

const std::array<uint16_t, kRandomColorCount>& RandomColorTable();

// Entry trunc(r * 246) for r in [0, 1), each nibble n widened to n * 17: 0xRRGGBB.
uint32_t RandomColorAt(double r);

}  // namespace tembrovia
