// Filters and colour operations on a brush's pixels (and, for the filters, its alpha channel).
#include "lib/brush/effect_commands.h"

#include <algorithm>

#include "common/numeric_conversion.h"
#include "gfx/brush/brush_shape.h"
#include "gfx/effects/filter.h"
#include "gfx/effects/geometry.h"
#include "gfx/effects/point_ops.h"
#include "lib/brush/picture_args.h"
#include "lib/core/arguments.h"

namespace tembrovia {

ErrorCode FindEffectBrush(VMState* state, int i, BrushObject** brush) {
  if (ErrorCode e = FindBrush(state, ReadObjectId(state, i), Access::kModify, brush)) return e;
  if (!gfx::LockPixels((*brush)->bitmap.pixels.get()).Usable()) return ERR_LOCKBMAP;
  return ERR_NONE;
}

bool OptEffectFlag(VMState* state, int i, bool fallback) {
  if (IsNone(state, i) || IsNil(state, i)) return fallback;
  if (Type(state, i) == TagBoolean) return ToBoolean(state, i);
  return CheckNumber(state, i) != 0;
}

namespace {

// Kind(id[, radius]) and BlurBrush's sigma: the convolution on the pixels and alpha channel.
int Filter(VMState* state, gfx::effects::FilterKind kind, int maxArgs) {
  CheckArgCount(state, 1, maxArgs);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindEffectBrush(state, 1, &brush)) return e;
  const double radius = OptNumber(state, 2, 0);
  if (radius < 0) return ERR_WRONGUSAGE;
  const bool blur = kind == gfx::effects::FilterKind::kBlur;
  const double sigma = blur ? OptNumber(state, 3, radius / 3) : 1;
  gfx::Bitmap& b = brush->bitmap;
  return gfx::effects::FilterBitmap(kind, b.pixels.get(), b.alpha.get(), b.Width(), b.Height(),
                                    radius, sigma);
}

// Runs a multi-step effect on a copy, so a failure half way leaves the brush as it was.
ErrorCode OnCopy(BrushObject& brush, ErrorCode (*effect)(gfx::PixelBuffer&, double), double arg) {
  gfx::Bitmap copy;
  const gfx::Bitmap& b = brush.bitmap;
  if (ErrorCode e = gfx::CopyBitmapRect(b, 0, 0, b.Width(), b.Height(), copy)) return e;
  if (ErrorCode e = effect(*copy.pixels, arg)) return e;
  brush.bitmap.pixels = std::move(copy.pixels);
  return ERR_NONE;
}

// The radius argument of charcoal and oil paint: required, not negative. Charcoal runs several
// steps, each of which may fail for memory, so it runs on a copy.
int RadiusEffect(VMState* state, ErrorCode (*effect)(gfx::PixelBuffer&, double), bool onCopy) {
  CheckArgCount(state, 2, 2);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindEffectBrush(state, 1, &brush)) return e;
  const double radius = CheckNumber(state, 2);
  if (radius < 0) return ERR_WRONGUSAGE;
  return onCopy ? OnCopy(*brush, effect, radius) : effect(*brush->bitmap.pixels, radius);
}

// (id, threshold): a level 0..255 or a percentage of 255, clamped.
int LevelEffect(VMState* state, void (*effect)(gfx::PixelBuffer&, int32_t)) {
  CheckArgCount(state, 2, 2);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindEffectBrush(state, 1, &brush)) return e;
  effect(*brush->bitmap.pixels, CheckLevel(state, 2));
  return 0;
}

}  // namespace

// BlurBrush(id[, radius = 0[, sigma = radius / 3]])
int CmdBlurBrush(VMState* state) { return Filter(state, gfx::effects::FilterKind::kBlur, 3); }
// EmbossBrush(id[, radius = 0])
int CmdEmbossBrush(VMState* state) { return Filter(state, gfx::effects::FilterKind::kEmboss, 2); }
// EdgeBrush(id[, radius = 0])
int CmdEdgeBrush(VMState* state) { return Filter(state, gfx::effects::FilterKind::kEdge, 2); }
// SharpenBrush(id[, radius = 0])
int CmdSharpenBrush(VMState* state) { return Filter(state, gfx::effects::FilterKind::kSharpen, 2); }

// SolarizeBrush(id, threshold)
int CmdSolarizeBrush(VMState* state) { return LevelEffect(state, gfx::effects::Solarize); }

// GammaBrush(id, red, green, blue)
int CmdGammaBrush(VMState* state) {
  CheckArgCount(state, 4, 4);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindEffectBrush(state, 1, &brush)) return e;
  gfx::effects::Gamma(*brush->bitmap.pixels, CheckNumber(state, 2), CheckNumber(state, 3),
                      CheckNumber(state, 4));
  return 0;
}

// ContrastBrush(id, increase[, count = 1])
int CmdContrastBrush(VMState* state) {
  CheckArgCount(state, 2, 3);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindEffectBrush(state, 1, &brush)) return e;
  const bool increase = OptEffectFlag(state, 2, false);
  const int32_t count = OptInteger(state, 3, 1);
  if (count <= 0) return ERR_WRONGUSAGE;
  // A pass that changes nothing is the last one that could change anything.
  for (int32_t i = 0; i < count; ++i)
    if (!gfx::effects::Contrast(*brush->bitmap.pixels, increase)) break;
  return 0;
}

// ModulateBrush(id, brightness, saturation, hue)
int CmdModulateBrush(VMState* state) {
  CheckArgCount(state, 4, 4);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindEffectBrush(state, 1, &brush)) return e;
  const double bright = CheckNumber(state, 2), sat = CheckNumber(state, 3);
  const double hue = CheckNumber(state, 4);
  if (bright < 0 || sat < 0 || hue < 0) return ERR_WRONGUSAGE;
  gfx::effects::Modulate(*brush->bitmap.pixels, bright, sat, hue);
  return 0;
}

// SepiaToneBrush(id, threshold)
int CmdSepiaToneBrush(VMState* state) { return LevelEffect(state, gfx::effects::Sepia); }

// CharcoalBrush(id, radius)
int CmdCharcoalBrush(VMState* state) { return RadiusEffect(state, gfx::effects::Charcoal, true); }

// OilPaintBrush(id, radius)
int CmdOilPaintBrush(VMState* state) { return RadiusEffect(state, gfx::effects::OilPaint, false); }

// BrushToMonochrome(id[, dither = True])
int CmdBrushToMonochrome(VMState* state) {
  CheckArgCount(state, 1, 2);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindEffectBrush(state, 1, &brush)) return e;
  return gfx::effects::Monochrome(*brush->bitmap.pixels, OptEffectFlag(state, 2, true));
}

}  // namespace tembrovia
