// Drawing a picture into the current output with the draw tags: positions resolved against
// the output, a transformed copy when the tags ask for one, SafeBlt for the rest (which
// hands the picture to the layers when they are on, and keeps a selected mask or alpha
// channel up to date).
#pragma once

#include <cstdint>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "vm/api.h"

namespace tembrovia {

// Draws srcX, srcY, width x height of the picture at x, y (position constants allowed);
// `tags`: stack index of the draw-tag table, or 0.
ErrorCode DrawPicture(VMState* state, const gfx::Bitmap& picture, int32_t srcX, int32_t srcY,
                      int32_t width, int32_t height, int32_t x, int32_t y, int tags);

}  // namespace tembrovia
