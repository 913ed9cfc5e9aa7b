// Commands that change a brush in place: size and shape, colours, transparency, pixels.
// Each works on a finished new picture or checks everything first, so on any error the brush
// keeps its previous picture.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/numeric_conversion.h"
#include "gfx/bitmap/planes.h"
#include "gfx/bitmap/scale.h"
#include "gfx/bitmap/transform.h"
#include "gfx/brush/brush_pixels.h"
#include "gfx/brush/brush_shape.h"
#include "gfx/display/position.h"
#include "lib/brush/brush_commands.h"
#include "lib/brush/brush_data.h"
#include "lib/brush/picture_args.h"
#include "lib/core/arguments.h"
#include "lib/core/option_fields.h"

namespace tembrovia {
namespace {

// Keeps all 32 bits of the number, with no 24-bit masking as in SetBrushTransparency.
uint32_t CheckColour(VMState* state, int i) { return TruncToLow32(CheckNumber(state, i)); }

// Looks the brush up with modify access and with pixels required. It returns null and sets `error`
// on failure.
BrushObject* Modifiable(VMState* state, int i, ErrorCode& error) {
  BrushObject* brush = nullptr;
  error = FindBrush(state, ReadObjectId(state, i), Access::kModify, &brush);
  return error ? nullptr : brush;
}

// Replaces the picture after a transformation; the brush keeps its colour key.
int Transform(BrushObject& brush, const gfx::Matrix2& m, bool smooth) {
  // The whole picture is transformed with its mask and alpha. The brush's bitmap is replaced only
  // after TransformBitmap succeeds, so a failure leaves the brush unchanged.
  const gfx::Bitmap& b = brush.bitmap;
  gfx::ScaleSource src{b.pixels.get(), b.mask.get(), b.alpha.get(), 0, 0, b.Width(), b.Height()};
  gfx::Bitmap out;
  if (ErrorCode e = gfx::TransformBitmap(src, m, smooth, out)) return e;
  brush.bitmap = std::move(out);
  return 0;
}


}  // namespace

// Declares `find_error` and `brush` in the caller's scope, so it can appear only once per function
// and needs `state` in scope. It returns the lookup's error early.
#define TEMBROVIA_MODIFIABLE(brush, i) \
  ErrorCode find_error = ERR_NONE;     \
  BrushObject* brush = Modifiable(state, i, find_error); \
  if (!brush) return find_error

// ScaleBrush(id, width, height[, smooth])
int CmdScaleBrush(VMState* state) {
  CheckArgCount(state, 3, 4);
  TEMBROVIA_MODIFIABLE(brush, 1);
  const int32_t cw = brush->bitmap.Width(), ch = brush->bitmap.Height();
  int32_t w = ReadScaleSide(state, 2, cw), h = ReadScaleSide(state, 3, ch);
  // Accepts a boolean or a number, where nonzero means smooth. A missing argument means not
  // smooth.
  const bool smooth = Type(state, 4) == TagBoolean ? ToBoolean(state, 4) : OptNumber(state, 4, 0) != 0;
  if (w < 0 && h < 0) return ERR_WRONGUSAGE;
  // A negative side from ReadScaleSide means the side is derived from the other one through
  // FollowAspect. Both sides negative were refused just above.
  if (w < 0) w = FollowAspect(h, ch, cw);
  if (h < 0) h = FollowAspect(w, cw, ch);
  if (w < 1 || h < 1) return ERR_BADDIMENSIONS;
  // Scaling to the current size returns at once without building a new bitmap.
  if (w == cw && h == ch) return 0;
  const gfx::Bitmap& b = brush->bitmap;
  gfx::ScaleSource src{b.pixels.get(), b.mask.get(), b.alpha.get(), 0, 0, cw, ch};
  gfx::Bitmap out;
  if (ErrorCode e = gfx::ScaleBitmap(src, w, h, smooth, out)) return e;
  brush->bitmap = std::move(out);
  return 0;
}

// RotateBrush(id, angle[, scalex[, scaley[, smooth]]])
int CmdRotateBrush(VMState* state) {
  CheckArgCount(state, 2, 5);
  TEMBROVIA_MODIFIABLE(brush, 1);
  const double angle = CheckNumber(state, 2);
  const double sx = OptNumber(state, 3, 1), sy = OptNumber(state, 4, 1);
  const bool smooth = Type(state, 5) == TagBoolean ? ToBoolean(state, 5) : OptNumber(state, 5, 0) != 0;
  // A zero scale factor on either axis is refused before any transform is attempted.
  if (sx == 0 || sy == 0) return ERR_WRONGUSAGE;
  return Transform(*brush, gfx::RotationMatrix(angle, sx, sy), smooth);
}

// TransformBrush(id, sx, rx, ry, sy[, smooth])
int CmdTransformBrush(VMState* state) {
  CheckArgCount(state, 5, 6);
  TEMBROVIA_MODIFIABLE(brush, 1);
  const gfx::Matrix2 m{CheckNumber(state, 2), CheckNumber(state, 3), CheckNumber(state, 4),
                       CheckNumber(state, 5)};
  const bool smooth = Type(state, 6) == TagBoolean ? ToBoolean(state, 6) : OptNumber(state, 6, 0) != 0;
  // Only the diagonal entries must be nonzero. The off-diagonal entries may be zero.
  if (m.m0 == 0 || m.m3 == 0) return ERR_WRONGUSAGE;
  return Transform(*brush, m, smooth);
}

// CropBrush(id, x, y, width, height)
int CmdCropBrush(VMState* state) {
  CheckArgCount(state, 5, 5);
  TEMBROVIA_MODIFIABLE(brush, 1);
  const int32_t bw = brush->bitmap.Width(), bh = brush->bitmap.Height();
  const int32_t w = CheckInteger(state, 4), h = CheckInteger(state, 5);
  // x and y may be position constants, resolved against the crop size and the brush size. The
  // range checks below apply to the resolved values.
  const int32_t x = gfx::ResolvePosition(CheckInteger(state, 2), w, bw, 0, gfx::Axis::kHorizontal);
  const int32_t y = gfx::ResolvePosition(CheckInteger(state, 3), h, bh, 0, gfx::Axis::kVertical);
  if (x < 0 || y < 0) return ERR_NEGCOORDS;
  if (x >= bw || y >= bh) return ERR_COORDSRANGE;
  if (w < 1 || h < 1) return ERR_BADDIMENSIONS;
  gfx::Bitmap out;
  if (ErrorCode e = gfx::CopyBitmapRect(brush->bitmap, x, y, w, h, out)) return e;
  brush->bitmap = std::move(out);
  return 0;
}

// TrimBrush(id)
int CmdTrimBrush(VMState* state) {
  CheckArgCount(state, 1, 1);
  TEMBROVIA_MODIFIABLE(brush, 1);
  // An empty box means no pixel is visible, which is reported as ERR_TRANSBRUSH. A box the size of
  // the whole brush must start at 0,0, so comparing sizes alone is enough to see that there is
  // nothing to trim.
  const std::optional<PixelRect> box = gfx::VisibleBounds(brush->bitmap);
  if (!box) return ERR_TRANSBRUSH;
  if (box->width == brush->bitmap.Width() && box->height == brush->bitmap.Height()) return 0;
  gfx::Bitmap out;
  if (ErrorCode e = gfx::CopyBitmapRect(brush->bitmap, box->x, box->y, box->width, box->height, out)) {
    return e;
  }
  brush->bitmap = std::move(out);
  return 0;
}

// FlipBrush(id, horizontal)
int CmdFlipBrush(VMState* state) {
  CheckArgCount(state, 2, 2);
  TEMBROVIA_MODIFIABLE(brush, 1);
  const bool horizontal = Type(state, 2) == TagBoolean ? ToBoolean(state, 2) : CheckNumber(state, 2) != 0;
  gfx::FlipBitmap(brush->bitmap, horizontal);
  return 0;
}

// InvertBrush(id)
int CmdInvertBrush(VMState* state) {
  CheckArgCount(state, 1, 1);
  TEMBROVIA_MODIFIABLE(brush, 1);
  // Only the pixel plane changes. The mask and the alpha channel are kept as they are.
  gfx::InvertPixels(*brush->bitmap.pixels);
  return 0;
}

// TintBrush(id, colour, level)
int CmdTintBrush(VMState* state) {
  CheckArgCount(state, 3, 3);
  TEMBROVIA_MODIFIABLE(brush, 1);
  gfx::TintPixels(*brush->bitmap.pixels, CheckColour(state, 2), CheckLevel(state, 3));
  return 0;
}

// MixBrush(id1, id2, level)
int CmdMixBrush(VMState* state) {
  CheckArgCount(state, 3, 3);
  TEMBROVIA_MODIFIABLE(brush, 1);
  BrushObject* other = nullptr;
  if (ErrorCode e = FindBrush(state, ReadObjectId(state, 2), Access::kRead, &other)) return e;
  // The second brush needs only read access. Its mask is passed along with its pixels.
  gfx::MixPixels(*brush->bitmap.pixels, *other->bitmap.pixels, other->bitmap.mask.get(),
                 CheckLevel(state, 3));
  return 0;
}

// BrushToGray(id)
int CmdBrushToGray(VMState* state) {
  CheckArgCount(state, 1, 1);
  TEMBROVIA_MODIFIABLE(brush, 1);
  gfx::GrayPixels(*brush->bitmap.pixels);
  return 0;
}

// ReplaceColors(id, {old, new, ...})
int CmdReplaceColors(VMState* state) {
  CheckArgCount(state, 2, 2);
  TEMBROVIA_MODIFIABLE(brush, 1);
  CheckTable(state, 2);
  std::vector<uint32_t> pairs;
  // Collects the list as one flat sequence of numbers. An odd count is refused after reading, so
  // {old, new} pairs are needed; for example, {0xFF0000, 0x00FF00} is one pair.
  if (ErrorCode e = ForEachListNumber(state, 2, [&](double v) {
        pairs.push_back(TruncToLow32(v));
        return ERR_NONE;
      }))
    return e;
  if (pairs.size() % 2 != 0) return ERR_WRONGUSAGE;
  gfx::ReplacePixelColors(*brush->bitmap.pixels, pairs);
  return 0;
}

// SetBrushTransparency(id, colour or -1)
int CmdSetBrushTransparency(VMState* state) {
  CheckArgCount(state, 2, 2);
  TEMBROVIA_MODIFIABLE(brush, 1);
  const double value = CheckNumber(state, 2);
  // Exactly -1 removes the mask and the colour key and leaves any alpha channel in place.
  if (value == -1) {
    brush->bitmap.mask.reset();
    brush->transparentColor = -1;
    return 0;
  }
  const uint32_t key = TruncToLow32(value) & 0xFFFFFF;
  std::unique_ptr<gfx::MaskPlane> mask;
  // The mask is built before anything on the brush changes, so a failure leaves the brush as it
  // was. On success the alpha channel is dropped, and the mask and the key stored in the brush
  // take its place.
  if (ErrorCode e = gfx::MaskFromColorKey(*brush->bitmap.pixels, key, mask)) return e;
  brush->bitmap.mask = std::move(mask);
  brush->bitmap.alpha.reset();
  brush->transparentColor = static_cast<int32_t>(key);
  return 0;
}

// ChangeBrushTransparency(id, -1 / #MASK / #ALPHACHANNEL)
int CmdChangeBrushTransparency(VMState* state) {
  CheckArgCount(state, 2, 2);
  TEMBROVIA_MODIFIABLE(brush, 1);
  // The mode number goes straight to ChangeTransparency, which also supplies the result.
  return gfx::ChangeTransparency(brush->bitmap, CheckInteger(state, 2));
}

// DeleteMask(id)
int CmdDeleteMask(VMState* state) {
  CheckArgCount(state, 1, 1);
  TEMBROVIA_MODIFIABLE(brush, 1);
  // Deleting the mask also clears the colour key, so copies made later no longer carry it.
  brush->bitmap.mask.reset();
  brush->transparentColor = -1;
  return 0;
}

// DeleteAlphaChannel(id)
int CmdDeleteAlphaChannel(VMState* state) {
  CheckArgCount(state, 1, 1);
  TEMBROVIA_MODIFIABLE(brush, 1);
  brush->bitmap.alpha.reset();
  return 0;
}

// InvertMask(id)
int CmdInvertMask(VMState* state) {
  CheckArgCount(state, 1, 1);
  TEMBROVIA_MODIFIABLE(brush, 1);
  // Inverting needs an existing plane, and a brush without one gets ERR_WRONGUSAGE.
  // InvertAlphaChannel follows the same rule.
  if (!brush->bitmap.mask) return ERR_WRONGUSAGE;
  gfx::InvertMaskPlane(*brush->bitmap.mask);
  return 0;
}

// InvertAlphaChannel(id)
int CmdInvertAlphaChannel(VMState* state) {
  CheckArgCount(state, 1, 1);
  TEMBROVIA_MODIFIABLE(brush, 1);
  if (!brush->bitmap.alpha) return ERR_WRONGUSAGE;
  gfx::InvertAlphaPlane(*brush->bitmap.alpha);
  return 0;
}

// FloodFill(id, x, y, border, fill)
int CmdFloodFill(VMState* state) {
  CheckArgCount(state, 5, 5);
  TEMBROVIA_MODIFIABLE(brush, 1);
  const int32_t bw = brush->bitmap.Width(), bh = brush->bitmap.Height();
  // Resolved with a size of 1, so a position constant picks a single pixel of the brush. Range
  // checks are left to FloodFill.
  const int32_t x = gfx::ResolvePosition(CheckInteger(state, 2), 1, bw, 0, gfx::Axis::kHorizontal);
  const int32_t y = gfx::ResolvePosition(CheckInteger(state, 3), 1, bh, 0, gfx::Axis::kVertical);
  return gfx::FloodFill(*brush->bitmap.pixels, x, y, CheckColour(state, 4), CheckColour(state, 5));
}

// ReadBrushPixel(id, x, y) -> colour, transparency
int CmdReadBrushPixel(VMState* state) {
  CheckArgCount(state, 3, 3);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindBrush(state, ReadObjectId(state, 1), Access::kRead, &brush)) return e;
  // Read access is enough, so the selected output brush can be read. The colour and the
  // transparency are the two values returned.
  const gfx::PixelRead read =
      gfx::ReadBitmapPixel(brush->bitmap, CheckInteger(state, 2), CheckInteger(state, 3));
  PushNumber(state, static_cast<double>(read.color));
  PushNumber(state, read.transparency);
  return 2;
}

// WriteBrushPixel(id, x, y, colour[, transparency])
int CmdWriteBrushPixel(VMState* state) {
  CheckArgCount(state, 4, 5);
  TEMBROVIA_MODIFIABLE(brush, 1);
  // A missing transparency is passed on as -1.
  return gfx::WriteBitmapPixel(brush->bitmap, CheckInteger(state, 2), CheckInteger(state, 3),
                               CheckColour(state, 4), OptInteger(state, 5, -1));
}

#undef TEMBROVIA_MODIFIABLE

}  // namespace tembrovia
