// Coverage maps: one byte per pixel (255 inside, 0 outside, anti-aliased edges in between),
// filled by OpenCV's rasteriser or by the line steppers here. Maps are sized per shape, so any
// shape that fits into memory can be drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "common/error_codes.h"
#include "gfx/draw/outline.h"

namespace tembrovia::gfx::draw {

struct Coverage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bytes;

  uint8_t* Row(int32_t y) { return bytes.data() + static_cast<size_t>(y) * width; }
  const uint8_t* Row(int32_t y) const { return bytes.data() + static_cast<size_t>(y) * width; }
  uint8_t At(int32_t x, int32_t y) const { return Row(y)[x]; }
};

// A cleared map; ERR_MEM past the plane size cap or when memory runs out.
ErrorCode MakeCoverage(int32_t width, int32_t height, Coverage& out);

// The outline (moved by dx, dy) filled: 8-connected edges, or anti-aliased.
void FillOutline(Coverage& map, const std::vector<IPoint>& points, int32_t dx, int32_t dy,
                 bool antialias);
// The polyline (closed or open) drawn with the given thickness.
void StrokeOutline(Coverage& map, const std::vector<IPoint>& points, int32_t dx, int32_t dy,
                   bool closed, int32_t thickness, bool antialias);
// One-pixel lines: Bresenham (8-connected), and the 16.16 stepper whose two pixels across the
// line share the coverage (255 - f, f). Pixels outside the map are skipped.
void BresenhamCoverage(Coverage& map, IPoint a, IPoint b);
void AntialiasLineCoverage(Coverage& map, IPoint a, IPoint b);
// Grows every covered area by `radius` pixels in all directions (a round brush).
ErrorCode DilateCoverage(const Coverage& src, int32_t radius, Coverage& out);

// Calls plot(x, y) for every pixel of the 8-connected line from a to b, a first.
template <typename Plot>
void ForEachBresenham(IPoint a, IPoint b, Plot&& plot) {
  int64_t x = a.x, y = a.y;
  const int64_t dx = b.x >= a.x ? int64_t{b.x} - a.x : int64_t{a.x} - b.x;
  const int64_t dy = b.y >= a.y ? int64_t{a.y} - b.y : int64_t{b.y} - a.y;  // -|dy|
  const int64_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int64_t err = dx + dy;
  for (;;) {
    plot(x, y);
    if (x == b.x && y == b.y) break;
    const int64_t e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
}

}  // namespace tembrovia::gfx::draw
