/*
 * Turns the attribute table of the display commands into a DisplayAttributes record, checking each
 * value before anything is applied. ReadDisplayAttributes walks the flag keys, region lists,
 * position, scale settings, size, fill and title in turn, and returns at the first bad value. Fill
 * keys change a copy of the caller's fill, and that copy is kept only when a fill was given.
 * Gradient keys go through ReadGradientKeys, whose stops ReadStopsOnTop reads from the table that
 * ReadStops pushes. Each helper pops what it pushed before it returns.
 */
#include "lib/display/display_attributes.h"

#include <cmath>

#include "common/error_state.h"
#include "common/numeric_conversion.h"
#include "gfx/display/display.h"
#include "lib/core/option_fields.h"

namespace tembrovia {
namespace {

// createOnly keys are read only when CreateDisplay reads the table; SetDisplayAttributes skips
// them, so those flags keep the values they were created with.
struct FlagKey {
  const char* key;
  uint32_t flag;
  bool createOnly;
};

// Each entry maps a lower-case table key to one gfx display flag bit; ReadDisplayAttributes puts
// that bit in setFlags or clearFlags according to the truth given.
constexpr FlagKey kFlagKeys[] = {
    {"borderless", gfx::kFlagBorderless, false},
    {"sizeable", gfx::kFlagSizeable, false},
    {"fixed", gfx::kFlagFixed, false},
    {"nohide", gfx::kFlagNoHide, false},
    {"nomodeswitch", gfx::kFlagNoModeSwitch, false},
    {"smoothscale", gfx::kFlagSmoothScale, false},
    {"active", gfx::kFlagActive, false},
    {"hidepointer", gfx::kFlagHidePointer, false},
    {"usequartz", gfx::kFlagUseQuartz, false},
    {"noclose", gfx::kFlagNoClose, false},
    {"keepproportions", gfx::kFlagKeepProportions, false},
    {"fitscale", gfx::kFlagFitScale, false},
    {"keepscreenon", gfx::kFlagKeepScreenOn, false},
    {"hidden", gfx::kFlagHidden, true},
    {"layers", gfx::kFlagLayers, true},
};

// A boolean key: absent or Nil is not set; numbers are true when not 0.
bool OptFieldBoolean(VMState* state, int table, const char* name, bool* value) {
  GetField(state, table, name);
  bool present = !IsNil(state, -1);
  // A number counts by its value, so {Active = 0} clears the flag instead of setting it.
  if (present) *value = Type(state, -1) == TagNumber ? ToNumber(state, -1) != 0 : ToBoolean(state, -1);
  Pop(state, 1);
  return present;
}

// A number field that must be finite; truncated to 32 bits.
bool OptFieldInt(VMState* state, int table, const char* name, int32_t* value) {
  double number = 0;
  if (!OptFieldNumber(state, table, name, &number)) return false;
  *value = TruncToInt32(number);
  return true;
}

// A fraction key of radial and conical gradients: 0..1.
ErrorCode OptFraction(VMState* state, int table, const char* name, double* value) {
  // Starting from the current value means a missing key leaves *value as it was; the negated range
  // test also refuses NaN, which fails both comparisons.
  double v = *value;
  if (!OptFieldNumber(state, table, name, &v)) return ERR_NONE;
  if (!(v >= 0.0 && v <= 1.0)) return ERR_WRONGUSAGE;
  *value = v;
  return ERR_NONE;
}

// The stops table: colour, position, colour, position ... from key 0.
ErrorCode ReadStops(VMState* state, int table, gfx::Gradient& g) {
  // An absent key keeps the gradient's existing stops. The table stays pushed while ReadStopsOnTop
  // reads it at -1, and it is popped whatever that returns.
  GetField(state, table, "gradientcolors");
  if (IsNil(state, -1)) {
    Pop(state, 1);
    return ERR_NONE;
  }
  if (!IsTable(state, -1)) {
    Pop(state, 1);
    return ERR_TABEXPECTED;
  }
  const ErrorCode error = ReadStopsOnTop(state, g);
  Pop(state, 1);
  return error;
}

// A table of region tables {type = #BOX, x, y, width, height}.
ErrorCode ReadRegions(VMState* state, int table, const char* name,
                      std::optional<std::vector<PixelRect>>& out) {
  GetField(state, table, name);
  if (IsNil(state, -1)) {
    Pop(state, 1);
    return ERR_NONE;
  }
  if (!IsTable(state, -1)) {
    Pop(state, 1);
    return ERR_TABEXPECTED;
  }
  // The list's absolute index, since each entry pushed moves -1.
  const int regions = GetTop(state);
  std::vector<PixelRect> rects;
  ErrorCode error = ERR_NONE;
  // Keys 0, 1, ... are read until the first Nil or the first error; for example, {[0] = r0, [1] =
  // r1} gives two regions.
  for (int i = 0; !error; ++i) {
    RawGetI(state, regions, i);
    if (IsNil(state, -1)) {
      Pop(state, 1);
      break;
    }
    if (!IsTable(state, -1)) {
      error = ERR_TABEXPECTED;
    } else if (rects.size() == gfx::kMaxDisplayRegions) {
      // The region lists hold 64 entries; more is refused rather than cut silently.
      error = ERR_WRONGUSAGE;
    } else {
      const int region = GetTop(state);
      int32_t type = gfx::kRegionBox, x = 0, y = 0, w = 0, h = 0;
      OptFieldInt(state, region, "type", &type);
      // The single & (not &&) makes all four keys get read even when an earlier one is missing;
      // all is true only when every one was present. A missing type stays kRegionBox.
      const bool all = OptFieldInt(state, region, "x", &x) & OptFieldInt(state, region, "y", &y) &
                       OptFieldInt(state, region, "width", &w) &
                       OptFieldInt(state, region, "height", &h);
      if (!all) {
        error = ERR_MISSINGPARAMTR;
      } else if (type != gfx::kRegionBox || x < 0 || y < 0 || w <= 0 || h <= 0) {
        error = ERR_WRONGUSAGE;
      } else {
        rects.push_back({x, y, w, h});
      }
    }
    // Pops the entry whether it was taken or refused.
    Pop(state, 1);
  }
  Pop(state, 1);
  // out stays unset on error, so a bad list changes nothing. An empty list (Nil at key 0) gives an
  // empty vector that replaces the regions.
  if (!error) out = std::move(rects);
  return error;
}

// "scalewidth" / "scaleheight": pixels, or a percentage stored as -n.
ErrorCode ReadScaleSide(VMState* state, int table, const char* name,
                        std::optional<int32_t>& out) {
  // The raw field is examined only to learn whether the text ends in '%', because OptFieldSize
  // returns a percentage and a negative pixel count alike as negative numbers.
  GetField(state, table, name);
  size_t length = 0;
  const char* text = Type(state, -1) == TagString ? ToLString(state, -1, &length) : nullptr;
  const bool plainNumber = !text || length == 0 || text[length - 1] != '%';
  Pop(state, 1);
  double value = 0;
  if (!OptFieldSize(state, table, name, true, &value)) return ERR_NONE;
  if (!std::isfinite(value)) return ERR_WRONGUSAGE;
  const int32_t side = TruncToInt32(value);
  // Both 0 pixels and "0%" are refused.
  if (side == 0) return ERR_WRONGUSAGE;
  // Only a percentage comes back negative; a scale size below one pixel is no size.
  if (plainNumber && side < 0) return ERR_BADDIMENSIONS;
  // Percentages come back as -n, so the lower bound admits up to 100 times the largest side:
  // "150%" gives -150 and passes, while "2000000%" gives -2000000 and fails.
  if (side > kMaxDisplaySide || side < -100 * kMaxDisplaySide) return ERR_DISPLAYSIZE;
  out = side;
  return ERR_NONE;
}

}  // namespace

// Each key is optional and changes only its own field of g, so SetDisplayAttributes can alter one
// part of the current gradient. Colours keep their low 24 bits: 0x12FF8000 becomes 0xFF8000.
ErrorCode ReadGradientKeys(VMState* state, int table, gfx::Gradient& g) {
  double number = 0;
  if (OptFieldNumber(state, table, "gradientstyle", &number)) {
    const int32_t style = TruncToInt32(number);
    if (style < gfx::kGradientLinear || style > gfx::kGradientConical) return ERR_WRONGUSAGE;
    g.style = style;
  }
  if (OptFieldNumber(state, table, "gradientstartcolor", &number)) {
    g.startColor = TruncToLow32(number) & 0xFFFFFF;
  }
  if (OptFieldNumber(state, table, "gradientendcolor", &number)) {
    g.endColor = TruncToLow32(number) & 0xFFFFFF;
  }
  if (OptFieldNumber(state, table, "gradientangle", &number)) {
    if (!std::isfinite(number)) return ERR_WRONGUSAGE;
    g.angle = number;
  }
  // The centre, balance and border keys are read only for radial and conical styles, judged after
  // a new style may have been set above; for a linear style they are ignored even when present.
  if (g.style == gfx::kGradientRadial || g.style == gfx::kGradientConical) {
    if (ErrorCode e = OptFraction(state, table, "gradientcenterx", &g.centerX)) return e;
    if (ErrorCode e = OptFraction(state, table, "gradientcentery", &g.centerY)) return e;
    if (ErrorCode e = OptFraction(state, table, "gradientbalance", &g.balance)) return e;
    if (ErrorCode e = OptFraction(state, table, "gradientborder", &g.border)) return e;
  }
  return ReadStops(state, table, g);
}

ErrorCode CheckDisplaySize(int32_t width, int32_t height) {
  if (width <= kMaxDisplaySide && height <= kMaxDisplaySide) return ERR_NONE;
  // Only the upper limit is checked here; for example, 20000 by 480 sets the error text
  // "20000x480".
  SetErrorText(std::to_string(width) + "x" + std::to_string(height));
  return ERR_DISPLAYSIZE;
}

ErrorCode ReadDisplayAttributes(VMState* state, int table, bool create,
                                const gfx::FillDescription& fill, DisplayAttributes& out) {
  for (const FlagKey& key : kFlagKeys) {
    if (key.createOnly && !create) continue;
    bool on = false;
    // The ternary chooses the mask: true goes to setFlags, false to clearFlags, and an absent key
    // goes to neither.
    if (OptFieldBoolean(state, table, key.key, &on)) (on ? out.setFlags : out.clearFlags) |= key.flag;
  }
  if (create) {
    OptFieldBoolean(state, table, "private1", &out.private1);
    OptFieldBoolean(state, table, "private2", &out.private2);
    OptFieldBoolean(state, table, "private3", &out.private3);
  }
  if (ErrorCode e = ReadRegions(state, table, "dragregion", out.dragRegions)) return e;
  if (ErrorCode e = ReadRegions(state, table, "sizeregion", out.sizeRegions)) return e;

  int32_t value = 0;
  if (OptFieldInt(state, table, "x", &value)) out.x = value;
  if (OptFieldInt(state, table, "y", &value)) out.y = value;
  if (ErrorCode e = ReadScaleSide(state, table, "scalewidth", out.scaleWidth)) return e;
  if (ErrorCode e = ReadScaleSide(state, table, "scaleheight", out.scaleHeight)) return e;
  if (OptFieldInt(state, table, "scalemode", &value)) {
    if (value < 0 || value > 2) return ERR_WRONGUSAGE;
    out.scaleMode = value;
  }
  if (OptFieldInt(state, table, "bgpic", &value)) out.bgpic = value;
  // NaN and sizes below one pixel are refused here. The upper limit is left to CheckDisplaySize,
  // which needs both sides.
  for (auto [name, side] : {std::pair{"width", &out.width}, std::pair{"height", &out.height}}) {
    double number = 0;
    if (!OptFieldNumber(state, table, name, &number)) continue;
    if (!(number >= 1.0)) return ERR_WRONGUSAGE;
    *side = TruncToInt32(number);  // checked against kMaxDisplaySide with the other side
  }

  // Fill keys change a copy of the caller's fill, so the settings they do not name are kept; the
  // copy replaces out.fill only when fillGiven is set.
  gfx::FillDescription newFill = fill;
  bool fillGiven = false;
  if (OptFieldInt(state, table, "fillstyle", &value)) {
    if (value < gfx::kFillColor || value > gfx::kFillTexture) return ERR_WRONGUSAGE;
    newFill.style = value;
    fillGiven = true;
  }
  double number = 0;
  if (OptFieldNumber(state, table, "color", &number)) {
    newFill.color = TruncToLow32(number) & 0xFFFFFF;
    fillGiven = true;
  }
  // When the resulting style is gradient, the gradient keys are read and fillGiven is set even if
  // the table names no fill key, so the gradient fill is always reported back.
  if (newFill.style == gfx::kFillGradient) {
    if (ErrorCode e = ReadGradientKeys(state, table, newFill.gradient)) return e;
    fillGiven = true;
  }
  if (newFill.style == gfx::kFillTexture) {
    if (OptFieldInt(state, table, "texturebrush", &value)) newFill.textureBrush = value;
    if (OptFieldInt(state, table, "texturex", &value)) newFill.textureX = value;
    if (OptFieldInt(state, table, "texturey", &value)) newFill.textureY = value;
  }
  if (fillGiven) out.fill = newFill;

  std::string title;
  if (OptFieldString(state, table, "title", &title)) {
    // Titles longer than gfx::kMaxTitleLength are refused; an empty string is accepted.
    if (title.size() > static_cast<size_t>(gfx::kMaxTitleLength)) return ERR_WRONGUSAGE;
    out.title = std::move(title);
  }
  return ERR_NONE;
}

// The stops table must be on top of the stack. Colour and position pairs are read at keys i and
// i+1, stepping by two until the colour key is Nil.
ErrorCode ReadStopsOnTop(VMState* state, gfx::Gradient& g) {
  std::vector<gfx::GradientStop> stops;
  ErrorCode error = ERR_NONE;
  for (int i = 0;; i += 2) {
    RawGetI(state, -1, i);
    if (IsNil(state, -1)) {
      Pop(state, 1);
      break;
    }
    // With the colour pushed, the table sits at -2; after this push the position is on top and the
    // colour is at -2.
    RawGetI(state, -2, i + 1);
    // A colour must be a number, and a present position must be a number; a colour with no
    // position after it is ERR_MISSINGPARAMTR.
    if (Type(state, -2) != TagNumber || (!IsNil(state, -1) && Type(state, -1) != TagNumber)) {
      error = ERR_NUMTABLEARG;
    } else if (IsNil(state, -1)) {
      error = ERR_MISSINGPARAMTR;
    } else {
      const double position = ToNumber(state, -1);
      if (!(position >= 0.0 && position <= 1.0)) error = ERR_WRONGUSAGE;
      stops.push_back({TruncToLow32(ToNumber(state, -2)) & 0xFFFFFF, position});
      // The count is checked after each push, so a 65th stop ends the loop with this error.
      if (stops.size() > gfx::kMaxGradientStops) error = ERR_INTERNAL;
    }
    Pop(state, 2);
    if (error) return error;
  }
  // A single stop is refused, but no stops is allowed and leaves g.stops empty. For example,
  // {0xFF0000, 0, 0x0000FF, 1} gives two stops.
  if (stops.size() == 1) return ERR_WRONGUSAGE;
  g.stops = std::move(stops);
  return ERR_NONE;
}

}  // namespace tembrovia
