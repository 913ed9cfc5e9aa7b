/*
 * Holds the tables of object type names, layer kinds and filters, and the geometry that places a
 * layer. EffectiveMatrix turns a transform into the 2 x 2 matrix that UpdateGeometry applies.
 * Left, Top and the rectangle methods place the body, border and shadow around the anchor. The
 * Drop methods clear cached pictures in a chain (transformed, filtered, then border and shadow),
 * and the last step takes a fresh revision number.
 */
#include "layers/layer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "common/latin1_case.h"

namespace tembrovia::layers {
namespace {

// Indexed by object type number; ObjectTypeName returns an empty view for types outside it.
constexpr std::string_view kTypeNames[] = {
    "",           "BGPIC",      "SAMPLE",     "BRUSH",        "ANIM",         "SNDMODULE",
    "KEYDOWN",    "NOOBJECT",   "TEXTOBJECT", "TEXTOUT",      "UNDO",         "PRINT",
    "BRUSHPART",  "BGPICPART",  "BOX",        "CIRCLE",       "ELLIPSE",      "LINE",
    "PLOT",       "MAINWINDOW", "ANIMDISK",   "DISPLAY",      "LAYER",        "HIDEBRUSH",
    "INSERTBRUSH", "HIDELAYER", "REMOVELAYER", "POLYGON",     "MASK",         "NEXTFRAME",
    "ALPHACHANNEL", "ARC",      "SPRITE",     "MUSIC",        "NEXTFRAME2",   "CLIPREGION",
    "POINTER",    "ASYNCDRAW",  "DOUBLEBUFFER", "MEMORY",     "EVENTHANDLER", "INTERVAL",
    "TIMEOUT",    "FONT",       "FILE",       "DIRECTORY",    "X",            "X",
    "X",          "VECTORPATH", "VIDEO",      "MOVELIST",     "ANIMSTREAM",   "TIMER",
    "CLIENT",     "SERVER",     "UDPOBJECT",
};

// Every type a layer can have. Object layers ask their LayerSource for pictures, content
// layers render their own; types of subsystems still to come are listed so that they need
// only supply their source or content. Redraw kinds are drawn anew (RenderScaled) where a
// display scales each layer; the others have their pictures transformed.
constexpr LayerKind kKinds[] = {
    {kLayerBrush, kKindObject},
    {kLayerBrushPart, kKindObject | kKindPart},
    {kLayerBgPicPart, kKindObject | kKindPart},
    {kLayerAnim, kKindObject | kKindFrames},
    {kLayerTextObject, kKindObject | kKindText | kKindRedraw},
    {kLayerTextOut, kKindContent | kKindText | kKindRedraw},
    {kLayerPrint, kKindContent | kKindText | kKindRedraw},
    {kLayerBox, kKindContent | kKindShape | kKindRedraw},
    {kLayerCircle, kKindContent | kKindShape | kKindRedraw},
    {kLayerEllipse, kKindContent | kKindShape | kKindRedraw},
    {kLayerLine, kKindContent | kKindShape | kKindRedraw},
    {kLayerPolygon, kKindContent | kKindShape | kKindRedraw},
    {kLayerArc, kKindContent | kKindShape | kKindRedraw},
    {kLayerVectorPath, kKindObject | kKindContent | kKindRedraw},
    {kLayerVideo, kKindObject},
    {kLayerSprite, kKindObject | kKindFrames},
};

// Indexed by slot, so the order must stay in step with the kFilter slot constants that
// ApplyFilters and GeometryFilter use.
constexpr FilterInfo kFilters[kFilterCount] = {
    {"blur", "R", {5}},
    {"charcoal", "R", {2}},
    {"contrast", "II", {1, 1}},
    {"edge", "R", {5}},
    {"emboss", "R", {5}},
    {"gamma", "RRR", {1, 1, 1}},
    {"grayscale", "", {}},
    {"invert", "", {}},
    {"modulate", "RRR", {100, 100, 100}},
    {"monochrome", "I", {1}},
    {"oilpaint", "R", {2}},
    {"pixelate", "I", {10}},
    {"sepiatone", "L", {204}},
    {"sharpen", "R", {5}},
    {"solarize", "L", {128}},
    {"swirl", "I", {180}},
    {"tint", "IL", {0xFFFFFF, 128}},
    {"waterripple", "IIIRR", {32, 1, 0, 0.5, 0.5}},
    {"xflip", "", {}},
    {"yflip", "", {}},
};

int32_t Trunc(double v) {
  // NaN and values beyond about 2e9 in size become 0 rather than overflow the cast; others
  // truncate toward zero.
  if (!(v > -2e9 && v < 2e9)) return 0;
  return static_cast<int32_t>(v);
}

}  // namespace

std::string_view ObjectTypeName(int32_t type) {
  if (type < 0 || static_cast<size_t>(type) >= std::size(kTypeNames)) return "";
  return kTypeNames[type];
}

const LayerKind* FindLayerKind(int32_t type) {
  for (const LayerKind& kind : kKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

const FilterInfo& FilterAt(int32_t slot) { return kFilters[std::clamp(slot, 0, kFilterCount - 1)]; }

int32_t FindFilter(std::string_view name) {
  // Names match regardless of Latin-1 case; -1 when none does.
  const std::string lower = Latin1Lower(name);
  for (int32_t i = 0; i < kFilterCount; ++i) {
    if (lower == kFilters[i].name) return i;
  }
  return -1;
}

FilterSlot DefaultFilterSlot(int32_t slot) {
  FilterSlot s;
  const FilterInfo& info = FilterAt(slot);
  // Each default fills both the real and the integer argument, the latter truncated. Waterripple's
  // 32, 1, 0, 0.5, 0.5 gives ints 32, 1, 0, 0, 0, and ApplyFilters reads ints[0..2] and
  // reals[3..4]. Arguments a filter lists no default for are 0.
  for (int32_t i = 0; i < kFilterMaxArgs; ++i) {
    s.reals[i] = info.defaults[i];
    s.ints[i] = static_cast<int32_t>(info.defaults[i]);
  }
  return s;
}

std::array<FilterSlot, kFilterCount> LayerStyle::DefaultFilters() {
  std::array<FilterSlot, kFilterCount> slots;
  for (int32_t i = 0; i < kFilterCount; ++i) slots[i] = DefaultFilterSlot(i);
  return slots;
}

bool LayerStyle::AnyFilter() const {
  // A tint counts as a filter, so a tint alone makes ChosenImage build the filtered picture.
  return tint > 0 ||
         std::any_of(filters.begin(), filters.end(), [](const FilterSlot& s) { return s.enabled; });
}

bool LayerStyle::GeometryFilter() const {
  return filters[kFilterPixelate].enabled || filters[kFilterSwirl].enabled ||
         filters[kFilterWaterRipple].enabled || filters[kFilterXFlip].enabled ||
         filters[kFilterYFlip].enabled;
}

bool IsIdentity(const gfx::Matrix2& m) { return m.m0 == 1 && m.m1 == 0 && m.m2 == 0 && m.m3 == 1; }

bool IsUsableMatrix(const gfx::Matrix2& m) {
  if (!std::isfinite(m.m0) || !std::isfinite(m.m1) || !std::isfinite(m.m2) || !std::isfinite(m.m3))
    return false;
  // A zero or non-finite determinant means the matrix cannot be inverted, so it is refused along
  // with any non-finite entry.
  const double det = m.m0 * m.m3 - m.m1 * m.m2;
  return std::isfinite(det) && det != 0;
}

gfx::Matrix2 EffectiveMatrix(const LayerTransform& t, int32_t width, int32_t height) {
  // An explicit matrix wins; otherwise target sizes override the scale factors, so t.width 200 for
  // a 100-wide layer gives sx 2.
  if (t.matrixSet) return t.matrix;
  double sx = t.scaleX, sy = t.scaleY;
  if (t.width > 0 && width > 0) sx = static_cast<double>(t.width) / width;
  if (t.height > 0 && height > 0) sy = static_cast<double>(t.height) / height;
  // fmod keeps the sign, so -90 stays -90; a NaN rotation yields a NaN matrix that IsUsableMatrix
  // refuses.
  const double h = std::fmod(t.rotate, 360.0);
  if (h == 0) return {sx, 0, 0, sy};
  // The angle becomes 360 - h degrees in radians, so rotate 90 gives theta 270 degrees and the
  // matrix {0, -sx, sy, 0}.
  const double theta = (360 - h) * 0.017453292519943295;
  return {sx * std::cos(theta), sx * std::sin(theta), -sy * std::sin(theta), sy * std::cos(theta)};
}

// The anchor is a fraction of the drawn size: width 101 with anchorX 0.5 puts Left 50 pixels left
// of x.
int32_t Layer::Left() const { return x - Trunc(drawnWidth * anchorX); }
int32_t Layer::Top() const { return y - Trunc(drawnHeight * anchorY); }

Rect Layer::BorderRect() const {
  const int32_t b = style.border.size;
  return {Left() - b, Top() - b, drawnWidth + 2 * b, drawnHeight + 2 * b};
}

Rect Layer::ShadowRect() const {
  Rect r = style.border.on ? BorderRect() : BodyRect();
  // The shadow grows by the truncated radius on every side, then moves by its size times the view
  // scale.
  const int32_t g = Trunc(style.shadow.radius);
  r = {r.x - g, r.y - g, r.width + 2 * g, r.height + 2 * g};
  const int32_t dx = Trunc(style.shadow.size * viewScaleX), dy = Trunc(style.shadow.size * viewScaleY);
  // Direction 0 is up and each step turns 45 degrees clockwise, so 2 is right and 7 is up-left;
  // other values leave the shadow unmoved.
  switch (style.shadow.dir) {
    case 0: r.y -= dy; break;
    case 1: r.y -= dy; r.x += dx; break;
    case 2: r.x += dx; break;
    case 3: r.x += dx; r.y += dy; break;
    case 4: r.y += dy; break;
    case 5: r.y += dy; r.x -= dx; break;
    case 6: r.x -= dx; break;
    case 7: r.y -= dy; r.x -= dx; break;
    default: break;
  }
  return r;
}

Rect Layer::Region() const {
  Rect r = BodyRect();
  if (style.border.on) r = UnionRect(r, BorderRect());
  if (style.shadow.on) r = UnionRect(r, ShadowRect());
  return r;
}

Rect Layer::ShownRect() const {
  return bounds.Empty() ? BodyRect() : Intersect(BodyRect(), bounds);
}

void Layer::DropTransformed() {
  transformedImage = {};
  DropFiltered();
}

void Layer::DropFiltered() {
  filteredImage = {};
  DropDecorations();
}

uint32_t NextLayerRevision() {
  // Numbers start at 1 and are shared by all layers and threads.
  static std::atomic<uint32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void Layer::DropDecorations() {
  revision = NextLayerRevision();
  borderImage = {};
  shadowImage = {};
}

Rect UnionRect(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  // Corners are summed in 64 bits so that far-apart rectangles do not overflow, and each size is
  // capped at INT32_MAX.
  const int64_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int64_t x1 = std::max(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t y1 = std::max(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  return {static_cast<int>(x0), static_cast<int>(y0),
          static_cast<int>(std::min<int64_t>(x1 - x0, INT32_MAX)),
          static_cast<int>(std::min<int64_t>(y1 - y0, INT32_MAX))};
}

}  // namespace tembrovia::layers
