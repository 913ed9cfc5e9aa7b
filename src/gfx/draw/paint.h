// Painting into a shape's picture: one rule for every covered pixel, whether it comes from a
// coverage map or from a rectangle of the fast box path.
//
// With an effective opacity e (1..255): a pixel nothing has been painted on yet (transparency 0)
// or e = 255 takes the source colour; otherwise each channel becomes d + (((s - d) * e) >> 8).
// The transparency composes over what lies beneath: 255 for e = 255, else
// a + (255 - a) * e / 255, so a translucent body never weakens an opaque shadow under it.
#pragma once

#include <cstdint>

#include "gfx/bitmap/blend.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "gfx/draw/coverage.h"

namespace tembrovia::gfx::draw {

// The picture being painted: pixels with at most one plane (none means an opaque target,
// such as a display's picture).
struct PaintTarget {
  PixelBuffer* pixels = nullptr;
  MaskPlane* mask = nullptr;
  AlphaPlane* alpha = nullptr;
  // Painting stays inside this rectangle (half-open) as well as inside the pixels.
  int32_t clipX0 = 0;
  int32_t clipY0 = 0;
  int32_t clipX1 = INT32_MAX;
  int32_t clipY1 = INT32_MAX;
};

// Where colours come from: one colour, or the pixel of `picture` at (x - originX, y - originY)
// clamped into the picture.
struct PaintSource {
  uint32_t color = 0;
  const PixelBuffer* picture = nullptr;
  int32_t originX = 0;
  int32_t originY = 0;

  uint32_t At(int32_t x, int32_t y) const;
};

inline int32_t ComposeAlpha(int32_t below, int32_t e) {
  if (e >= 255) return 255;
  return below + ((255 - below) * e) / 255;
}

// Paints map entry (x - dx, y - dy) onto every target pixel (x, y) it reaches. `opacity` is
// the colour's opacity; with `graded` the coverage scales it (o * c / 255), else any non-zero
// coverage paints with o.
void PaintCoverage(PaintTarget& target, const Coverage& map, int32_t dx, int32_t dy,
                   const PaintSource& source, int32_t opacity, bool graded);

// Paints the rectangle (cut to the target) with opacity o: the same rule as PaintCoverage.
// Without planes and a single colour the rows are filled or blended whole.
void PaintRect(PaintTarget& target, int32_t x, int32_t y, int32_t width, int32_t height,
               const PaintSource& source, int32_t opacity);

}  // namespace tembrovia::gfx::draw
