// Draws laid-out text: shadow, edge and body of every run, with bold, italic and underline
// synthesised, into a pixel buffer or into a picture with a transparency plane.
#pragma once

#include <cstdint>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "text/text_layout.h"

namespace tembrovia::text {

// Where text is drawn. Without a plane the pixels are blended in place (a display or a
// brush); with an alpha or mask plane the coverage is recorded there as well (a picture).
// Nothing outside the pixel buffer is touched.
struct TextCanvas {
  gfx::PixelBuffer* pixels = nullptr;
  gfx::AlphaPlane* alpha = nullptr;
  gfx::MaskPlane* mask = nullptr;
  int32_t originX = 0;  // where the text origin lands in the buffer
  int32_t originY = 0;
};

// Draws a layout made from `request`. ERR_ANTIALIAS when the request asks for anti-aliasing
// and the font cannot give it.
ErrorCode DrawTextLayout(const TextLayout& layout, const TextRequest& request, TextCanvas& canvas);

// Renders a layout into a fresh picture of its box: pixels with an alpha plane when
// anti-aliased or when a colour has a transparency byte, else with a mask plane, both
// starting transparent. originX/Y tell where the
// text origin lies in the picture.
ErrorCode RenderTextPicture(const TextLayout& layout, const TextRequest& request, gfx::Bitmap& out,
                            int32_t& originX, int32_t& originY);

// The opacity of a drawing colour: its top byte is a transparency.
constexpr uint32_t ColorOpacity(uint32_t color) { return 255 - (color >> 24); }

}  // namespace tembrovia::text
