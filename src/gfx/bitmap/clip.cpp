#include "gfx/bitmap/clip.h"

#include <algorithm>

namespace tembrovia::gfx {
namespace {

// One axis of a copy: source start, destination start, length, the source extent and the
// destination bounds [lo, hi). Works in 64 bits; returns the clipped length (<= 0: empty).
int64_t ClipAxis(int64_t& s, int64_t& d, int64_t n, int64_t srcSize, int64_t lo, int64_t hi) {
  if (d < lo) {
    const int64_t cut = lo - d;
    s += cut;
    n -= cut;
    d = lo;
  }
  if (s < 0) {
    d -= s;
    n += s;
    s = 0;
  }
  n = std::min(n, srcSize - s);
  n = std::min(n, hi - d);
  return n;
}

}  // namespace

bool ClipCopy(CopyRect& copy, int32_t srcWidth, int32_t srcHeight, const ClipBounds& dst) {
  int64_t sx = copy.srcX, sy = copy.srcY, dx = copy.dstX, dy = copy.dstY;
  const int64_t w = ClipAxis(sx, dx, copy.width, srcWidth, dst.left, dst.right);
  const int64_t h = ClipAxis(sy, dy, copy.height, srcHeight, dst.top, dst.bottom);
  if (w <= 0 || h <= 0) {
    copy.width = 0;
    copy.height = 0;
    return false;
  }
  // Every value now lies inside a 32-bit source or destination extent.
  copy = {static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(dx),
          static_cast<int32_t>(dy), static_cast<int32_t>(w), static_cast<int32_t>(h)};
  return true;
}

bool ClipFill(FillRect& fill, const ClipBounds& dst) {
  const int64_t x0 = std::max<int64_t>(fill.x, dst.left);
  const int64_t y0 = std::max<int64_t>(fill.y, dst.top);
  const int64_t x1 = std::min<int64_t>(int64_t{fill.x} + fill.width, dst.right);
  const int64_t y1 = std::min<int64_t>(int64_t{fill.y} + fill.height, dst.bottom);
  if (x1 <= x0 || y1 <= y0) {
    fill.width = 0;
    fill.height = 0;
    return false;
  }
  fill = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
          static_cast<int32_t>(y1 - y0)};
  return true;
}

}  // namespace tembrovia::gfx
