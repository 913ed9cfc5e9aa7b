// Effects that move pixels around (swirl, ripple, pixelate, the distortions) and the shadow
// and border brushes made from a brush's silhouette.
#include <algorithm>
#include <vector>

#include "common/numeric_conversion.h"
#include "gfx/effects/distort.h"
#include "gfx/effects/geometry.h"
#include "gfx/effects/silhouette.h"
#include "lib/brush/effect_commands.h"
#include "lib/core/arguments.h"

namespace tembrovia {
namespace {

// CreateShadowBrush / CreateBorderBrush(newid or Nil, sourceid, colour[, size = 5[, sigma]]):
// the new picture is complete before a brush of that number is replaced.
int Silhouette(VMState* state, gfx::effects::SilhouetteForm form) {
  CheckArgCount(state, 3, 5);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const ObjectId sourceId = ReadObjectId(state, 2);
  if (!id.automatic && !sourceId.is_handle() && id.number == sourceId.number) return ERR_WRONGUSAGE;
  BrushObject* source = nullptr;
  if (ErrorCode e = FindBrush(state, sourceId, Access::kRead, &source)) return e;
  if (!gfx::LockPixels(source->bitmap.pixels.get()).Usable()) return ERR_LOCKBMAP;
  const uint32_t colour = TruncToLow32(CheckNumber(state, 3));
  const double size = OptNumber(state, 4, 5);
  const double sigma = OptNumber(state, 5, size / 3);
  if (!(size >= 1)) return ERR_WRONGUSAGE;
  gfx::Bitmap made;
  if (ErrorCode e = gfx::effects::MakeSilhouette(source->bitmap, colour, size, sigma, form, made))
    return e;
  return AddBrush(state, id, std::move(made), -1);
}

// The distortion commands: the numbers from argument 2 on, as many as were given up to the
// method's most, and the smooth switch only at the argument after the last possible number.
int Distort(VMState* state, gfx::effects::DistortMethod method, int minArgs) {
  const int most = gfx::effects::DistortMaxNumbers(method);
  CheckArgCount(state, minArgs, most + 2);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindEffectBrush(state, 1, &brush)) return e;
  const int given = std::min(GetTop(state) - 1, most);
  std::vector<double> numbers;
  for (int i = 0; i < given; ++i) numbers.push_back(CheckNumber(state, 2 + i));
  const bool smooth = OptEffectFlag(state, most + 2, false);
  gfx::Bitmap out;
  if (ErrorCode e = gfx::effects::DistortBitmap(method, numbers, brush->bitmap, smooth, out))
    return e;
  brush->bitmap = std::move(out);
  return 0;
}

}  // namespace

// SwirlBrush(id, degrees)
int CmdSwirlBrush(VMState* state) {
  CheckArgCount(state, 2, 2);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindEffectBrush(state, 1, &brush)) return e;
  return gfx::effects::Swirl(brush->bitmap, CheckInteger(state, 2));
}

// PixelateBrush(id, size)
int CmdPixelateBrush(VMState* state) {
  CheckArgCount(state, 2, 2);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindEffectBrush(state, 1, &brush)) return e;
  const int32_t size = CheckInteger(state, 2);
  if (size <= 0 || size > brush->bitmap.Width() || size > brush->bitmap.Height())
    return ERR_WRONGUSAGE;
  gfx::effects::Pixelate(brush->bitmap, size);
  return 0;
}

// WaterRippleBrush(id[, wavelength = 32[, amplitude = 1[, phase = 0[, centerx = 0.5[,
// centery = 0.5]]]]])
int CmdWaterRippleBrush(VMState* state) {
  CheckArgCount(state, 1, 6);
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindEffectBrush(state, 1, &brush)) return e;
  gfx::effects::RippleParams p;
  p.wavelength = OptInteger(state, 2, 32);
  p.amplitude = OptInteger(state, 3, 1);
  p.phase = OptInteger(state, 4, 0);
  p.centerX = OptNumber(state, 5, 0.5);
  p.centerY = OptNumber(state, 6, 0.5);
  return gfx::effects::WaterRipple(brush->bitmap, p);
}

int CmdCreateShadowBrush(VMState* state) {
  return Silhouette(state, gfx::effects::SilhouetteForm::kShadow);
}

int CmdCreateBorderBrush(VMState* state) {
  return Silhouette(state, gfx::effects::SilhouetteForm::kBorder);
}

// PerspectiveDistortBrush(id, x1, y1, x2, y2, x3, y3, x4, y4[, smooth])
int CmdPerspectiveDistortBrush(VMState* state) {
  return Distort(state, gfx::effects::DistortMethod::kPerspective, 9);
}

// ArcDistortBrush(id, angle[, rotate, topradius, bottomradius[, smooth]])
int CmdArcDistortBrush(VMState* state) {
  return Distort(state, gfx::effects::DistortMethod::kArc, 2);
}

// PolarDistortBrush(id[, rmax, rmin, centerx, centery, startangle, endangle[, smooth]])
int CmdPolarDistortBrush(VMState* state) {
  return Distort(state, gfx::effects::DistortMethod::kPolar, 1);
}

// BarrelDistortBrush(id, a, b, c[, d, ... up to 10 numbers[, smooth]])
int CmdBarrelDistortBrush(VMState* state) {
  return Distort(state, gfx::effects::DistortMethod::kBarrel, 4);
}

}  // namespace tembrovia
