/*
 * The normalisers replace out-of-range script values with defaults. For example, ClampStyleSize
 * turns 0 into 1 and 100 into 64.
 */
#include "gfx/draw/draw_style.h"

#include <algorithm>

namespace tembrovia::gfx::draw {

int32_t NormalizeFillStyle(int32_t style) {
  return (style >= kFillNone && style <= kFillTexture) ? style : kFillNone;
}

int32_t ClampStyleSize(int32_t size) { return std::clamp(size, 1, kMaxLineWidth); }

int32_t NormalizeShadowDirection(int32_t dir) {
  return (dir >= kShadowNorth && dir <= kShadowNorthWest) ? dir : kShadowSouthEast;
}

int32_t NormalizeLineWidth(int32_t width) { return width <= 0 ? 1 : width; }

}  // namespace tembrovia::gfx::draw
