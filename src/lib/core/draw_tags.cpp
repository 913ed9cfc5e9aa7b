/*
 * Parses the optional draw-tag table into DrawTags. ReadDrawTags starts from the run's defaults,
 * which are kept per VM state in DrawTagData, while ReadDrawTagsFrom starts from a given value.
 * Either way, only the keys the table holds are overlaid, first into the transform block and then
 * into the style block. The first invalid value returns its error, leaving out partly filled.
 * Scale and rotation are turned into a 2x2 matrix by ScaleRotationMatrix, unless a "transform"
 * array replaces them. Field reading and type errors come from the option_fields helpers.
 */
#include "lib/core/draw_tags.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/numeric_conversion.h"
#include "lib/core/option_fields.h"
#include "lib/core/runtime.h"

namespace tembrovia {
namespace {

// Byte limit for "name": 255 bytes are accepted, and 256 give ERR_NAMETOOLONG.
constexpr size_t kMaxTagNameLength = 255;

struct DrawTagData : LibraryData {
  DrawTags defaults;
};

// Truncates, then clamps to 0..255. For example, 300.7 becomes 300 and then 255, and -4 becomes 0.
// A missing key keeps the current value.
void OptFieldLevel(VMState* state, int table, const char* name, int32_t* value) {
  double number = 0;
  if (OptFieldNumber(state, table, name, &number))
    *value = std::clamp(TruncToInt32(number), 0, 255);
}

ErrorCode ReadTransformBlock(VMState* state, int table, uint32_t flags, DrawTagTransform& t) {
  bool scaled = OptFieldNumber(state, table, "scalex", &t.scaleX);
  scaled |= OptFieldNumber(state, table, "scaley", &t.scaleY);
  // Checked even when neither key is given, so scales inherited from the start value are validated
  // too. A zero scale would collapse the matrix.
  if (t.scaleX == 0 || t.scaleY == 0 || !std::isfinite(t.scaleX) || !std::isfinite(t.scaleY))
    return ERR_WRONGUSAGE;
  if (OptFieldNumber(state, table, "rotate", &t.rotate)) {
    scaled = true;
    if (!std::isfinite(t.rotate)) return ERR_WRONGUSAGE;
    // fmod keeps the sign: -450 becomes -90, and 725 becomes 5.
    t.rotate = std::fmod(t.rotate, 360.0);
  }
  // Only callers passing kTagsSize read these keys. Negative sizes are clamped to 0, which means
  // "not set".
  if (flags & kTagsSize) {
    OptFieldInteger(state, table, "width", &t.width);
    OptFieldInteger(state, table, "height", &t.height);
    t.width = std::max(t.width, 0);
    t.height = std::max(t.height, 0);
  }
  OptFieldFlag(state, table, "smoothscale", &t.smooth);
  for (auto [key, field] : {std::pair{"anchorx", &t.anchorX}, std::pair{"anchory", &t.anchorY}}) {
    // Written as a negated range test so that NaN is rejected too. The bad value has already been
    // stored in the field when the error returns.
    if (OptFieldNumber(state, table, key, field) && !(*field >= 0 && *field <= 1))
      return ERR_WRONGUSAGE;
  }
  // The matrix is rebuilt only when a scale or rotation key was given, so an inherited matrix
  // survives otherwise. For example, "rotate"=90 alone with scale 1 gives {0, -1, 1, 0}.
  if (scaled) {
    ScaleRotationMatrix(t.scaleX, t.scaleY, t.rotate, t.matrix);
    t.matrixGiven = false;
  }
  // Read after scale and rotation, so an explicit matrix wins when both are present.
  GetField(state, table, "transform");
  if (IsTable(state, -1)) {
    // Raw indices 0 to 3. Missing or non-number slots keep their identity value, so {[0]=2} gives
    // {2, 0, 0, 1}.
    double m[4] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
      RawGetI(state, -1, i);
      if (Type(state, -1) == TagNumber) m[i] = ToNumber(state, -1);
      Pop(state, 1);
    }
    // Popped before validation, so every return from here leaves the stack balanced.
    Pop(state, 1);
    if (m[0] == 0 || m[3] == 0) return ERR_WRONGUSAGE;
    for (double v : m)
      if (!std::isfinite(v)) return ERR_WRONGUSAGE;
    std::copy(m, m + 4, t.matrix);
    t.matrixGiven = true;
  } else {
    // A "transform" that is not a table is ignored.
    Pop(state, 1);
  }
  return ERR_NONE;
}

ErrorCode ReadStyleBlock(VMState* state, int table, uint32_t flags, DrawTagStyle& s) {
  OptFieldFlag(state, table, "hidden", &s.hidden);
  OptFieldLevel(state, table, "transparency", &s.transparency);
  OptFieldLevel(state, table, "tint", &s.tint);
  OptFieldColor(state, table, "tintcolor", &s.tintColor);
  int32_t insert = 0;
  if (OptFieldInteger(state, table, "insertpos", &insert)) {
    if (insert < 0) return ERR_INVINSERT;
    s.insertPos = insert;
  }
  OptFieldFlag(state, table, "shadow", &s.shadow);
  // Tested after the key is read, so an inherited shadow also reads and validates the shadow keys.
  if (s.shadow) {
    OptFieldColor(state, table, "shadowcolor", &s.shadowColor);
    int32_t dir = s.shadowDir;
    // An out-of-range direction falls back to 3 rather than failing; for example, 9 becomes 3.
    if (OptFieldInteger(state, table, "shadowdir", &dir)) s.shadowDir = (dir >= 0 && dir <= 7) ? dir : 3;
    OptFieldInteger(state, table, "shadowsize", &s.shadowSize);
    OptFieldNumber(state, table, "shadowradius", &s.shadowRadius);
    OptFieldNumber(state, table, "shadowsigma", &s.shadowSigma);
    // The negated comparisons make a NaN radius or sigma fail as well.
    if (!(s.shadowRadius >= 1) || s.shadowSize < 0 || !(s.shadowSigma > 0) ||
        !std::isfinite(s.shadowRadius) || !std::isfinite(s.shadowSigma))
      return ERR_WRONGUSAGE;
  }
  OptFieldFlag(state, table, "border", &s.border);
  OptFieldColor(state, table, "bordercolor", &s.borderColor);
  OptFieldInteger(state, table, "bordersize", &s.borderSize);
  // Read after the border keys and in this order, so "outlinethickness" overrides "edgesize",
  // which overrides "bordersize".
  if (flags & kTagsTextEdge) {
    OptFieldColor(state, table, "edgecolor", &s.borderColor);
    OptFieldInteger(state, table, "edgesize", &s.borderSize);
    OptFieldInteger(state, table, "outlinethickness", &s.borderSize);
  }
  if (s.border && s.borderSize <= 0) return ERR_WRONGUSAGE;
  // Only presence is recorded: any non-Nil value sets the flag.
  GetField(state, table, "filters");
  s.filtersGiven = !IsNil(state, -1);
  Pop(state, 1);
  std::string name;
  // Read into a temporary, so an over-long name leaves s.name unchanged.
  if (OptFieldString(state, table, "name", &name)) {
    if (name.size() > kMaxTagNameLength) return ERR_NAMETOOLONG;
    s.name = std::move(name);
  }
  return ERR_NONE;
}

}  // namespace

// Negative angles work through the same formula: -90 gives t = 450 degrees, so cos is 0 and sin is
// 1. For angle 90, out is {0, -scaleX, scaleY, 0}.
void ScaleRotationMatrix(double scaleX, double scaleY, double angle, double out[4]) {
  const double t = (360.0 - std::fmod(angle, 360.0)) * std::numbers::pi / 180.0;
  // sin(2 pi) is not quite 0: such a residue would make a vertex at 9 land at 8.999...,
  // which truncates to 8, so whole quarter turns come out exact.
  auto exact = [](double v) { return std::fabs(v) < 1e-12 ? 0.0 : v; };
  const double c = exact(std::cos(t)), s = exact(std::sin(t));
  out[0] = scaleX * c;
  out[1] = scaleX * s;
  out[2] = -scaleY * s;
  out[3] = scaleY * c;
}

// Returns a reference into the per-run data, so changes made through it affect every later
// ReadDrawTags on this state.
DrawTags& DrawTagDefaults(VMState* state) { return Runtime(state).Data<DrawTagData>().defaults; }

ErrorCode ReadDrawTags(VMState* state, int index, uint32_t flags, DrawTags& out) {
  return ReadDrawTagsFrom(state, index, flags, DrawTagDefaults(state), out);
}

ErrorCode ReadDrawTagsFrom(VMState* state, int index, uint32_t flags, const DrawTags& start,
                           DrawTags& out) {
  // Copied first, so out holds start when there is no table and on every early error.
  out = start;
  const bool present = index != 0 && !IsNone(state, index) && !IsNil(state, index);
  // A non-table argument, for example a number, is treated as "no tags" unless kTagsMandatory is
  // set.
  if (!present || !IsTable(state, index)) {
    if (flags & kTagsMandatory) return ERR_TABEXPECTED;
    return ERR_NONE;
  }
  const int table = index;  // an argument position (positive)
  // The transform block is read first. An error there stops before the style block, which then
  // keeps start's style.
  if (ErrorCode e = ReadTransformBlock(state, table, flags, out.transform)) return e;
  return ReadStyleBlock(state, table, flags, out.style);
}

}  // namespace tembrovia
