/*
 * Draws the line by first clamping the clip rectangle to the picture and skipping a line whose
 * bounding box lies wholly outside it. It then writes each Bresenham pixel that falls inside.
 */
#include "gfx/draw/direct_line.h"

#include <algorithm>

#include "gfx/draw/coverage.h"

namespace tembrovia::gfx::draw {

void DrawLineDirect(PixelBuffer& dst, const ClipRect& clip, IPoint a, IPoint b, uint32_t color) {
  const int64_t x0 = std::max<int64_t>(clip.x, 0), y0 = std::max<int64_t>(clip.y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{clip.x} + clip.width, dst.width);
  const int64_t y1 = std::min<int64_t>(int64_t{clip.y} + clip.height, dst.height);
  if (x1 <= x0 || y1 <= y0) return;
  // A line wholly beside the rectangle costs nothing.
  if (std::max(a.x, b.x) < x0 || std::min(a.x, b.x) >= x1 || std::max(a.y, b.y) < y0 ||
      std::min(a.y, b.y) >= y1)
    return;
  // The top byte is dropped, so every pixel is written opaque with only its RGB bits.
  const uint32_t c = color & 0xFFFFFF;
  ForEachBresenham(a, b, [&](int64_t x, int64_t y) {
    if (x >= x0 && x < x1 && y >= y0 && y < y1)
      dst.At(static_cast<int32_t>(x), static_cast<int32_t>(y)) = c;
  });
}

}  // namespace tembrovia::gfx::draw
