// The picture of a text object: rendered from its stored request, at a scale and an angle.
// Scalable fonts are rendered again at the scale (sharp glyphs); bitmap and system fonts are
// rendered at their size and the picture is scaled. A rotation turns the picture.
#pragma once

#include <cstdint>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "text/text_layout.h"
#include "text/text_tags.h"

namespace tembrovia::text {

struct TextPicture {
  gfx::Bitmap picture;
  int32_t originX = 0;  // the text origin inside the picture (before any rotation)
  int32_t originY = 0;
};

// The request's word-wrap and tab tables are filled by the first call and obeyed by later
// ones, so every scale shows the same lines. Angles are degrees, counter-clockwise on screen.
// The shared font record is back at its own scale afterwards. ERR_WRONGUSAGE for a scale
// that is not positive.
ErrorCode RenderTextObject(TextRequest& request, const ConstantLookup& lookup, double scaleX,
                           double scaleY, double angle, bool smooth, TextPicture& out);

}  // namespace tembrovia::text
