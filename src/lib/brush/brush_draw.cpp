#include "lib/brush/brush_draw.h"

#include <cmath>

#include "gfx/bitmap/planes.h"
#include "gfx/bitmap/transform.h"
#include "gfx/brush/brush_shape.h"
#include "gfx/display/position.h"
#include "lib/core/arguments.h"
#include "lib/core/option_fields.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

// The transform block of the draw tags. The style block ("hidden", "transparency", "tint",
// "tintcolor", "insertpos", "shadow...", "border...", "filters", "name") belongs to layers
// and effects and is accepted without effect here.
struct TransformTags {
  gfx::Matrix2 matrix;
  bool transformed = false;
  bool smooth = false;
};

ErrorCode ReadTransformTags(VMState* state, int table, TransformTags& t) {
  if (table == 0) return ERR_NONE;
  double sx = 1, sy = 1, angle = 0, number = 0;
  bool any = false;
  if (OptFieldNumber(state, table, "scalex", &sx)) any = true;
  if (OptFieldNumber(state, table, "scaley", &sy)) any = true;
  if (sx == 0 || sy == 0) return ERR_WRONGUSAGE;
  if (OptFieldNumber(state, table, "rotate", &angle)) any = true;
  for (const char* key : {"anchorx", "anchory"}) {
    if (OptFieldNumber(state, table, key, &number) && !(number >= 0 && number <= 1)) {
      return ERR_WRONGUSAGE;
    }
  }
  GetField(state, table, "smoothscale");
  t.smooth = !IsNil(state, -1) && (Type(state, -1) == TagNumber ? ToNumber(state, -1) != 0
                                                                  : ToBoolean(state, -1));
  Pop(state, 1);
  if (any) t.matrix = gfx::RotationMatrix(std::fmod(angle, 360.0), sx, sy);
  GetField(state, table, "transform");
  if (IsTable(state, -1)) {
    double m[4] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
      RawGetI(state, -1, i);
      m[i] = ToNumber(state, -1);
      Pop(state, 1);
    }
    if (m[0] == 0 || m[3] == 0) {
      Pop(state, 1);
      return ERR_WRONGUSAGE;
    }
    t.matrix = {m[0], m[1], m[2], m[3]};
    any = true;
  }
  Pop(state, 1);
  t.transformed = any && !(t.matrix.m0 == 1 && t.matrix.m1 == 0 && t.matrix.m2 == 0 &&
                           t.matrix.m3 == 1);
  return ERR_NONE;
}

}  // namespace

ErrorCode DrawPicture(VMState* state, const gfx::Bitmap& picture, int32_t srcX, int32_t srcY,
                      int32_t width, int32_t height, int32_t x, int32_t y, int tags) {
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  TransformTags t;
  if (ErrorCode e = ReadTransformTags(state, tags, t)) return e;
  gfx::Bitmap transformed;
  const gfx::Bitmap* source = &picture;
  if (t.transformed) {
    gfx::ScaleSource src{picture.pixels.get(), picture.mask.get(), picture.alpha.get(),
                         srcX, srcY, width, height};
    if (ErrorCode e = gfx::TransformBitmap(src, t.matrix, t.smooth, transformed)) return e;
    source = &transformed;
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
  system.SafeBlt(display, blit, srcX, srcY, nullptr, x, y, width, height);
  // Into a selected alpha channel, an opaque picture covers its whole rectangle with the
  // alpha intensity (255 for #VANILLACOPY); SafeBlt only writes alpha for sources that carry
  // a mask or an alpha channel of their own.
  gfx::AlphaPlane* alpha = display->output.alpha;
  if (display->output.kind == gfx::kOutputAlpha && alpha && !blit.mask && !blit.alpha) {
    const PixelRect r = Intersect({x, y, width, height}, {0, 0, alpha->width, alpha->height});
    if (r.width > 0 && r.height > 0) {
      const int32_t intensity = system.alphaIntensity < 0 ? 255 : system.alphaIntensity;
      gfx::FillAlphaRectangle(*alpha, r.x, r.y, r.width, r.height,
                              static_cast<uint8_t>(intensity));
    }
  }
  return ERR_NONE;
}

}  // namespace tembrovia
