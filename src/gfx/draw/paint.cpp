/*
 * Paints covered pixels into a shape's picture or an opaque target under one per-pixel rule.
 * PaintPixel picks the rule by the target's plane: an alpha plane, a mask plane, or none.
 * CutToTarget intersects a requested rectangle with both the pixel buffer and the clip rectangle.
 * PaintCoverage and PaintRect walk that cut rectangle and hand each pixel to PaintPixel. PaintRect
 * also has a whole-row path for plane-less, single-colour targets.
 */
#include "gfx/draw/paint.h"

#include <algorithm>
#include <vector>

#include "gfx/bitmap/blit.h"

namespace tembrovia::gfx::draw {
namespace {

// The source's top byte is dropped. With an alpha plane, a pixel still at transparency 0 takes the
// source colour outright, so nothing blends with the cleared pixels beneath. With a mask plane, a
// pixel not yet shown does the same and is then marked shown.
inline void PaintPixel(PaintTarget& t, int32_t x, int32_t y, uint32_t src, int32_t e) {
  uint32_t& d = t.pixels->At(x, y);
  if (t.alpha) {
    uint8_t& a = t.alpha->Row(y)[x];
    d = (e >= 255 || a == 0) ? (src & 0xFFFFFF) : BlendPixel(src, d, static_cast<uint32_t>(e));
    a = static_cast<uint8_t>(ComposeAlpha(a, e));
  } else if (t.mask) {
    const bool shown = t.mask->Get(x, y);
    d = (e >= 255 || !shown) ? (src & 0xFFFFFF) : BlendPixel(src, d, static_cast<uint32_t>(e));
    t.mask->Set(x, y, true);
  } else {
    d = e >= 255 ? (src & 0xFFFFFF) : BlendPixel(src, d, static_cast<uint32_t>(e));
  }
}

struct Span {
  int32_t x0, y0, x1, y1;  // half-open, inside the target
};

// Sums are taken in 64 bits so that x + w cannot overflow. A rectangle that misses the target
// becomes {0, 0, 0, 0}, so callers' loops run zero times.
Span CutToTarget(const PaintTarget& t, int64_t x, int64_t y, int64_t w, int64_t h) {
  const int64_t x0 = std::max<int64_t>({x, 0, t.clipX0});
  const int64_t y0 = std::max<int64_t>({y, 0, t.clipY0});
  const int64_t x1 = std::min<int64_t>({x + w, t.pixels->width, t.clipX1});
  const int64_t y1 = std::min<int64_t>({y + h, t.pixels->height, t.clipY1});
  if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
          static_cast<int32_t>(y1)};
}

}  // namespace

uint32_t PaintSource::At(int32_t x, int32_t y) const {
  if (!picture) return color;
  // Coordinates outside the picture repeat its edge pixels.
  const int32_t px = std::clamp(x - originX, 0, picture->width - 1);
  const int32_t py = std::clamp(y - originY, 0, picture->height - 1);
  return picture->At(px, py);
}

void PaintCoverage(PaintTarget& target, const Coverage& map, int32_t dx, int32_t dy,
                   const PaintSource& source, int32_t opacity, bool graded) {
  if (!target.pixels || opacity <= 0 || map.bytes.empty()) return;
  const Span s = CutToTarget(target, dx, dy, map.width, map.height);
  for (int32_t y = s.y0; y < s.y1; ++y) {
    const uint8_t* row = map.Row(y - dy);
    for (int32_t x = s.x0; x < s.x1; ++x) {
      const int32_t c = row[x - dx];
      if (c == 0) continue;
      // With opacity 200 and coverage 128, e = 25600 / 255 = 100. Coverage 1 gives e = 0, which
      // paints nothing.
      const int32_t e = graded ? opacity * c / 255 : opacity;
      if (e > 0) PaintPixel(target, x, y, source.At(x, y), e);
    }
  }
}

void PaintRect(PaintTarget& target, int32_t x, int32_t y, int32_t width, int32_t height,
               const PaintSource& source, int32_t opacity) {
  if (!target.pixels || opacity <= 0) return;
  const Span s = CutToTarget(target, x, y, width, height);
  // An empty cut leaves nothing to paint.
  if (s.x1 <= s.x0) return;
  const int32_t count = s.x1 - s.x0;
  // With no plane and no picture, PaintPixel would fill at 255 or blend with the same opacity
  // everywhere, so whole rows give the same pixels.
  if (!target.mask && !target.alpha && !source.picture) {
    const uint32_t color = source.color & 0xFFFFFF;
    if (opacity >= 255) {
      for (int32_t row = s.y0; row < s.y1; ++row)
        FillPixels(target.pixels->Row(row) + s.x0, count, color);
      return;
    }
    const std::vector<uint32_t> colors(static_cast<size_t>(count), color);
    const std::vector<uint8_t> alphas(static_cast<size_t>(count), static_cast<uint8_t>(opacity));
    for (int32_t row = s.y0; row < s.y1; ++row)
      BlendRow(target.pixels->Row(row) + s.x0, colors.data(), alphas.data(), count);
    return;
  }
  for (int32_t row = s.y0; row < s.y1; ++row)
    for (int32_t col = s.x0; col < s.x1; ++col)
      PaintPixel(target, col, row, source.At(col, row), opacity);
}

}  // namespace tembrovia::gfx::draw
