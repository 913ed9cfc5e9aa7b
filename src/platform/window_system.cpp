/*
 * Helpers declared beside the window system interface. One classifies a size region by where its
 * centre lies; the other reduces a mode list to its distinct sizes.
 */
#include "platform/window_system.h"

#include <algorithm>

namespace tembrovia {

HitKind SizeRegionKind(const PixelRect& region, int clientWidth, int clientHeight) {
  // Which third of the client area the region's centre lies in, per axis: -1, 0 or 1.
  const auto third = [](int64_t centre, int size) -> int {
    // A zero or negative client size puts every region on the right or bottom side.
    if (size <= 0) return 1;
    if (centre * 3 < size) return -1;
    if (centre * 3 >= int64_t{size} * 2) return 1;
    return 0;
  };
  // Doubling the coordinates keeps the centre exact in integers. A region at x 0, width 8, in a
  // client 300 wide tests 8 against 600: 24 < 600, so it falls in the left third.
  const int h = third(int64_t{region.x} * 2 + region.width, clientWidth * 2);
  const int v = third(int64_t{region.y} * 2 + region.height, clientHeight * 2);
  static constexpr HitKind kKinds[3][3] = {
      {HitKind::kResizeTopLeft, HitKind::kResizeTop, HitKind::kResizeTopRight},
      {HitKind::kResizeLeft, HitKind::kResizeBottomRight, HitKind::kResizeRight},
      {HitKind::kResizeBottomLeft, HitKind::kResizeBottom, HitKind::kResizeBottomRight}};
  return kKinds[v + 1][h + 1];
}

std::vector<ScreenMode> DistinctModeSizes(std::span<const ScreenMode> modes) {
  std::vector<ScreenMode> sizes;
  for (const ScreenMode& mode : modes) {
    if (mode.width <= 0 || mode.height <= 0) continue;
    const bool known = std::any_of(sizes.begin(), sizes.end(), [&mode](const ScreenMode& m) {
      return m.width == mode.width && m.height == mode.height;
    });
    // The first mode seen of each size is the one kept, with its depth and refresh rate.
    if (!known) sizes.push_back(mode);
  }
  std::sort(sizes.begin(), sizes.end(), [](const ScreenMode& a, const ScreenMode& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  return sizes;
}

}  // namespace tembrovia
