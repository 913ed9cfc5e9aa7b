/*
 * Stateless rules: a search of hit regions in list order, and centring arithmetic for client
 * placement.
 */
#include "platform/window_rules.h"

namespace tembrovia {

std::optional<HitKind> HitTestRegions(std::span<const HitRegion> regions, uint32_t flags, int x,
                                      int y) {
  for (const HitRegion& region : regions) {
    if (!region.rect.Contains(x, y)) continue;
    const bool drag = region.kind == HitKind::kDrag;
    // A region that does not act on these flags is skipped, so a later region under the point may
    // still match.
    if (drag && (flags & kWindowFixed) == 0) return region.kind;
    if (!drag && (flags & kWindowSizeable) != 0) return region.kind;
  }
  return std::nullopt;
}

PixelRect PlaceClient(const WindowSpec& spec, const PixelRect& workArea, const FrameExtents& frame) {
  const auto centre = [](int origin, int area, int outer, int leading) {
    // Centres the framed size, then steps in by the leading frame. A work area at x 0, width 1920,
    // with an outer width of 810 and a left frame of 5 gives 555 + 5 = 560.
    return static_cast<int>(origin + (int64_t{area} - outer) / 2 + leading);
  };
  PixelRect client{spec.x, spec.y, spec.width, spec.height};
  if (spec.x == kWindowCentered) {
    client.x = centre(workArea.x, workArea.width, spec.width + frame.left + frame.right, frame.left);
  }
  if (spec.y == kWindowCentered) {
    client.y = centre(workArea.y, workArea.height, spec.height + frame.top + frame.bottom, frame.top);
  }
  return client;
}

}  // namespace tembrovia
