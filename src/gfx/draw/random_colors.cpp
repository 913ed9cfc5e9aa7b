/*
 * Builds the 12-bit colour table once by greedy farthest-point selection and widens a chosen entry
 * to 24-bit RGB.
 */
#include "gfx/draw/random_colors.h"

#include <algorithm>
#include <vector>

namespace tembrovia {
namespace {

// Squared distance over the three 4-bit channels, at most 3 * 225 = 675. For example, 0x0F0
// against 0x000 gives 225.
int32_t Distance(uint16_t a, uint16_t b) {
  int32_t d = 0;
  for (int32_t shift = 0; shift <= 8; shift += 4) {
    const int32_t c = ((a >> shift) & 0xF) - ((b >> shift) & 0xF);
    d += c * c;
  }
  return d;
}

std::array<uint16_t, kRandomColorCount> Build() {
  constexpr uint16_t kFirst[] = {0xCCC, 0x000, 0xFFF, 0x888, 0xA20, 0xD50, 0xEB0, 0x080};
  std::array<uint16_t, kRandomColorCount> table{};
  // Entries already in the table have distance 0, and 4096 candidates exceed 246 entries, so the
  // maximum never picks a repeat.
  std::vector<int32_t> nearest(4096, 1 << 30);  // distance of each colour to the table so far
  int32_t count = 0;
  auto add = [&](uint16_t c) {
    table[count++] = c;
    for (int32_t v = 0; v < 4096; ++v)
      nearest[v] = std::min(nearest[v], Distance(static_cast<uint16_t>(v), c));
  };
  for (uint16_t c : kFirst) add(c);
  while (count < kRandomColorCount) {
    const auto best = std::max_element(nearest.begin(), nearest.end());  // first of the largest
    add(static_cast<uint16_t>(best - nearest.begin()));
  }
  return table;
}

}  // namespace

const std::array<uint16_t, kRandomColorCount>& RandomColorTable() {
  static const std::array<uint16_t, kRandomColorCount> table = Build();
  return table;
}

uint32_t RandomColorAt(double r) {
  // For example, r = 0.5 picks entry 123. The clamp keeps r = 1 or a negative r inside the table.
  const int32_t i = std::clamp(static_cast<int32_t>(r * kRandomColorCount), 0, kRandomColorCount - 1);
  const uint32_t c = RandomColorTable()[i];
  // Each nibble n becomes n * 0x11, so 0x1F0 becomes 0x11FF00.
  return ((c >> 8) & 0xF) * 0x110000u + ((c >> 4) & 0xF) * 0x1100u + (c & 0xF) * 0x11u;
}

}  // namespace tembrovia
