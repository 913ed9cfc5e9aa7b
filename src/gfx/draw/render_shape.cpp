/*
 * Turns a ShapeRequest into a picture plus a target position. Plan builds the body outline and
 * grows the canvas for line thickness, edge, shadow and anti-aliasing. FillPicture prepares the
 * gradient or texture source. RenderShape then creates the picture with an alpha or mask plane and
 * paints shadow, edge and body in that order: either as rectangles (PaintFastBox) or through
 * coverage maps (PaintGeneral). DrawFastBoxDirect reuses the same plan and the rectangle painter
 * to draw an eligible box straight into an opaque buffer.
 */
#include "gfx/draw/render_shape.h"

#include <algorithm>
#include <cmath>

#include "gfx/bgpic/fill.h"
#include "gfx/bitmap/scale.h"
#include "gfx/draw/coverage.h"
#include "gfx/draw/paint.h"

namespace tembrovia::gfx::draw {
namespace {

// A unit step for each normalized shadow direction, starting upward (screen y downward) and
// turning clockwise. Each step is multiplied by the shadow size.
constexpr int32_t kShadowSteps[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                        {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};

// Everything the painters need to know about where things lie on the canvas.
struct Layout {
  // The body's vertices are relative to its own box, which sits at (ox, oy) on the canvas.
  Outline body;
  bool isLine = false;
  int32_t thickness = 1;  // outline or line width in pixels
  bool filled = true;
  bool antialias = false;
  // Kept in 64 bits so the memory check in Plan can see products and sums beyond 32 bits.
  int64_t canvasW = 0;
  int64_t canvasH = 0;
  int32_t ox = 0;  // body box origin on the canvas
  int32_t oy = 0;
  // The canvas's top-left corner on the target.
  int64_t posX = 0;
  int64_t posY = 0;
  int32_t edge = 0;
  int32_t shadow = 0;
  int32_t shadowDx = 0;
  int32_t shadowDy = 0;
};

// Every kind except lines gets its outline in the body box. Unknown types give ERR_WRONGUSAGE.
ErrorCode BuildBody(const ShapeRequest& r, Layout& l) {
  switch (r.type) {
    case kShapeBox:
      if (r.width < 1 || r.height < 1) return ERR_WRONGUSAGE;
      l.body = BoxOutline(r.width, r.height, r.corners, r.transform);
      return ERR_NONE;
    case kShapeCircle:
    case kShapeEllipse:
      if (r.width < 1 || r.height < 1) return ERR_WRONGUSAGE;
      l.body = EllipseOutline(r.width, r.height, r.transform);
      return ERR_NONE;
    case kShapeArc:
      if (r.width < 1 || r.height < 1 || r.startAngle < 0 || r.endAngle < 0)
        return ERR_WRONGUSAGE;
      l.body = ArcOutline(r.width, r.height, r.startAngle, r.endAngle, r.clockwise, r.transform);
      return ERR_NONE;
    case kShapePolygon:
      return PolygonOutline(r.vertices, r.transform, l.body);
    case kShapeLine: {
      l.isLine = true;
      // Both endpoints are absolute, so after normalizing, the shift holds the smallest corner.
      // Subtracting (x, y) makes it relative: a line from (10, 20) to (4, 30) ends with shift (-6,
      // 0).
      l.body.points = {{r.x, r.y}, r.lineEnd};
      NormalizeOutline(l.body);
      l.body.shiftX -= r.x;  // the shift is relative to the requested position
      l.body.shiftY -= r.y;
      TransformOutline(l.body, r.transform);
      return ERR_NONE;
    }
    default:
      return ERR_WRONGUSAGE;
  }
}

// The edge outline of shapes that grow by enlarging their box; null for those grown by
// dilating the body's coverage instead.
bool EdgeByBox(const ShapeRequest& r) {
  // Untransformed boxes, ellipses and arcs get their edge by redrawing the shape in a box enlarged
  // by the edge size. Every other shape dilates the body's coverage instead.
  return r.transform.IsIdentity() &&
         (r.type == kShapeBox || r.type == kShapeCircle || r.type == kShapeEllipse ||
          r.type == kShapeArc);
}

Outline EdgeOutline(const ShapeRequest& r, int32_t e) {
  // A 20-wide box with edge 3 gives a 26-wide outline, which PaintGeneral places 3 pixels left of
  // the body.
  const int32_t w = r.width + 2 * e, h = r.height + 2 * e;
  if (r.type == kShapeBox) return BoxOutline(w, h, r.corners, r.transform);
  if (r.type == kShapeArc)
    return ArcOutline(w, h, r.startAngle, r.endAngle, r.clockwise, r.transform);
  return EllipseOutline(w, h, r.transform);
}

ErrorCode Plan(const ShapeRequest& r, const RenderOptions& opt, Layout& l) {
  if (ErrorCode e = BuildBody(r, l)) return e;
  const DrawStyle& s = r.style;
  l.antialias = (s.formStyle & kFormAntialias) != 0;
  l.filled = !l.isLine && NormalizeFillStyle(s.fillStyle) != kFillNone;
  // Filled shapes count as thickness 1. Outline widths are clamped to 1..4096, and line widths go
  // through EffectiveThickness.
  l.thickness = l.isLine ? EffectiveThickness(r.thickness, r.transform)
                         : (l.filled ? 1 : std::clamp(NormalizeLineWidth(s.lineWidth), 1, 4096));
  const int32_t bw = l.body.width, bh = l.body.height;
  int64_t x = r.x, y = r.y;
  // Lines keep their coordinates as given, since their endpoints are absolute.
  if (opt.resolve && !l.isLine) {
    x = opt.resolve(r.x, bw, false);
    y = opt.resolve(r.y, bh, true);
  }
  l.canvasW = bw;
  l.canvasH = bh;
  // The anchor moves the box by a fraction of its size. A 100-wide body with anchorX 0.5 starts 50
  // pixels left of x.
  l.posX = x + l.body.shiftX - static_cast<int64_t>(bw * r.transform.anchorX);
  l.posY = y + l.body.shiftY - static_cast<int64_t>(bh * r.transform.anchorY);
  // Each grow adds space on the left or top by moving the origin in and the target position out by
  // the same amount, so the body keeps its place on the target.
  auto grow = [&](int32_t byW, int32_t byH, int32_t moveX, int32_t moveY) {
    l.canvasW += byW;
    l.canvasH += byH;
    l.ox += moveX;
    l.oy += moveY;
    l.posX -= moveX;
    l.posY -= moveY;
  };
  // For example, thickness 4 adds 4 to each size and moves the origin by 2.
  if (l.thickness > 1) grow(l.thickness, l.thickness, l.thickness / 2, l.thickness / 2);
  if (s.formStyle & kFormEdge) {
    l.edge = ClampStyleSize(s.edgeSize);
    grow(2 * l.edge, 2 * l.edge, l.edge, l.edge);
  }
  if (s.formStyle & kFormShadow) {
    l.shadow = ClampStyleSize(s.shadowSize);
    const int32_t dir = NormalizeShadowDirection(s.shadowDir);
    l.shadowDx = kShadowSteps[dir][0] * l.shadow;
    l.shadowDy = kShadowSteps[dir][1] * l.shadow;
    // The canvas grows only on the axis the shadow moves along, and the origin moves only when the
    // shadow goes left or up. Shadow 5 toward (-1, 1) adds 5 to both sizes and moves ox by 5 but
    // not oy.
    grow(l.shadowDx ? l.shadow : 0, l.shadowDy ? l.shadow : 0, l.shadowDx < 0 ? l.shadow : 0,
         l.shadowDy < 0 ? l.shadow : 0);
  }
  if (l.antialias) grow(5, 5, 2, 2);
  // The canvas becomes the picture's pixels and plane, so one that is too large is refused before
  // anything is allocated.
  if (l.canvasW * l.canvasH > kMaxPlaneBytes || l.canvasW > (1 << 24) || l.canvasH > (1 << 24))
    return ERR_MEM;
  return ERR_NONE;
}

ErrorCode BodyCoverage(const Layout& l, Coverage& map) {
  if (ErrorCode e = MakeCoverage(static_cast<int32_t>(l.canvasW), static_cast<int32_t>(l.canvasH),
                                 map))
    return e;
  const std::vector<IPoint>& pts = l.body.points;
  if (l.isLine) {
    // A line's ends are the first and last vertices, moved onto the canvas.
    const IPoint a{pts[0].x + l.ox, pts[0].y + l.oy};
    const IPoint b{pts.back().x + l.ox, pts.back().y + l.oy};
    if (l.thickness > 1) StrokeOutline(map, {a, b}, 0, 0, false, l.thickness, l.antialias);
    else if (l.antialias) AntialiasLineCoverage(map, a, b);
    else BresenhamCoverage(map, a, b);
  } else if (l.filled) {
    FillOutline(map, pts, l.ox, l.oy, l.antialias);
  } else {
    StrokeOutline(map, pts, l.ox, l.oy, true, l.thickness, l.antialias);
  }
  return ERR_NONE;
}

// The colour is always set. A picture is made only for a gradient or texture fill of a non-line,
// sized to the body box. Its origin at (ox, oy) puts its pixel (0, 0) on the body's top-left
// corner.
ErrorCode FillPicture(const ShapeRequest& r, const Layout& l, std::unique_ptr<PixelBuffer>& out,
                      PaintSource& source) {
  source.color = r.color;
  const int32_t style = NormalizeFillStyle(r.style.fillStyle);
  if (l.isLine || (style != kFillGradient && style != kFillTexture)) return ERR_NONE;
  if (style == kFillTexture && (!r.texture || !r.texture->pixels)) return ERR_FINDBRUSH;
  if (ErrorCode e = CreatePixelBuffer(l.body.width, l.body.height, out)) return e;
  if (style == kFillGradient) {
    if (ErrorCode e = DrawGradient(out.get(), 0, 0, l.body.width, l.body.height,
                                   r.style.gradient))
      return e;
  } else {
    // A transform scales the texture by |m0| and |m3| before it is tiled.
    const Matrix2& m = r.transform.matrix;
    // For example, |m0| = 1.5 on a 32-wide texture gives 48. Scaling happens only under a
    // transform that changes the size, and the size is clamped to 1..16384.
    const double tw = std::round(std::fabs(m.m0) * r.texture->width);
    const double th = std::round(std::fabs(m.m3) * r.texture->height);
    if (!r.transform.IsIdentity() && (tw != r.texture->width || th != r.texture->height)) {
      const int32_t sw = static_cast<int32_t>(std::clamp(tw, 1.0, 16384.0));
      const int32_t sh = static_cast<int32_t>(std::clamp(th, 1.0, 16384.0));
      Bitmap scaled;
      const ScaleSource src{r.texture, nullptr, nullptr, 0, 0, r.texture->width,
                            r.texture->height};
      if (ErrorCode e = ScaleBitmap(src, sw, sh, r.smoothTexture, scaled)) return e;
      TileTexture(*out, *scaled.pixels, r.style.textureX, r.style.textureY);
    } else {
      TileTexture(*out, *r.texture, r.style.textureX, r.style.textureY);
    }
  }
  source.picture = out.get();
  source.originX = l.ox;
  source.originY = l.oy;
  return ERR_NONE;
}

// Paints the box's rectangles with the canvas origin at (baseX, baseY) of the target.
void PaintFastBox(const ShapeRequest& r, Layout l, PaintTarget& t, const PaintSource& body,
                  int32_t baseX, int32_t baseY) {
  // The layout is a copy, so moving the origin here leaves the caller's plan untouched.
  l.ox += baseX;
  l.oy += baseY;
  const int32_t bw = l.body.width, bh = l.body.height;
  const int32_t ex = l.ox - l.edge, ey = l.oy - l.edge;
  const int32_t ew = bw + 2 * l.edge, eh = bh + 2 * l.edge;
  // A filled rectangle, or its four one-pixel sides (corners painted once).
  auto frame = [&](int32_t x, int32_t y, int32_t w, int32_t h, bool filled,
                   const PaintSource& src, int32_t o) {
    // A rectangle at most 2 wide or high is all border, so it is painted whole. Otherwise the top
    // and bottom rows span the full width and the sides fill between them, so no pixel is blended
    // twice.
    if (filled || w <= 2 || h <= 2) {
      PaintRect(t, x, y, w, h, src, o);
      return;
    }
    PaintRect(t, x, y, w, 1, src, o);
    PaintRect(t, x, y + h - 1, w, 1, src, o);
    PaintRect(t, x, y + 1, 1, h - 2, src, o);
    PaintRect(t, x + w - 1, y + 1, 1, h - 2, src, o);
  };
  if (l.shadow) {
    const PaintSource shade{r.style.shadowColor};
    const int32_t o = ColorOpacity(r.style.shadowColor);
    // With an edge, the shadow follows the filled edge rectangle. Without one, it repeats the
    // body's filled or framed form.
    if (l.edge) frame(ex + l.shadowDx, ey + l.shadowDy, ew, eh, true, shade, o);
    else frame(l.ox + l.shadowDx, l.oy + l.shadowDy, bw, bh, l.filled, shade, o);
  }
  if (l.edge)
    frame(ex, ey, ew, eh, true, PaintSource{r.style.edgeColor}, ColorOpacity(r.style.edgeColor));
  frame(l.ox, l.oy, bw, bh, l.filled, body, ColorOpacity(r.color));
}

// Later paints cover earlier ones: shadow, then edge, then body. The shadow reuses the edge map
// when there is one, offset by the shadow step. Coverage grades opacity only with anti-aliasing.
ErrorCode PaintGeneral(const ShapeRequest& r, const Layout& l, PaintTarget& t,
                       const PaintSource& body) {
  Coverage bodyMap;
  if (ErrorCode e = BodyCoverage(l, bodyMap)) return e;
  Coverage edgeMap;
  if (l.edge) {
    if (EdgeByBox(r)) {
      // The edge map has the body map's size, so both share the canvas origin.
      if (ErrorCode e = MakeCoverage(bodyMap.width, bodyMap.height, edgeMap)) return e;
      const Outline grown = EdgeOutline(r, l.edge);
      FillOutline(edgeMap, grown.points, l.ox - l.edge, l.oy - l.edge, l.antialias);
    } else if (ErrorCode e = DilateCoverage(bodyMap, l.edge, edgeMap)) {
      return e;
    }
  }
  if (l.shadow) {
    const Coverage& under = l.edge ? edgeMap : bodyMap;
    PaintCoverage(t, under, l.shadowDx, l.shadowDy, PaintSource{r.style.shadowColor},
                  ColorOpacity(r.style.shadowColor), l.antialias);
  }
  if (l.edge)
    PaintCoverage(t, edgeMap, 0, 0, PaintSource{r.style.edgeColor},
                  ColorOpacity(r.style.edgeColor), l.antialias);
  PaintCoverage(t, bodyMap, 0, 0, body, ColorOpacity(r.color), l.antialias);
  return ERR_NONE;
}

// An alpha plane is needed when anti-aliasing grades pixels or any painted colour has a non-zero
// top byte. Otherwise a mask plane of covered pixels suffices.
bool NeedsAlpha(const ShapeRequest& r, const Layout& l) {
  if (l.antialias || (r.color >> 24)) return true;
  if (l.shadow && (r.style.shadowColor >> 24)) return true;
  return l.edge && (r.style.edgeColor >> 24);
}

// The layout of a box drawn straight into an opaque picture. Translucent items over each
// other compose on the shape's picture before it is blended once, which painting them one by
// one does not repeat: such a box is refused (ERR_WRONGUSAGE), as is any box that is no fast box.
ErrorCode PlanDirect(const ShapeRequest& r, const RenderOptions& options, Layout& l) {
  if (!IsFastBox(r)) return ERR_WRONGUSAGE;
  if (ErrorCode e = Plan(r, options, l)) return e;
  // Translucent parts over one another would blend in turn here rather than compose first, so such
  // a box is refused.
  if ((l.shadow || l.edge) && NeedsAlpha(r, l)) return ERR_WRONGUSAGE;
  return ERR_NONE;
}

// Where the canvas of a directly drawn box starts, kept far outside any picture.
int64_t DirectOrigin(int64_t position) {
  // Adding a canvas size of at most 2^24 to a value within 2^30 stays inside 32 bits for the casts
  // that follow.
  return std::clamp<int64_t>(position, -(int64_t{1} << 30), int64_t{1} << 30);
}

}  // namespace

int32_t EffectiveThickness(int32_t thickness, const ShapeTransform& transform) {
  // For example, thickness 10 with m0 = -0.25 gives round(2.5) = 3.
  double t = std::clamp(thickness, 1, kMaxLineWidth);
  if (!transform.IsIdentity()) t = std::round(std::fabs(transform.matrix.m0) * t);
  if (!(t >= 1)) return 1;  // also catches a non-finite product
  return t > kMaxLineWidth ? kMaxLineWidth : static_cast<int32_t>(t);
}

bool IsFastBox(const ShapeRequest& r) {
  if (r.type != kShapeBox || !r.transform.IsIdentity()) return false;
  if (r.style.formStyle & kFormAntialias) return false;
  if (std::any_of(r.corners.begin(), r.corners.end(), [](int32_t c) { return c != 0; }))
    return false;
  // An outlined box qualifies only at width 1, because the rectangle path frames one-pixel sides.
  return NormalizeFillStyle(r.style.fillStyle) != kFillNone ||
         NormalizeLineWidth(r.style.lineWidth) == 1;
}

ErrorCode RenderShape(const ShapeRequest& request, const RenderOptions& options,
                      RenderedShape& out) {
  // Cleared first, so an error or an empty shape leaves an empty result.
  out = RenderedShape{};
  Layout l;
  if (ErrorCode e = Plan(request, options, l)) return e;
  // An arc with equal angles, for instance, yields no vertices and no picture.
  if (l.body.points.empty()) return ERR_NONE;  // nothing to draw
  std::unique_ptr<PixelBuffer> fillPicture;
  PaintSource body;
  if (ErrorCode e = FillPicture(request, l, fillPicture, body)) return e;

  Bitmap pic;
  const int32_t cw = static_cast<int32_t>(l.canvasW), ch = static_cast<int32_t>(l.canvasH);
  if (ErrorCode e = CreatePixelBuffer(cw, ch, pic.pixels)) return e;
  ClearPixelBuffer(*pic.pixels, false);
  // The plane is chosen before painting because PaintPixel's rule depends on which plane is
  // present.
  ErrorCode e = NeedsAlpha(request, l) ? CreateAlphaPlane(cw, ch, true, pic.alpha)
                                       : CreateMaskPlane(cw, ch, true, pic.mask);
  if (e) return e;
  PaintTarget target{pic.pixels.get(), pic.mask.get(), pic.alpha.get()};
  if (options.allowFastBox && IsFastBox(request)) {
    PaintFastBox(request, l, target, body, 0, 0);
  } else if ((e = PaintGeneral(request, l, target, body))) {
    return e;
  }
  out.picture = std::move(pic);
  // The position is 64-bit after anchoring and growing, so it is clamped to 32 bits.
  out.x = static_cast<int32_t>(std::clamp<int64_t>(l.posX, INT32_MIN, INT32_MAX));
  out.y = static_cast<int32_t>(std::clamp<int64_t>(l.posY, INT32_MIN, INT32_MAX));
  return ERR_NONE;
}

ErrorCode FastBoxDirectArea(const ShapeRequest& request, const RenderOptions& options,
                            PixelRect& area) {
  Layout l;
  if (ErrorCode e = PlanDirect(request, options, l)) return e;
  // The same origin and canvas size that DrawFastBoxDirect paints.
  area = {static_cast<int32_t>(DirectOrigin(l.posX)), static_cast<int32_t>(DirectOrigin(l.posY)),
          static_cast<int32_t>(l.canvasW), static_cast<int32_t>(l.canvasH)};
  return ERR_NONE;
}

ErrorCode DrawFastBoxDirect(const ShapeRequest& request, const RenderOptions& options,
                            PixelBuffer& dst, const ClipRect& clip) {
  Layout l;
  if (ErrorCode e = PlanDirect(request, options, l)) return e;
  std::unique_ptr<PixelBuffer> fillPicture;
  PaintSource body;
  if (ErrorCode e = FillPicture(request, l, fillPicture, body)) return e;
  const int64_t bx = DirectOrigin(l.posX);
  const int64_t by = DirectOrigin(l.posY);
  // PaintFastBox adds the same base to the layout origin, so the fill picture stays aligned with
  // the body.
  body.originX += static_cast<int32_t>(bx);
  body.originY += static_cast<int32_t>(by);
  // The clip's end is summed in 64 bits and capped, since the default width INT32_MAX would
  // overflow.
  PaintTarget target{&dst, nullptr, nullptr, clip.x, clip.y,
                     static_cast<int32_t>(std::min<int64_t>(int64_t{clip.x} + clip.width, INT32_MAX)),
                     static_cast<int32_t>(std::min<int64_t>(int64_t{clip.y} + clip.height, INT32_MAX))};
  PaintFastBox(request, l, target, body, static_cast<int32_t>(bx), static_cast<int32_t>(by));
  return ERR_NONE;
}

}  // namespace tembrovia::gfx::draw
