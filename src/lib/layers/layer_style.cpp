// Style tables of layers: SetLayerStyle reads them (and the style block of new layers' draw
// tags), GetLayerStyle writes them, so that a table read back sets exactly what it reports.
#include "lib/layers/layer_style.h"

#include <cmath>
#include <string>

#include "common/error_state.h"
#include "common/numeric_conversion.h"
#include "gfx/display/position.h"
#include "layers/compose.h"
#include "lib/bgpic/bgpic_data.h"
#include "lib/brush/brush_data.h"
#include "lib/core/arguments.h"
#include "lib/core/draw_tags.h"
#include "lib/core/object_id.h"
#include "lib/core/option_fields.h"
#include "lib/graphics/graphics_data.h"
#include "lib/layers/shape_layers.h"

namespace tembrovia {
namespace {

using layers::Layer;

// When "x" or "y" equals this value, the key is skipped and the layer keeps its current
// coordinate.
constexpr int32_t kUseLayerPosition = 100000;

// 0..255 levels are clamped.
bool OptFieldLevel(VMState* state, int table, const char* name, int32_t* value) {
  // Returns false and leaves *value untouched when the key is absent; otherwise 300 becomes 255,
  // -4 becomes 0, and fractions are truncated by the cast.
  double n = 0;
  if (!OptFieldNumber(state, table, name, &n)) return false;
  *value = static_cast<int32_t>(std::clamp(n, 0.0, 255.0));
  return true;
}

// The four numbers of "transform"; false when the key is absent.
ErrorCode ReadMatrix(VMState* state, int table, gfx::Matrix2* m, bool* given) {
  // Leaves the "transform" value on top of the stack, and every exit pops it.
  GetField(state, table, "transform");
  *given = IsTable(state, -1);
  if (!*given) {
    const bool other = !IsNil(state, -1);
    Pop(state, 1);
    // A nil or missing key is not an error; any other value that is not a table gives
    // ERR_TABEXPECTED2.
    return other ? ERR_TABEXPECTED2 : ERR_NONE;
  }
  // Identity defaults, replaced by indexes 0 to 3; a missing index fails the number test rather
  // than keeping its default.
  double v[4] = {1, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    RawGetI(state, -1, i);
    if (Type(state, -1) != TagNumber) {
      // Pops both the bad element and the matrix table.
      Pop(state, 2);
      return ERR_NUMTABLEARG;
    }
    v[i] = ToNumber(state, -1);
    Pop(state, 1);
  }
  Pop(state, 1);
  *m = {v[0], v[1], v[2], v[3]};
  return ERR_NONE;
}

ErrorCode FindShownObject(VMState* state, int32_t type, ObjectId id, ObjectRecord** record,
                          const gfx::Bitmap** picture) {
  // BGPic part layers look the id up in the BGPic list; every other type is looked up as a brush,
  // with read access.
  if (type == layers::kLayerBgPicPart) {
    BgPicObject* object = nullptr;
    if (ErrorCode e = BgPicData(state).list.Find(id, Access::kRead, &object)) return e;
    *record = object;
    *picture = &object->Picture();
    return ERR_NONE;
  }
  BrushObject* brush = nullptr;
  if (ErrorCode e = FindBrush(state, id, Access::kRead, &brush)) return e;
  *record = brush;
  *picture = &brush->bitmap;
  return ERR_NONE;
}

// The content keys of object layers: "type", "id" and the part keys.
ErrorCode ReadObjectKeys(VMState* state, int table, Layer& layer, bool allowType,
                         StyleResult& result) {
  // The type starts as the layer's own. Only when allowType is set can "type" change it, and only
  // to one of the three object kinds.
  int32_t type = layer.type;
  if (allowType) {
    int32_t given = 0;
    // A "type" equal to the current one changes nothing and is not checked.
    if (OptFieldInteger(state, table, "type", &given) && given != layer.type) {
      if (given != layers::kLayerBrush && given != layers::kLayerBrushPart &&
          given != layers::kLayerBgPicPart)
        return ERR_WRONGUSAGE;
      type = given;
    }
  }
  const bool objectType = type == layers::kLayerBrush || type == layers::kLayerBrushPart ||
                          type == layers::kLayerBgPicPart;
  // Layers that are not object layers ignore the id and part keys.
  if (!objectType) return ERR_NONE;
  // Part keys default to the current part, so a table giving only "partx" keeps the other three.
  int32_t px = layer.partX, py = layer.partY, pw = layer.width, ph = layer.height;
  bool part = false;
  // `|=` rather than `||`, so every key is read even after an earlier one was found.
  part |= OptFieldInteger(state, table, "partx", &px);
  part |= OptFieldInteger(state, table, "party", &py);
  part |= OptFieldInteger(state, table, "partwidth", &pw);
  part |= OptFieldInteger(state, table, "partheight", &ph);
  GetField(state, table, "id");
  const bool idGiven = !IsNil(state, -1);
  ObjectId id{};
  if (idGiven) id = ReadObjectId(state, GetTop(state));
  Pop(state, 1);
  // Switching the type needs an id, since the new kind must know which object to show.
  if (type != layer.type && !idGiven) return ERR_MISSINGPARAMTR;
  if (!idGiven && !part) return ERR_NONE;
  // Part keys on a whole-brush layer turn it into a brush-part layer.
  if (part && type == layers::kLayerBrush) type = layers::kLayerBrushPart;
  ObjectRecord* record = nullptr;
  const gfx::Bitmap* picture = nullptr;
  if (idGiven) {
    if (ErrorCode e = FindShownObject(state, type, id, &record, &picture)) return e;
  } else {
    // Without an id, the current source's picture at frame 0 bounds the part.
    picture = layer.source ? layer.source->Picture(0) : nullptr;
    if (!picture) return ERR_WRONGUSAGE;
  }
  // #BRUSH can only be reached here with an id and no part keys, because part keys would have
  // switched it. Either way, a newly chosen object without part keys is shown whole.
  if (type == layers::kLayerBrush) {
    px = py = 0;
    pw = picture->Width();
    ph = picture->Height();
  } else if (idGiven && !part) {
    px = py = 0;
    pw = picture->Width();
    ph = picture->Height();
  }
  // Order of checks: size, sign, then whether the start lies inside the picture; the size is then
  // cut to what fits. Example: in a 100x80 picture, partx 90 with partwidth 50 gives a width of
  // 10.
  if (pw < 1 || ph < 1) return ERR_BADDIMENSIONS;
  if (px < 0 || py < 0) return ERR_NEGCOORDS;
  if (px >= picture->Width() || py >= picture->Height()) return ERR_COORDSRANGE;
  pw = std::min(pw, picture->Width() - px);
  ph = std::min(ph, picture->Height() - py);
  // Only a newly found object replaces the source and the undo ids; a part change alone keeps
  // them.
  if (record) {
    layer.source = MakeObjectSource(state, record);
    layer.undoNumber = record->number;
    layer.undoHandle = record->handle;
  }
  layer.type = type;
  layer.partX = px;
  layer.partY = py;
  layer.width = pw;
  layer.height = ph;
  layer.contentImage = {};
  // Set even when only the part changed, so the caller treats the picture as new.
  result.contentChanged = true;
  return ERR_NONE;
}

ErrorCode ReadTransformKeys(VMState* state, int table, Layer& layer, bool* changed) {
  // Works on a copy and commits only a real difference, so a key that fails leaves the layer's
  // transform untouched.
  layers::LayerTransform t = layer.transform;
  gfx::Matrix2 m;
  bool matrixGiven = false;
  if (ErrorCode e = ReadMatrix(state, table, &m, &matrixGiven)) return e;
  // What GetLayerStyle reports (the user matrix, else the identity) changes nothing.
  const gfx::Matrix2 reported = t.matrixSet ? t.matrix : gfx::Matrix2{};
  // A matrix equal to the reported one falls through to the scale, size and rotate keys, so a
  // GetLayerStyle table can be fed back unchanged.
  if (matrixGiven && !(m.m0 == reported.m0 && m.m1 == reported.m1 && m.m2 == reported.m2 &&
                       m.m3 == reported.m3)) {
    // A new matrix resets scale, rotation and pixel sizes to their neutral values; a zero on its
    // diagonal is refused.
    if (m.m0 == 0 || m.m3 == 0 || !layers::IsUsableMatrix(m)) return ERR_WRONGUSAGE;
    t.matrix = m;
    t.matrixSet = true;
    t.rotate = 0;
    t.scaleX = t.scaleY = 1;
    t.width = t.height = 0;
  } else {
    // Runs when no matrix is given or the given one equals the reported one.
    double n = 0;
    // Each key is compared with the current value first, and only a real change clears matrixSet;
    // an unchanged reported scale keeps a set matrix.
    if (OptFieldNumber(state, table, "scalex", &n) && n != t.scaleX) {
      // A zero scale is a size error, while infinity or NaN (NaN always differs from t.scaleX) is
      // a usage error; negative scales pass.
      if (n == 0) return ERR_BADDIMENSIONS;
      if (!std::isfinite(n)) return ERR_WRONGUSAGE;
      t.scaleX = n;
      // A scale clears the pixel size on the same axis, so the two never both apply.
      t.width = 0;
      t.matrixSet = false;
    }
    if (OptFieldNumber(state, table, "scaley", &n) && n != t.scaleY) {
      if (n == 0) return ERR_BADDIMENSIONS;
      if (!std::isfinite(n)) return ERR_WRONGUSAGE;
      t.scaleY = n;
      t.height = 0;
      t.matrixSet = false;
    }
    // "width"/"height": pixels, or a factor given as a percentage ("50%"); the drawn size
    // that GetLayerStyle reports changes nothing.
    for (const bool horizontal : {true, false}) {
      const char* key = horizontal ? "width" : "height";
      if (!OptFieldSize(state, table, key, true, &n)) continue;
      const int32_t drawn = horizontal ? layer.drawnWidth : layer.drawnHeight;
      if (n == drawn) continue;
      // A negative n is read as a percentage: -50 gives a factor of 0.5, which is stored as the
      // scale while the pixel size is cleared.
      if (n < 0) {
        const double factor = -n / 100;
        if (factor == 0) return ERR_BADDIMENSIONS;
        (horizontal ? t.scaleX : t.scaleY) = factor;
        (horizontal ? t.width : t.height) = 0;
      } else {
        // Pixel sizes run from 1 to kMaxTransformSide; 99.7 is stored as 99, and the scale on that
        // axis resets to 1.
        if (n < 1 || n > gfx::kMaxTransformSide) return ERR_BADDIMENSIONS;
        (horizontal ? t.width : t.height) = static_cast<int32_t>(n);
        (horizontal ? t.scaleX : t.scaleY) = 1;
      }
      t.matrixSet = false;
    }
    if (OptFieldNumber(state, table, "rotate", &n)) {
      if (!std::isfinite(n)) return ERR_WRONGUSAGE;
      // Normalized to [0, 360): -90 becomes 270 and 720 becomes 0, so equal angles compare equal.
      n = std::fmod(n, 360.0);
      if (n < 0) n += 360;
      if (n != t.rotate) {
        t.rotate = n;
        t.matrixSet = false;
      }
    }
  }
  bool smooth = t.smooth;
  // "smoothscale" is read whether or not a matrix was given.
  if (OptFieldFlag(state, table, "smoothscale", &smooth)) t.smooth = smooth;
  // The combined transform is checked against the layer's width and height before anything is
  // stored.
  if (!layers::IsUsableMatrix(layers::EffectiveMatrix(t, layer.width, layer.height)))
    return ERR_WRONGUSAGE;
  // The transformed cache is dropped, and *changed set, only on a real change.
  if (!(t == layer.transform)) {
    layer.transform = t;
    layer.DropTransformed();
    *changed = true;
  }
  return ERR_NONE;
}

ErrorCode ReadShadowKeys(VMState* state, int table, layers::ShadowStyle& s) {
  // Writes straight into s; ReadLayerStyle passes its working copy, so a failing key leaves the
  // layer's style unchanged.
  OptFieldFlag(state, table, "shadow", &s.on);
  OptFieldColor(state, table, "shadowcolor", &s.color);
  int32_t n = 0;
  if (OptFieldInteger(state, table, "shadowdir", &n)) {
    // The direction must be 0 to 7.
    if (n < 0 || n > 7) return ERR_WRONGUSAGE;
    s.dir = n;
  }
  if (OptFieldInteger(state, table, "shadowsize", &n)) {
    if (n < 0) return ERR_WRONGUSAGE;
    s.size = n;
  }
  double r = 0;
  if (OptFieldNumber(state, table, "shadowradius", &r)) {
    // `!(r >= 1)` also rejects NaN; the radius must be at least 1 and the sigma above 0.
    if (!(r >= 1) || !std::isfinite(r)) return ERR_WRONGUSAGE;
    s.radius = r;
  }
  if (OptFieldNumber(state, table, "shadowsigma", &r)) {
    if (!(r > 0) || !std::isfinite(r)) return ERR_WRONGUSAGE;
    s.sigma = r;
  }
  return ERR_NONE;
}

ErrorCode ReadBorderKeys(VMState* state, int table, layers::BorderStyle& b) {
  OptFieldFlag(state, table, "border", &b.on);
  for (const char* key : {"bordercolor", "edgecolor"}) OptFieldColor(state, table, key, &b.color);
  int32_t n = 0;
  // Alias keys are read in order, so the last one present wins: bordersize 2 together with
  // outlinethickness 5 gives 5. A value of 0 or less in any of them fails.
  for (const char* key : {"bordersize", "edgesize", "outlinethickness"}) {
    if (OptFieldInteger(state, table, key, &n)) {
      if (n <= 0) return ERR_WRONGUSAGE;
      b.size = n;
    }
  }
  return ERR_NONE;
}

// Both helpers expect the target table on top of the stack; the pushed value sits above it when it
// is stored.
void SetNumber(VMState* state, const char* key, double value) {
  PushNumber(state, value);
  SetField(state, -2, key);
}

void SetString(VMState* state, const char* key, std::string_view value) {
  PushStringView(state, value);
  SetField(state, -2, key);
}

}  // namespace

ErrorCode ReadFilterTable(VMState* state, int table, layers::LayerStyle& style) {
  if (!IsTable(state, table)) {
    SetErrorText("filters");
    return ERR_TABEXPECTED2;
  }
  // Reads entries from index 0 until the first nil. Each entry updates only the slot its name
  // finds, and other slots keep what they had.
  for (int i = 0;; ++i) {
    RawGetI(state, table, i);
    if (IsNil(state, -1)) {
      Pop(state, 1);
      return ERR_NONE;
    }
    // An absolute index, which stays valid while more values are pushed.
    const int sub = GetTop(state);
    if (!IsTable(state, sub)) {
      Pop(state, 1);
      SetErrorText("filters");
      return ERR_TABEXPECTED2;
    }
    GetField(state, sub, "name");
    if (IsNil(state, -1)) {
      Pop(state, 2);
      // The error number is the 0-based index of the entry.
      SetErrorNumber(i);
      return ERR_NOFILTERNAME;
    }
    if (Type(state, -1) != TagString) {
      Pop(state, 2);
      SetErrorText("name");
      return ERR_STRTABLEARG;
    }
    size_t length = 0;
    const char* text = ToLString(state, -1, &length);
    // Copied before the pop, so the name outlives its stack value.
    const std::string name(text, length);
    Pop(state, 1);
    const int32_t slot = layers::FindFilter(name);
    if (slot < 0) {
      Pop(state, 1);
      SetErrorText(name);
      return ERR_UNKNOWNFILTER;
    }
    layers::FilterSlot s = style.filters[slot];
    // A disabled slot starts from the filter's defaults, while an enabled one keeps its current
    // arguments.
    if (!s.enabled) s = layers::DefaultFilterSlot(slot);
    s.enabled = true;
    double n = 0;
    // Any nonzero "disable" turns the slot off, but its priority and arguments are still stored.
    if (OptFieldNumber(state, sub, "disable", &n) && n != 0) s.enabled = false;
    // The cast keeps the low 8 bits, so 300 becomes 44.
    if (OptFieldNumber(state, sub, "priority", &n)) s.priority = static_cast<uint8_t>(TruncToLow32(n));
    GetField(state, sub, "args");
    if (IsTable(state, -1)) {
      // One kind per argument position: entries past its length are ignored, and a nil ends the
      // arguments early, leaving the rest as they were.
      const std::string_view kinds = layers::FilterAt(slot).args;
      for (size_t a = 0; a < kinds.size(); ++a) {
        RawGetI(state, -1, static_cast<int>(a));
        if (IsNil(state, -1)) {
          Pop(state, 1);
          break;
        }
        if (Type(state, -1) != TagNumber) {
          // Pops the value, the "args" table and the entry table.
          Pop(state, 3);
          SetErrorText("args");
          return ERR_NUMTABLEARG;
        }
        const double v = ToNumber(state, -1);
        Pop(state, 1);
        switch (static_cast<layers::FilterArg>(kinds[a])) {
          case layers::FilterArg::kLevel:
            s.ints[a] = static_cast<int32_t>(std::clamp(v, 0.0, 255.0));
            break;
          case layers::FilterArg::kInteger:
            s.ints[a] = static_cast<int32_t>(TruncToLow32(v));
            break;
          case layers::FilterArg::kReal:
            s.reals[a] = v;
            break;
        }
      }
    }
    // Pops the "args" value, whatever it was, and the entry table.
    Pop(state, 2);
    style.filters[slot] = s;
  }
}

ErrorCode ReadLayerStyle(VMState* state, int table, const LayerContext& ctx, Layer& layer,
                         bool allowType, StyleResult& result) {
  // Order matters. Object keys may change the type and size, then content, then the transform,
  // then geometry, so anchor and position use the new drawn size.
  if (ErrorCode e = ReadObjectKeys(state, table, layer, allowType, result)) return e;
  if (auto* shape = dynamic_cast<ShapeContent*>(layer.content.get())) {
    bool changed = false;
    if (ErrorCode e = ReadShapeKeys(state, table, layer, *shape, &changed)) return e;
    if (changed) {
      // A shape is rendered again at once when its keys changed.
      if (ErrorCode e = RenderShapeLayer(layer)) return e;
      result.contentChanged = true;
    }
  }
  if (auto* text = dynamic_cast<TextContent*>(layer.content.get())) {
    bool changed = false;
    if (ErrorCode e = ReadTextKeys(state, table, layer, *text, ctx.bgpic->Width(), &changed)) return e;
    result.contentChanged |= changed;
  }
  bool transformChanged = false;
  if (ErrorCode e = ReadTransformKeys(state, table, layer, &transformChanged)) return e;
  // A content change also invalidates the transformed cache, even when the transform itself is
  // unchanged.
  if (result.contentChanged) layer.DropTransformed();
  // The anchor: the box stays where it is on screen.
  const int32_t left = layer.Left(), top = layer.Top();
  // Left and top were taken above, before UpdateGeometry, from the previous drawn size.
  double ax = layer.anchorX, ay = layer.anchorY;
  OptFieldNumber(state, table, "anchorx", &ax);
  OptFieldNumber(state, table, "anchory", &ay);
  // NaN and values outside 0..1 are rejected.
  if (!(ax >= 0 && ax <= 1) || !(ay >= 0 && ay <= 1)) return ERR_WRONGUSAGE;
  if (ErrorCode e = layers::UpdateGeometry(layer)) return e;
  if (ax != layer.anchorX || ay != layer.anchorY) {
    layer.anchorX = ax;
    layer.anchorY = ay;
    // The point moves so that the box stays put. Example: left 100, drawn width 40 and a new
    // anchorx of 0.5 give x = 120.
    layer.x = left + static_cast<int32_t>(layer.drawnWidth * ax);
    layer.y = top + static_cast<int32_t>(layer.drawnHeight * ay);
  }
  // Position.
  int32_t n = 0;
  // Translation is applied before "x" and "y", so an absolute position given in the same table
  // overrides it.
  if (OptFieldInteger(state, table, "translatex", &n)) layer.x += n;
  if (OptFieldInteger(state, table, "translatey", &n)) layer.y += n;
  const int32_t oldX = layer.x, oldY = layer.y;
  if (OptFieldInteger(state, table, "x", &n) && n != kUseLayerPosition) {
    // Resolved against the drawn size and the BGPic's width.
    layer.x = gfx::ResolvePosition(n, layer.drawnWidth, ctx.bgpic->Width(), 0, gfx::Axis::kHorizontal);
    // A position constant places the box, so the anchor offset is added, as in ShowObject.
    if (gfx::IsPositionConstant(n)) layer.x += static_cast<int32_t>(layer.drawnWidth * layer.anchorX);
  }
  if (OptFieldInteger(state, table, "y", &n) && n != kUseLayerPosition) {
    layer.y = gfx::ResolvePosition(n, layer.drawnHeight, ctx.bgpic->Height(), 0, gfx::Axis::kVertical);
    if (gfx::IsPositionConstant(n)) layer.y += static_cast<int32_t>(layer.drawnHeight * layer.anchorY);
  }
  if (auto* shape = dynamic_cast<ShapeContent*>(layer.content.get());
      shape && layer.type == layers::kLayerLine) {
    // A line moves both its ends.
    shape->request.x += layer.x - oldX;
    shape->request.y += layer.y - oldY;
    shape->request.lineEnd.x += layer.x - oldX;
    shape->request.lineEnd.y += layer.y - oldY;
  }
  // Style.
  layers::LayerStyle style = layer.style;
  OptFieldLevel(state, table, "transparency", &style.transparency);
  OptFieldLevel(state, table, "tint", &style.tint);
  // Only the low 24 bits of the color are kept.
  if (uint32_t c = 0; OptFieldColor(state, table, "tintcolor", &c)) style.tintColor = c & 0xFFFFFF;
  bool flag = false;
  // Cleared before "filters" is read, so one table can clear the filters and then set new ones.
  if (OptFieldFlag(state, table, "clearfilters", &flag) && flag) {
    style.filters = layers::LayerStyle::DefaultFilters();
  }
  GetField(state, table, "filters");
  if (!IsNil(state, -1)) {
    const ErrorCode e = ReadFilterTable(state, GetTop(state), style);
    Pop(state, 1);
    if (e) return e;
  } else {
    Pop(state, 1);
  }
  if (ErrorCode e = ReadShadowKeys(state, table, style.shadow)) return e;
  if (ErrorCode e = ReadBorderKeys(state, table, style.border)) return e;
  // Shadow or border changes mark the decorations for redrawing.
  if (!(style.shadow == layer.style.shadow) || !(style.border == layer.style.border)) {
    result.decorationsChanged = true;
  }
  // Tint counts together with the filters for the filtered cache.
  const bool filtersChanged = style.filters != layer.style.filters || style.tint != layer.style.tint ||
                              style.tintColor != layer.style.tintColor;
  layer.style = style;
  if (filtersChanged) layer.DropFiltered();
  if (result.decorationsChanged) layer.DropDecorations();
  if (OptFieldFlag(state, table, "hidden", &flag)) layer.hidden = flag;
  if (OptFieldFlag(state, table, "nocliptransform", &flag)) layer.noClipTransform = flag;
  GetField(state, table, "clipregion");
  if (!IsNil(state, -1)) {
    // The number -1 removes the clip region; anything else is read as a clip region id.
    const bool none = Type(state, -1) == TagNumber && ToNumber(state, -1) == -1;
    const ObjectId id = none ? ObjectId{} : ReadObjectId(state, GetTop(state));
    Pop(state, 1);
    if (none) {
      layer.clipRegion = -1;
      layer.clipMask.reset();
    } else {
      ClipRegionObject* clip = nullptr;
      if (ErrorCode e = GraphicsData(state).clipRegions.Find(id, Access::kRead, &clip)) return e;
      // The region's number, rectangle and shape are stored on the layer.
      layer.clipRegion = clip->number;
      layer.clipRect = clip->region->rect;
      layer.clipMask = clip->region->shape;
    }
  } else {
    Pop(state, 1);
  }
  if (OptFieldInteger(state, table, "z", &n)) {
    // z is not applied here; it is only reported through result, for the caller to restack.
    if (n < 0) return ERR_WRONGUSAGE;
    result.zGiven = true;
    result.z = n;
  }
  return layers::UpdateGeometry(layer);
}

ErrorCode ReadNewLayerTags(VMState* state, int tags, const LayerContext& /*ctx*/, Layer& layer,
                           int32_t* position, bool withTransform) {
  *position = -1;
  // The run's defaults (SetDrawTagsDefault) with the table's keys over them.
  DrawTags parsed;
  // table is 0 unless tags is a positive stack index holding a table; the "filters" step below is
  // skipped for 0.
  const int table = tags > 0 && IsTable(state, tags) ? tags : 0;
  if (ErrorCode e = ReadDrawTags(state, table, kTagsTextEdge, parsed)) return e;
  const DrawTagStyle& s = parsed.style;
  layer.hidden = s.hidden;
  layer.style.transparency = s.transparency;
  layer.style.tint = s.tint;
  layer.style.tintColor = s.tintColor & 0xFFFFFF;
  // Shadow and border are set only when enabled; otherwise the layer keeps what it had.
  if (s.shadow) {
    layer.style.shadow = {true, s.shadowColor, s.shadowSize, s.shadowDir, s.shadowRadius,
                          s.shadowSigma, 0};
  }
  if (s.border) layer.style.border = {true, s.borderColor, s.borderSize, 0};
  layer.name = s.name;
  // Only a positive insert position is passed on; otherwise it stays -1.
  if (s.insertPos > 0) *position = s.insertPos;
  if (withTransform) {
    const DrawTagTransform& t = parsed.transform;
    layers::LayerTransform lt;
    if (t.matrixGiven) {
      lt.matrix = {t.matrix[0], t.matrix[1], t.matrix[2], t.matrix[3]};
      lt.matrixSet = true;
    } else {
      lt.scaleX = t.scaleX;
      lt.scaleY = t.scaleY;
      // Normalized to [0, 360) in the same way as ReadTransformKeys.
      lt.rotate = std::fmod(t.rotate, 360.0);
      if (lt.rotate < 0) lt.rotate += 360;
    }
    lt.smooth = t.smooth;
    // Checked before anything of the transform is stored.
    if (!layers::IsUsableMatrix(layers::EffectiveMatrix(lt, layer.width, layer.height)))
      return ERR_WRONGUSAGE;
    layer.transform = lt;
    layer.anchorX = t.anchorX;
    layer.anchorY = t.anchorY;
    layer.DropTransformed();
  }
  if (table) {
    GetField(state, table, "filters");
    if (!IsNil(state, -1)) {
      const ErrorCode e = ReadFilterTable(state, GetTop(state), layer.style);
      Pop(state, 1);
      if (e) return e;
    } else {
      Pop(state, 1);
    }
  }
  // The filtered cache is dropped in every case, whether or not filters were read.
  layer.DropFiltered();
  return ERR_NONE;
}

void PushLayerStyle(VMState* state, const LayerContext& ctx, int32_t position) {
  Layer& layer = *ctx.stack->At(position);
  NewTable(state);
  SetNumber(state, "type", layer.type);
  if (layer.source) {
    // A numbered source is reported by its number. An id-less one, such as MakeLayerBrush's
    // brushes, is reported by its handle as light userdata.
    if (layer.source->number != 0) {
      SetNumber(state, "id", layer.source->number);
    } else {
      PushLightUserdata(state, const_cast<void*>(layer.source->handle));
      SetField(state, -2, "id");
    }
  }
  // Part keys appear only for part layers, and partwidth and partheight are the layer's own size.
  if (layer.type == layers::kLayerBrushPart || layer.type == layers::kLayerBgPicPart) {
    SetNumber(state, "partx", layer.partX);
    SetNumber(state, "party", layer.partY);
    SetNumber(state, "partwidth", layer.width);
    SetNumber(state, "partheight", layer.height);
  }
  if (const auto* shape = dynamic_cast<const ShapeContent*>(layer.content.get())) {
    WriteShapeKeys(state, *shape);
  }
  if (const auto* text = dynamic_cast<const TextContent*>(layer.content.get())) {
    WriteTextKeys(state, *text);
  }
  SetNumber(state, "x", layer.x);
  SetNumber(state, "y", layer.y);
  // The drawn size is reported here, and ReadTransformKeys skips it when it comes back unchanged.
  SetNumber(state, "width", layer.drawnWidth);
  SetNumber(state, "height", layer.drawnHeight);
  SetNumber(state, "scalex", layer.transform.scaleX);
  SetNumber(state, "scaley", layer.transform.scaleY);
  SetNumber(state, "rotate", layer.transform.rotate);
  // The identity matrix is reported when no matrix is set, matching ReadTransformKeys' comparison.
  const gfx::Matrix2 m = layer.transform.matrixSet ? layer.transform.matrix : gfx::Matrix2{};
  NewTable(state);
  const double values[4] = {m.m0, m.m1, m.m2, m.m3};
  for (int i = 0; i < 4; ++i) {
    PushNumber(state, values[i]);
    RawSetI(state, -2, i);
  }
  SetField(state, -2, "transform");
  SetNumber(state, "smoothscale", layer.transform.smooth ? 1 : 0);
  SetNumber(state, "anchorx", layer.anchorX);
  SetNumber(state, "anchory", layer.anchorY);
  SetNumber(state, "transparency", layer.style.transparency);
  SetNumber(state, "tint", layer.style.tint);
  SetNumber(state, "tintcolor", layer.style.tintColor);
  // The filters as a table SetLayerStyle reads back: every enabled slot with its arguments.
  NewTable(state);
  int index = 0;
  for (int32_t slot = 0; slot < layers::kFilterCount; ++slot) {
    const layers::FilterSlot& s = layer.style.filters[slot];
    if (!s.enabled) continue;
    const layers::FilterInfo& info = layers::FilterAt(slot);
    NewTable(state);
    SetString(state, "name", info.name);
    SetNumber(state, "priority", s.priority);
    NewTable(state);
    const std::string_view kinds = info.args;
    for (size_t a = 0; a < kinds.size(); ++a) {
      const bool real = static_cast<layers::FilterArg>(kinds[a]) == layers::FilterArg::kReal;
      // Integer arguments are pushed widened to numbers.
      PushNumber(state, real ? s.reals[a] : s.ints[a]);
      RawSetI(state, -2, static_cast<int>(a));
    }
    SetField(state, -2, "args");
    // Entries are indexed from 0 in slot order, the way ReadFilterTable reads them.
    RawSetI(state, -2, index++);
  }
  SetField(state, -2, "filters");
  SetNumber(state, "hidden", layer.hidden ? 1 : 0);
  SetNumber(state, "clipregion", layer.clipRegion);
  SetNumber(state, "nocliptransform", layer.noClipTransform ? 1 : 0);
  SetNumber(state, "shadow", layer.style.shadow.on ? 1 : 0);
  // The shadow's details are written only while the shadow is on.
  if (layer.style.shadow.on) {
    SetNumber(state, "shadowcolor", layer.style.shadow.color);
    SetNumber(state, "shadowdir", layer.style.shadow.dir);
    SetNumber(state, "shadowsize", layer.style.shadow.size);
    SetNumber(state, "shadowradius", layer.style.shadow.radius);
    SetNumber(state, "shadowsigma", layer.style.shadow.sigma);
  }
  SetNumber(state, "border", layer.style.border.on ? 1 : 0);
  // Color and size appear under all three alias names, so reading back any one of them sets the
  // same value.
  SetNumber(state, "bordercolor", layer.style.border.color);
  SetNumber(state, "bordersize", layer.style.border.size);
  SetNumber(state, "edgecolor", layer.style.border.color);
  SetNumber(state, "edgesize", layer.style.border.size);
  SetNumber(state, "outlinethickness", layer.style.border.size);
  // z is the layer's current stack position.
  SetNumber(state, "z", position);
  SetString(state, "name", layer.name);
  // The group is always an empty string.
  SetString(state, "group", "");
}

}  // namespace tembrovia
