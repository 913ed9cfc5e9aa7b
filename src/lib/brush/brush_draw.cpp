/*
 * Draws a rectangle of a picture into the current display's output. When the draw tags carry a
 * non-identity transform, the rectangle is first transformed into a new bitmap, which is then
 * drawn whole from its origin. Positions are resolved against the output's size, taken from the
 * output pixels, else from the display picture, else from the display's own width and height.
 */
#include "lib/brush/brush_draw.h"

#include <cmath>

#include "gfx/bitmap/transform.h"
#include "gfx/brush/brush_shape.h"
#include "gfx/display/position.h"
#include "lib/core/arguments.h"
#include "lib/core/draw_tags.h"
#include "lib/display/display_data.h"

namespace tembrovia {

ErrorCode DrawPicture(VMState* state, const gfx::Bitmap& picture, int32_t srcX, int32_t srcY,
                      int32_t width, int32_t height, int32_t x, int32_t y, int tags) {
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  // The style block ("hidden", "transparency", "shadow" ...) belongs to layers and is read
  // and checked here without effect.
  DrawTags parsed;
  if (ErrorCode e = ReadDrawTags(state, tags, 0, parsed)) return e;
  const DrawTagTransform& t = parsed.transform;
  gfx::Bitmap transformed;
  const gfx::Bitmap* source = &picture;
  if (!t.IsIdentity()) {
    gfx::ScaleSource src{picture.pixels.get(), picture.mask.get(), picture.alpha.get(),
                         srcX, srcY, width, height};
    const gfx::Matrix2 matrix{t.matrix[0], t.matrix[1], t.matrix[2], t.matrix[3]};
    if (ErrorCode e = gfx::TransformBitmap(src, matrix, t.smooth, transformed)) return e;
    source = &transformed;
    // From here the transformed copy is the source, so its origin and size replace the requested
    // rectangle. Position constants are therefore resolved with the drawn size.
    srcX = srcY = 0;
    width = transformed.Width();
    height = transformed.Height();
  }
  gfx::DisplaySystem& system = Displays(state);
  const gfx::PixelBuffer* target = display->output.pixels ? display->output.pixels
                                                          : display->Picture();
  const int32_t cw = target ? target->width : display->width;
  const int32_t ch = target ? target->height : display->height;
  x = gfx::ResolvePosition(x, width, cw, 0, gfx::Axis::kHorizontal);
  y = gfx::ResolvePosition(y, height, ch, 0, gfx::Axis::kVertical);
  const gfx::BlitSource blit{source->pixels.get(), source->mask.get(), source->alpha.get()};
  // The picture's pixel, mask and alpha planes are all passed to SafeBlt.
  system.SafeBlt(display, blit, srcX, srcY, nullptr, x, y, width, height);
  return ERR_NONE;
}

}  // namespace tembrovia
