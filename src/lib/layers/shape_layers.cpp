/*
 * Renders layers that show a shape or text object, adds shape layers to the current BGPic's stack,
 * clears a stack and reads and writes shape keys of style tables. AddShapeLayer wraps a rendered
 * shape in a layer whose ShapeContent keeps the drawing request, so that RenderShapeLayer and
 * RenderScaled can later redraw it from that request instead of from pixels. ReadShapeKeys edits
 * that stored request in place and WriteShapeKeys writes it back out, using mostly the same keys.
 * Text layers are redrawn through RenderTextScaled, which refuses to draw when the text no longer
 * lays out to the size the layer shows.
 */
#include "lib/layers/shape_layers.h"

#include <algorithm>
#include <cmath>

#include "gfx/bitmap/blit.h"
#include "gfx/bitmap/planes.h"

#include "common/numeric_conversion.h"
#include "gfx/display/display_flags.h"
#include "lib/core/arguments.h"
#include "lib/core/option_fields.h"
#include "lib/display/display_data.h"
#include "lib/layers/layers_data.h"
#include "lib/text/text_output.h"
#include "text/text_object.h"

namespace tembrovia {
namespace {

using gfx::draw::ShapeRequest;

// Sets `key` on the table just below the pushed value, so the table must be on the stack top when
// this is called; WriteShapeKeys relies on that.
void SetNumber(VMState* state, const char* key, double value) {
  PushNumber(state, value);
  SetField(state, -2, key);
}

}  // namespace

// Only the low 24 colour bits are compared, so 0x80FF0000 and 0x00FF0000 count as the same colour;
// any form style other than normal never hides the body.
bool ShapeContent::BorderHidesBody(uint32_t borderColor) const {
  return request.style.formStyle == gfx::draw::kFormNormal &&
         (request.color & 0xFFFFFF) == (borderColor & 0xFFFFFF);
}

// Redraws the shape from a copy of its request scaled by fx and fy, rather than stretching the
// stored picture. The `!(f > 0)` form also rejects NaN, and texture fills are refused because a
// scaled request cannot be drawn for them.
ErrorCode ShapeContent::RenderScaled(const layers::Layer& /*layer*/, double fx, double fy,
                                     gfx::Bitmap& out) const {
  if (!(fx > 0) || !(fy > 0) || !std::isfinite(fx) || !std::isfinite(fy)) return ERR_WRONGUSAGE;
  ShapeRequest r = request;
  if (gfx::draw::NormalizeFillStyle(r.style.fillStyle) == gfx::kFillTexture) return ERR_WRONGUSAGE;
  // Lengths along an axis follow its factor; widths without a direction the mean of both.
  const double mean = std::sqrt(fx * fy);
  // Sizes never reach 0: a line width of 3 at a factor of 0.1 gives 0.3, which rounds to 0 and is
  // then raised to 1.
  auto length = [](double v, double f) {
    return static_cast<int32_t>(std::clamp(std::round(v * f), 1.0, double{1 << 24}));
  };
  // Coordinates may be negative; the clamp keeps the rounded value inside int32_t before the cast.
  auto place = [](int32_t v, double f) {
    return static_cast<int32_t>(std::clamp(std::round(v * f), -1e9, 1e9));
  };
  switch (r.type) {
    case gfx::draw::kShapeBox:
      r.width = length(r.width, fx);
      r.height = length(r.height, fy);
      break;
    case gfx::draw::kShapeCircle:
    case gfx::draw::kShapeEllipse:
    case gfx::draw::kShapeArc:
      // Sizes are 2r + 1: the radii are scaled.
      r.width = 2 * static_cast<int32_t>(std::clamp(std::round((r.width - 1) / 2 * fx), 0.0,
                                                    double{1 << 23})) + 1;
      r.height = 2 * static_cast<int32_t>(std::clamp(std::round((r.height - 1) / 2 * fy), 0.0,
                                                     double{1 << 23})) + 1;
      break;
    case gfx::draw::kShapePolygon:
      // Vertices alternate x, y: even indices follow fx and odd indices follow fy.
      for (size_t i = 0; i < r.vertices.size(); ++i) r.vertices[i] *= i % 2 ? fy : fx;
      break;
    case gfx::draw::kShapeLine:
      r.lineEnd = {place(r.lineEnd.x, fx), place(r.lineEnd.y, fy)};
      r.thickness = length(r.thickness, mean);
      break;
    // Any other shape type cannot be redrawn at a scale.
    default:
      return ERR_WRONGUSAGE;
  }
  // The position is scaled together with the shape, so the shape keeps its place relative to the
  // scaled layer.
  r.x = place(r.x, fx);
  r.y = place(r.y, fy);
  r.style.lineWidth = length(r.style.lineWidth, mean);
  r.style.edgeSize = length(r.style.edgeSize, mean);
  r.style.shadowSize = length(r.style.shadowSize, mean);
  // The shape's own transform acts on the scaled shape as it did on the plain one.
  if (!r.transform.IsIdentity()) {
    // m1 and m2 are multiplied by reciprocal ratios; with equal factors both stay unchanged, so
    // only an uneven scale alters the transform.
    r.transform.matrix.m1 *= fx / fy;
    r.transform.matrix.m2 *= fy / fx;
  }
  gfx::draw::RenderedShape rendered;
  if (ErrorCode e = gfx::draw::RenderShape(r, {}, rendered)) return e;
  // An empty result counts as a failure, so `out` is only replaced by a real picture.
  if (!rendered.picture.pixels) return ERR_WRONGUSAGE;
  out = std::move(rendered.picture);
  return ERR_NONE;
}

ErrorCode RenderTextScaled(const text::TextRequest& request, const text::ConstantLookup& lookup,
                           int32_t shownWidth, int32_t shownHeight, double scaleX, double scaleY,
                           double angle, double fx, double fy, bool smooth, gfx::Bitmap& out) {
  // Angles that are whole turns, such as 0 or 720, pass; 90 with fx = 2 and fy = 1 fails. Factors
  // closer than 1e-9 count as equal.
  if (!request.style.font || !lookup) return ERR_WRONGUSAGE;
  // Turned after a scale that differs across and down, the text is no longer text at a size.
  if (std::fmod(angle, 360.0) != 0 && std::fabs(fx - fy) > 1e-9) return ERR_WRONGUSAGE;
  text::TextRequest copy = request;
  // With a shown size given, the text must still lay out to exactly that box; otherwise the
  // layer's size and the text no longer match, and nothing is drawn.
  if (shownWidth > 0) {
    text::TextLayout layout;
    if (ErrorCode e = text::LayoutText(copy, lookup, layout)) return e;
    // The subtraction is done in 64 bits so that extreme box edges cannot overflow.
    if (int64_t{layout.boxRight} - layout.boxLeft != shownWidth ||
        int64_t{layout.boxBottom} - layout.boxTop != shownHeight)
      return ERR_WRONGUSAGE;
  }
  text::TextPicture picture;
  // The base scale and the extra factor are multiplied: a base of 2 and fx of 1.5 draw at 3.
  if (ErrorCode e = text::RenderTextObject(copy, lookup, scaleX * fx, scaleY * fy, angle, smooth,
                                           picture))
    return e;
  if (!picture.picture.pixels) return ERR_WRONGUSAGE;
  out = std::move(picture.picture);
  return ERR_NONE;
}

// The layer's current picture gives the shown size, and the text is drawn at base scale 1 and
// angle 0 with the layer's smooth flag. A layer without a picture cannot be redrawn.
ErrorCode TextContent::RenderScaled(const layers::Layer& layer, double fx, double fy,
                                    gfx::Bitmap& out) const {
  if (!layer.contentImage.pixels) return ERR_WRONGUSAGE;
  return RenderTextScaled(request, lookup, layer.contentImage.Width(),
                          layer.contentImage.Height(), 1, 1, 0, fx, fy, layer.transform.smooth,
                          out);
}

// True only when the current display has layers enabled, its output has no pixel buffer, and that
// output is the display or a BGPic.
bool LayersTakeDrawing(VMState* state) {
  gfx::Display* display = CurrentDisplay(state);
  return display && display->layersEnabled && !display->output.pixels &&
         (display->output.kind == gfx::kOutputDisplay || display->output.kind == gfx::kOutputBgPic);
}

ErrorCode AddShapeLayer(VMState* state, const ShapeRequest& request,
                        gfx::draw::RenderedShape& rendered, int tags, int32_t colorTransparency) {
  LayerContext ctx;
  // The layer preconditions are checked before the picture, so a shape that drew nothing still
  // fails when layers are unavailable; once they pass, an empty picture adds no layer and returns
  // success.
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  if (!rendered.picture.pixels) return ERR_NONE;
  auto layer = std::make_unique<layers::Layer>();
  layer->type = request.type;
  layer->content = std::make_unique<ShapeContent>(request);
  layer->width = rendered.picture.Width();
  layer->height = rendered.picture.Height();
  layer->contentImage = std::move(rendered.picture);
  layer->x = rendered.x;
  layer->y = rendered.y;
  if (tags < 0) {
    // The draw-tag table is the command's last argument when it is one (the shape commands
    // take it last, after at least three other arguments).
    const int top = GetTop(state);
    // With four arguments and a table as the fourth, `tags` becomes 4; a table in the first three
    // slots is never taken as tags.
    tags = top > 3 && IsTable(state, top) ? top : 0;
  }
  int32_t position = -1;
  // The shape's own transform and anchor are in its picture already.
  if (ErrorCode e = ReadNewLayerTags(state, tags, ctx, *layer, &position, false)) return e;
  // Applied after the tags, so a non-zero colour transparency overrides any transparency the tags
  // set; only its low byte is used.
  if (colorTransparency != 0) layer->style.transparency = colorTransparency & 0xFF;
  return AddLayer(state, ctx, std::move(layer), position);
}

ErrorCode RemoveAllLayers(VMState* state) {
  LayerContext ctx;
  if (ErrorCode e = CurrentLayers(state, ctx)) return e;
  // Every layer is checked before any is removed, so an asynchronous draw leaves the whole stack
  // as it was.
  for (const auto& layer : ctx.stack->layers())
    if (layer->asyncDraw) return ERR_REMADLAYER;
  BeginBatch(state);
  while (ctx.stack->Count() > 0) RemoveLayerAt(state, ctx, ctx.stack->Count(), false);
  FlushBatch(state, ctx);
  return ERR_NONE;
}

// Only layers with ShapeContent can be redrawn. The new picture replaces the old one and sets the
// size, while the layer's position is left as it was.
ErrorCode RenderShapeLayer(layers::Layer& layer) {
  auto* shape = dynamic_cast<ShapeContent*>(layer.content.get());
  if (!shape) return ERR_WRONGUSAGE;
  gfx::draw::RenderedShape rendered;
  if (ErrorCode e = gfx::draw::RenderShape(shape->request, {}, rendered)) return e;
  if (!rendered.picture.pixels) return ERR_WRONGUSAGE;
  gfx::Bitmap picture = std::move(rendered.picture);
  layer.width = picture.Width();
  layer.height = picture.Height();
  layer.contentImage = std::move(picture);
  layer.DropTransformed();
  return ERR_NONE;
}

ErrorCode ReadShapeKeys(VMState* state, int table, layers::Layer& layer, ShapeContent& content,
                        bool* changed) {
  ShapeRequest& r = content.request;
  bool any = false;
  double number = 0;
  // The top byte of the colour, when non-zero, becomes the layer's transparency: 0x40FF0000 gives
  // colour 0xFF0000 and transparency 0x40.
  if (OptFieldNumber(state, table, "color", &number)) {
    const uint32_t color = TruncToLow32(number);
    r.color = color & 0xFFFFFF;
    if (color >> 24) layer.style.transparency = static_cast<int32_t>(color >> 24);
    any = true;
  }
  int32_t value = 0;
  // Accepts 1..2^24 and stores value * scale + add: radiusa 5 with scale 2 and add 1 gives width
  // 11. An absent key changes nothing.
  auto size = [&](const char* key, int32_t* field, int32_t scale, int32_t add) -> ErrorCode {
    if (!OptFieldInteger(state, table, key, &value)) return ERR_NONE;
    if (value < 1 || value > (1 << 24)) return ERR_WRONGUSAGE;
    *field = value * scale + add;
    any = true;
    return ERR_NONE;
  };
  switch (r.type) {
    case gfx::draw::kShapeBox:
      if (ErrorCode e = size("sizex", &r.width, 1, 0)) return e;
      if (ErrorCode e = size("sizey", &r.height, 1, 0)) return e;
      if (OptFieldInteger(state, table, "roundlevel", &value)) {
        // roundlevel sets all four corners first, and cornera..cornerd read afterwards override
        // single corners.
        r.corners = {value, value, value, value};
        any = true;
      }
      {
        const char* keys[4] = {"cornera", "cornerb", "cornerc", "cornerd"};
        for (int i = 0; i < 4; ++i) any |= OptFieldInteger(state, table, keys[i], &r.corners[i]);
      }
      break;
    case gfx::draw::kShapeCircle:
      if (OptFieldInteger(state, table, "radius", &value)) {
        if (value < 1 || value > (1 << 24)) return ERR_WRONGUSAGE;
        r.width = r.height = 2 * value + 1;
        any = true;
      }
      break;
    case gfx::draw::kShapeEllipse:
    case gfx::draw::kShapeArc:
      if (ErrorCode e = size("radiusa", &r.width, 2, 1)) return e;
      if (ErrorCode e = size("radiusb", &r.height, 2, 1)) return e;
      if (r.type == gfx::draw::kShapeArc) {
        any |= OptFieldInteger(state, table, "startangle", &r.startAngle);
        any |= OptFieldInteger(state, table, "endangle", &r.endAngle);
        if (OptFieldNumber(state, table, "clockwise", &number)) {
          r.clockwise = number != 0;
          any = true;
        }
      }
      break;
    case gfx::draw::kShapeLine:
      any |= OptFieldInteger(state, table, "x1", &r.x);
      any |= OptFieldInteger(state, table, "y1", &r.y);
      any |= OptFieldInteger(state, table, "x2", &r.lineEnd.x);
      any |= OptFieldInteger(state, table, "y2", &r.lineEnd.y);
      if (OptFieldInteger(state, table, "thickness", &value)) {
        // Only thicknesses below 1 are refused here.
        if (value < 1) return ERR_WRONGUSAGE;
        r.thickness = value;
        any = true;
      }
      break;
    case gfx::draw::kShapePolygon:
      GetField(state, table, "vertices");
      if (IsTable(state, -1)) {
        std::vector<double> vertices;
        if (ErrorCode e = ForEachListNumber(state, -1, [&](double v) {
              vertices.push_back(v);
              return ERR_NONE;
            })) {
          Pop(state, 1);
          return e;
        }
        const size_t count = vertices.size() / 2;
        // The list must hold x, y pairs: an odd count, fewer than two pairs or more than
        // kMaxPolygonVertices pairs is refused, and the table is popped on every path.
        if (vertices.size() % 2 || count < 2 || count > gfx::draw::kMaxPolygonVertices) {
          Pop(state, 1);
          return ERR_WRONGUSAGE;
        }
        r.vertices = std::move(vertices);
        any = true;
      }
      Pop(state, 1);
      break;
    default:
      break;
  }
  // Keys that do not belong to the shape's type are ignored, but fill and form style apply to
  // every type.
  if (OptFieldInteger(state, table, "fillstyle", &value)) {
    r.style.fillStyle = gfx::draw::NormalizeFillStyle(value);
    any = true;
  }
  if (OptFieldInteger(state, table, "formstyle", &value)) {
    r.style.formStyle = value;
    any = true;
  }
  *changed = any;
  return ERR_NONE;
}

// Writes the request's keys into the table on the stack top. Radii are written as (width - 1) / 2,
// the inverse of the 2r + 1 sizes that ReadShapeKeys stores.
void WriteShapeKeys(VMState* state, const ShapeContent& content) {
  const ShapeRequest& r = content.request;
  SetNumber(state, "color", r.color);
  switch (r.type) {
    case gfx::draw::kShapeBox:
      SetNumber(state, "sizex", r.width);
      SetNumber(state, "sizey", r.height);
      SetNumber(state, "cornera", r.corners[0]);
      SetNumber(state, "cornerb", r.corners[1]);
      SetNumber(state, "cornerc", r.corners[2]);
      SetNumber(state, "cornerd", r.corners[3]);
      break;
    case gfx::draw::kShapeCircle:
      SetNumber(state, "radius", (r.width - 1) / 2);
      break;
    case gfx::draw::kShapeEllipse:
    case gfx::draw::kShapeArc:
      SetNumber(state, "radiusa", (r.width - 1) / 2);
      SetNumber(state, "radiusb", (r.height - 1) / 2);
      if (r.type == gfx::draw::kShapeArc) {
        SetNumber(state, "startangle", r.startAngle);
        SetNumber(state, "endangle", r.endAngle);
        SetNumber(state, "clockwise", r.clockwise ? 1 : 0);
      }
      break;
    case gfx::draw::kShapeLine:
      SetNumber(state, "x1", r.x);
      SetNumber(state, "y1", r.y);
      SetNumber(state, "x2", r.lineEnd.x);
      SetNumber(state, "y2", r.lineEnd.y);
      SetNumber(state, "thickness", r.thickness);
      break;
    case gfx::draw::kShapePolygon:
      NewTable(state);
      // The vertex list is keyed from 0, and numvertices counts x, y pairs, not numbers.
      for (size_t i = 0; i < r.vertices.size(); ++i) {
        PushNumber(state, r.vertices[i]);
        RawSetI(state, -2, static_cast<int>(i));
      }
      SetField(state, -2, "vertices");
      SetNumber(state, "numvertices", static_cast<double>(r.vertices.size() / 2));
      break;
    default:
      break;
  }
  SetNumber(state, "fillstyle", r.style.fillStyle);
  SetNumber(state, "formstyle", r.style.formStyle);
}

}  // namespace tembrovia
