// The one-pixel opaque line drawn straight into a picture with Bresenham's algorithm, each
// pixel kept inside the clip rectangle and the picture.
#pragma once

#include <cstdint>

#include "gfx/bitmap/pixel_buffer.h"
#include "gfx/draw/outline.h"
#include "gfx/draw/render_shape.h"

namespace tembrovia::gfx::draw {

void DrawLineDirect(PixelBuffer& dst, const ClipRect& clip, IPoint a, IPoint b, uint32_t color);

}  // namespace tembrovia::gfx::draw
