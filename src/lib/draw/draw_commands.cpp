#include "lib/draw/draw_commands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/numeric_conversion.h"
#include "gfx/bitmap/blend.h"
#include "gfx/display/display_flags.h"
#include "gfx/display/display_system.h"
#include "gfx/display/output_planes.h"
#include "gfx/display/position.h"
#include "gfx/draw/render_shape.h"
#include "lib/brush/picture_finder.h"
#include "lib/core/arguments.h"
#include "lib/core/draw_tags.h"
#include "lib/core/object_id.h"
#include "lib/core/option_fields.h"
#include "lib/display/display_attributes.h"
#include "lib/display/display_data.h"
#include "lib/draw/draw_data.h"
#include "lib/layers/shape_layers.h"

namespace tembrovia {
namespace {

using gfx::draw::ShapeRequest;
using gfx::draw::ShapeTransform;

constexpr int32_t kTypeBrush = 3;

// Where drawing goes now: the display's picture or the selected object's planes.
struct Output {
  gfx::Display* display = nullptr;
  gfx::PixelBuffer* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  std::shared_ptr<const gfx::ClipRegion> clip;  // the active clip region, if any

  // A coordinate (position constants allowed) for an object of `size`: against the clip
  // region when one is active, else the output.
  int32_t Resolve(int32_t value, int32_t size, bool vertical) const {
    const gfx::Axis axis = vertical ? gfx::Axis::kVertical : gfx::Axis::kHorizontal;
    if (clip) {
      return gfx::ResolvePosition(value, size, vertical ? clip->rect.height : clip->rect.width,
                                  vertical ? clip->rect.y : clip->rect.x, axis);
    }
    return gfx::ResolvePosition(value, size, vertical ? height : width, 0, axis);
  }
};

ErrorCode CurrentOutput(VMState* state, Output& out) {
  out.display = CurrentDisplay(state);
  if (!out.display) return ERR_FINDDISPLAY;
  out.pixels = out.display->output.pixels ? out.display->output.pixels : out.display->Picture();
  out.width = out.pixels ? out.pixels->width : out.display->width;
  out.height = out.pixels ? out.pixels->height : out.display->height;
  out.clip = out.display->ActiveClip();
  return ERR_NONE;
}

bool Present(VMState* state, int i) { return GetTop(state) >= i && !IsNil(state, i); }

uint32_t OptColor(VMState* state, int i) {
  return Present(state, i) ? TruncToLow32(CheckNumber(state, i)) : 0u;
}

// The shape's transform from the draw tags (the run's defaults when there is no table).
void ApplyTags(const DrawTags& tags, ShapeRequest& r) {
  const DrawTagTransform& t = tags.transform;
  r.transform.matrix = {t.matrix[0], t.matrix[1], t.matrix[2], t.matrix[3]};
  r.transform.anchorX = t.anchorX;
  r.transform.anchorY = t.anchorY;
}

// Reads the draw tags of argument i (a table; anything else leaves the defaults).
ErrorCode ReadTags(VMState* state, int i, ShapeRequest& r) {
  DrawTags tags;
  if (ErrorCode e = ReadDrawTags(state, Present(state, i) && IsTable(state, i) ? i : 0, 0, tags))
    return e;
  ApplyTags(tags, r);
  return ERR_NONE;
}

// Draws the shape into the current output: rendered by the shape engine, then through SafeBlt
// (which clips, keeps sprites on top, refreshes, and hands the picture to layers when on).
ErrorCode DrawShape(VMState* state, ShapeRequest& r) {
  Output out;
  if (ErrorCode e = CurrentOutput(state, out)) return e;
  r.style = DrawData(state).style;
  // As a layer, the colour's transparency is the layer's (composition applies it): the shape
  // itself is rendered opaque.
  const bool asLayer = LayersTakeDrawing(state);
  const int32_t colorTransparency = static_cast<int32_t>(r.color >> 24);
  if (asLayer) r.color &= 0xFFFFFF;
  gfx::Bitmap* texture = nullptr;
  if (r.style.fillStyle == gfx::kFillTexture) {
    PictureRef ref;
    if (FindPicture(state, kTypeBrush, ObjectId{r.style.textureBrush}, 0, kReadPicture, ref) ||
        !ref.bitmap)
      return ERR_FINDBRUSH;
    texture = ref.bitmap;
    r.texture = texture->pixels.get();
    r.smoothTexture = (out.display->flags & gfx::kFlagSmoothScale) != 0;
  }
  gfx::draw::RenderOptions options;
  options.resolve = [&out](int32_t value, int32_t size, bool vertical) {
    return out.Resolve(value, size, vertical);
  };
  // A fast box goes straight into the display's picture where that gives the same pixels.
  PixelRect area;
  ErrorCode direct = gfx::draw::FastBoxDirectArea(r, options, area);
  const auto paint = [&](gfx::PixelBuffer& picture, const PixelRect& c) {
    direct = gfx::draw::DrawFastBoxDirect(r, options, picture, {c.x, c.y, c.width, c.height});
  };
  if (!direct && Displays(state).DrawIntoPicture(out.display, area, paint)) return direct;
  gfx::draw::RenderedShape shape;
  if (ErrorCode e = gfx::draw::RenderShape(r, options, shape)) return e;
  if (!shape.picture.pixels) return ERR_NONE;
  if (asLayer) return AddShapeLayer(state, r, shape, -1, colorTransparency);
  const gfx::BlitSource blit{shape.picture.pixels.get(), shape.picture.mask.get(),
                             shape.picture.alpha.get()};
  Displays(state).SafeBlt(out.display, blit, 0, 0, nullptr, shape.x, shape.y,
                          shape.picture.Width(), shape.picture.Height());
  return ERR_NONE;
}

// The optional argument that is either the draw-tag table or a legacy number.
ErrorCode TagsOrNumber(VMState* state, int i, ShapeRequest& r, double* number) {
  if (ErrorCode e = ReadTags(state, i, r)) return e;
  if (Present(state, i) && !IsTable(state, i)) *number = CheckNumber(state, i);
  return ERR_NONE;
}

// A number in the legacy rotation position: degrees at scale 1.
void Rotate(ShapeRequest& r, double degrees) {
  if (degrees == 0) return;
  double m[4];
  ScaleRotationMatrix(1, 1, degrees, m);
  r.transform.matrix = {m[0], m[1], m[2], m[3]};
}

int32_t Size(VMState* state, int i) { return CheckInteger(state, i); }

int FinishEllipse(VMState* state, ShapeRequest& r, int tagArg) {
  double rotation = 0;
  if (ErrorCode e = TagsOrNumber(state, tagArg, r, &rotation)) return e;
  Rotate(r, rotation);
  return DrawShape(state, r);
}

}  // namespace

DrawLibraryData& DrawData(VMState* state) { return Runtime(state).Data<DrawLibraryData>(); }

// Box(x, y, width, height[, colour[, table or roundlevel[, rotation]]])
int CmdBox(VMState* state) {
  CheckArgCount(state, 4, 7);
  ShapeRequest r;
  r.type = gfx::draw::kShapeBox;
  r.x = CheckInteger(state, 1);
  r.y = CheckInteger(state, 2);
  r.width = Size(state, 3);
  r.height = Size(state, 4);
  if (r.width <= 0 || r.height <= 0) return ERR_WRONGUSAGE;
  r.color = OptColor(state, 5);
  if (ErrorCode e = ReadTags(state, 6, r)) return e;
  if (Present(state, 6) && IsTable(state, 6)) {
    int32_t level = 0;
    if (OptFieldInteger(state, 6, "roundlevel", &level)) r.corners = {level, level, level, level};
    const char* keys[4] = {"cornera", "cornerb", "cornerc", "cornerd"};
    for (int i = 0; i < 4; ++i) OptFieldInteger(state, 6, keys[i], &r.corners[i]);
  } else if (Present(state, 6)) {
    const int32_t level = CheckInteger(state, 6);
    r.corners = {level, level, level, level};
    if (Present(state, 7)) Rotate(r, CheckNumber(state, 7));
  }
  return DrawShape(state, r);
}

// Circle(x, y, radius[, colour[, table or rotation]])
int CmdCircle(VMState* state) {
  CheckArgCount(state, 3, 5);
  ShapeRequest r;
  r.type = gfx::draw::kShapeCircle;
  r.x = CheckInteger(state, 1);
  r.y = CheckInteger(state, 2);
  const int32_t radius = CheckInteger(state, 3);
  if (radius <= 0 || radius > (1 << 24)) return ERR_WRONGUSAGE;
  r.width = r.height = 2 * radius + 1;
  r.color = OptColor(state, 4);
  return FinishEllipse(state, r, 5);
}

namespace {

// Arguments 1 to 4 of Ellipse and Arc: the centre and the two radii, which set the box.
// False for a radius out of 1..2^24 (the caller reads its other arguments first).
bool ReadCentreAndRadii(VMState* state, ShapeRequest& r) {
  r.x = CheckInteger(state, 1);
  r.y = CheckInteger(state, 2);
  const int32_t rx = CheckInteger(state, 3), ry = CheckInteger(state, 4);
  if (rx <= 0 || ry <= 0 || rx > (1 << 24) || ry > (1 << 24)) return false;
  r.width = 2 * rx + 1;
  r.height = 2 * ry + 1;
  return true;
}

}  // namespace

// Ellipse(x, y, radiusx, radiusy[, colour[, table or rotation]])
int CmdEllipse(VMState* state) {
  CheckArgCount(state, 4, 6);
  ShapeRequest r;
  r.type = gfx::draw::kShapeEllipse;
  if (!ReadCentreAndRadii(state, r)) return ERR_WRONGUSAGE;
  r.color = OptColor(state, 5);
  return FinishEllipse(state, r, 6);
}

// Arc(x, y, radiusx, radiusy, start, end[, colour[, table or clockwise[, rotation]]])
int CmdArc(VMState* state) {
  CheckArgCount(state, 6, 9);
  ShapeRequest r;
  r.type = gfx::draw::kShapeArc;
  const bool radiiValid = ReadCentreAndRadii(state, r);
  r.startAngle = CheckInteger(state, 5);
  r.endAngle = CheckInteger(state, 6);
  if (!radiiValid || r.startAngle < 0 || r.endAngle < 0) return ERR_WRONGUSAGE;
  r.color = OptColor(state, 7);
  if (ErrorCode e = ReadTags(state, 8, r)) return e;
  if (Present(state, 8) && IsTable(state, 8)) {
    OptFieldFlag(state, 8, "clockwise", &r.clockwise);
  } else if (Present(state, 8)) {
    r.clockwise = CheckNumber(state, 8) != 0;
    if (Present(state, 9)) Rotate(r, CheckNumber(state, 9));
  }
  if (r.startAngle == r.endAngle) return ERR_NONE;
  return DrawShape(state, r);
}

// Polygon(x, y, vertices, count[, colour[, table or rotation]])
int CmdPolygon(VMState* state) {
  CheckArgCount(state, 4, 6);
  ShapeRequest r;
  r.type = gfx::draw::kShapePolygon;
  r.x = CheckInteger(state, 1);
  r.y = CheckInteger(state, 2);
  CheckTable(state, 3);
  const int32_t count = CheckInteger(state, 4);
  if (count < 2 || count > gfx::draw::kMaxPolygonVertices) return ERR_WRONGUSAGE;
  for (int32_t i = 0; i < 2 * count; ++i) {
    RawGetI(state, 3, i);
    if (Type(state, -1) != TagNumber) {
      Pop(state, 1);
      return ERR_NUMTABLEARG;
    }
    r.vertices.push_back(ToNumber(state, -1));
    Pop(state, 1);
  }
  r.color = OptColor(state, 5);
  return FinishEllipse(state, r, 6);
}

// Line(x1, y1, x2, y2[, colour[, table or thickness[, rotation]]])
int CmdLine(VMState* state) {
  CheckArgCount(state, 4, 7);
  Output out;
  if (ErrorCode e = CurrentOutput(state, out)) return e;
  auto at = [&](int i, bool vertical) { return out.Resolve(CheckInteger(state, i), 1, vertical); };
  ShapeRequest r;
  r.type = gfx::draw::kShapeLine;
  r.x = at(1, false);
  r.y = at(2, true);
  r.lineEnd = {at(3, false), at(4, true)};
  r.color = OptColor(state, 5);
  if (ErrorCode e = ReadTags(state, 6, r)) return e;
  if (Present(state, 6) && IsTable(state, 6)) {
    OptFieldInteger(state, 6, "thickness", &r.thickness);
  } else if (Present(state, 6)) {
    r.thickness = CheckInteger(state, 6);
    if (Present(state, 7)) Rotate(r, CheckNumber(state, 7));
  }
  return DrawShape(state, r);
}

// A pixel plotted into a selected picture whose planes drawing leaves alone: written, blended
// only when the picture has no alpha channel to carry its transparency; its mask bit becomes
// visible and its alpha 255 - T.
ErrorCode PlotIntoPicture(const Output& out, int32_t x, int32_t y, uint32_t color) {
  if (x < 0 || y < 0 || x >= out.width || y >= out.height || !out.pixels) return ERR_NONE;
  if (out.clip && !out.clip->Allows(x, y)) return ERR_NONE;
  const gfx::OutputDevice& device = out.display->output;
  const int32_t opacity = gfx::draw::ColorOpacity(color);
  uint32_t& pixel = out.pixels->At(x, y);
  pixel = opacity == 255 || device.objectAlpha
              ? color & 0xFFFFFF
              : gfx::BlendPixel(color & 0xFFFFFF, pixel, static_cast<uint32_t>(opacity)) & 0xFFFFFF;
  if (device.objectMask) device.objectMask->Set(x, y, true);
  if (device.objectAlpha) device.objectAlpha->Row(y)[x] = static_cast<uint8_t>(opacity);
  return ERR_NONE;
}

// Plot(x, y[, colour])
int CmdPlot(VMState* state) {
  CheckArgCount(state, 2, 3);
  Output out;
  if (ErrorCode e = CurrentOutput(state, out)) return e;
  // A single pixel is no layer: with layers on there is nothing for it to draw into.
  if (LayersTakeDrawing(state)) return ERR_LAYERSUPPORT2;
  const int32_t x = out.Resolve(CheckInteger(state, 1), 1, false);
  const int32_t y = out.Resolve(CheckInteger(state, 2), 1, true);
  const uint32_t color = OptColor(state, 3);
  const gfx::OutputDevice& device = out.display->output;
  if (device.kind == gfx::kOutputBrush && !device.mask && !device.alpha &&
      (device.objectMask || device.objectAlpha)) {
    return PlotIntoPicture(out, x, y, color);
  }
  gfx::Bitmap dot;
  if (ErrorCode e = gfx::CreatePixelBuffer(1, 1, dot.pixels)) return e;
  dot.pixels->At(0, 0) = color & 0xFFFFFF;
  if (color >> 24) {
    if (ErrorCode e = gfx::CreateAlphaPlane(1, 1, true, dot.alpha)) return e;
    dot.alpha->Row(0)[0] = static_cast<uint8_t>(gfx::draw::ColorOpacity(color));
  }
  const gfx::BlitSource blit{dot.pixels.get(), nullptr, dot.alpha.get()};
  Displays(state).SafeBlt(out.display, blit, 0, 0, nullptr, x, y, 1, 1);
  return ERR_NONE;
}

// colour = ReadPixel(x, y)
int CmdReadPixel(VMState* state) {
  CheckArgCount(state, 2, 2);
  Output out;
  if (ErrorCode e = CurrentOutput(state, out)) return e;
  const int32_t x = out.Resolve(CheckInteger(state, 1), 1, false);
  const int32_t y = out.Resolve(CheckInteger(state, 2), 1, true);
  if (x < 0 || y < 0 || x >= out.width || y >= out.height || !out.pixels) return ERR_PIXELRANGE;
  if (out.clip && !out.clip->Allows(x, y)) return ERR_PIXELRANGE;
  const gfx::OutputDevice& device = out.display->output;
  double value = 0;
  if (device.kind == gfx::kOutputMask) {
    value = device.mask ? (device.mask->Get(x, y) ? 1 : 0) : 1;
  } else if (device.kind == gfx::kOutputAlpha) {
    value = device.alpha ? device.alpha->Row(y)[x] : 255;
  } else {
    value = out.pixels->At(x, y) & 0xFFFFFF;
  }
  PushNumber(state, value);
  return 1;
}

// Cls([colour])
int CmdCls(VMState* state) {
  CheckArgCount(state, 0, 1);
  Output out;
  if (ErrorCode e = CurrentOutput(state, out)) return e;
  const uint32_t color = OptColor(state, 1) & 0xFFFFFF;
  gfx::OutputDevice& device = out.display->output;
  if (device.kind == gfx::kOutputDisplay || device.kind == gfx::kOutputBgPic) {
    if (LayersTakeDrawing(state)) return RemoveAllLayers(state);
    // The display shows its BGPic's picture again.
    if (!out.display->bgpic) return ERR_NONE;
    const gfx::Bitmap& pic = out.display->bgpic->Current();
    if (!pic.pixels) return ERR_NONE;
    Displays(state).SafeBlt(out.display, gfx::BlitSource{pic.pixels.get(), nullptr, nullptr}, 0, 0,
                            nullptr, 0, 0, pic.Width(), pic.Height(), gfx::kBltIgnoreClip);
    return ERR_NONE;
  }
  if (!out.pixels) return ERR_NONE;
  // The whole picture is covered: a plane selected alone takes the alpha intensity or the
  // mask mode as any drawing does; a brush's planes become opaque.
  const bool planeAlone = device.kind == gfx::kOutputAlpha || device.kind == gfx::kOutputMask;
  const gfx::DisplaySystem& system = Displays(state);
  const gfx::CopyRect whole{0, 0, 0, 0, out.pixels->width, out.pixels->height};
  gfx::WriteOutputPlanes({}, whole, device.mask ? device.mask : device.objectMask,
                         planeAlone ? static_cast<gfx::MaskMode>(system.maskMode)
                                    : gfx::MaskMode::kVisible,
                         device.alpha ? device.alpha : device.objectAlpha,
                         gfx::AlphaWrite::kIntensity,
                         planeAlone ? system.alphaIntensity : 255);
  if (!planeAlone) {
    for (int32_t row = 0; row < out.pixels->height; ++row)
      std::fill_n(out.pixels->Row(row), out.pixels->width, color);
  }
  return ERR_NONE;
}

// SetFillStyle(style[, ...])
int CmdSetFillStyle(VMState* state) {
  CheckArgCount(state, 1, 0);
  gfx::draw::DrawStyle& s = DrawData(state).style;
  const int32_t style = CheckInteger(state, 1);
  switch (style) {
    case gfx::kFillNone:
      CheckArgCount(state, 1, 2);
      s.lineWidth = gfx::draw::NormalizeLineWidth(OptInteger(state, 2, 1));
      break;
    case gfx::kFillColor:
      CheckArgCount(state, 1, 1);
      break;
    case gfx::kFillGradient: {
      CheckArgCount(state, 4, 5);
      gfx::Gradient g = gfx::draw::DefaultDrawGradient();
      g.style = CheckInteger(state, 2);
      if (g.style < gfx::kGradientLinear || g.style > gfx::kGradientConical) return ERR_WRONGUSAGE;
      g.startColor = TruncToLow32(CheckNumber(state, 3)) & 0xFFFFFF;
      g.endColor = TruncToLow32(CheckNumber(state, 4)) & 0xFFFFFF;
      if (Present(state, 5)) {
        // The gradient keys of fills: angle, centre, balance, border and a colour list.
        CheckTable(state, 5);
        if (ErrorCode e = ReadGradientKeys(state, 5, g)) return e;
      }
      s.gradient = g;
      break;
    }
    case gfx::kFillTexture:
      CheckArgCount(state, 2, 4);
      s.textureBrush = CheckInteger(state, 2);
      s.textureX = OptInteger(state, 3, 0);
      s.textureY = OptInteger(state, 4, 0);
      break;
    default:
      return ERR_WRONGUSAGE;
  }
  s.fillStyle = style;
  return 0;
}

// SetFormStyle(style[, ...])
int CmdSetFormStyle(VMState* state) {
  CheckArgCount(state, 1, 0);
  gfx::draw::DrawStyle& s = DrawData(state).style;
  const int32_t style = CheckInteger(state, 1);
  const int count = GetTop(state);
  if (style & gfx::draw::kFormNormal) {
    s.formStyle = gfx::draw::kFormNormal;
    return 0;
  }
  if (style == gfx::draw::kFormShadow) {
    CheckArgCount(state, 1, 4);
    if (count >= 2) s.shadowColor = TruncToLow32(CheckNumber(state, 2));
    if (count >= 3) s.shadowSize = gfx::draw::ClampStyleSize(CheckInteger(state, 3));
    if (count >= 4) s.shadowDir = gfx::draw::NormalizeShadowDirection(CheckInteger(state, 4));
  } else if (style == gfx::draw::kFormEdge) {
    CheckArgCount(state, 1, 3);
    if (count >= 2) s.edgeColor = TruncToLow32(CheckNumber(state, 2));
    if (count >= 3) s.edgeSize = gfx::draw::ClampStyleSize(CheckInteger(state, 3));
  } else if (count > 1) {
    return ERR_TOOMANYARGS;
  }
  s.formStyle |= style;
  return 0;
}

// SetLineWidth(width)
int CmdSetLineWidth(VMState* state) {
  CheckArgCount(state, 1, 1);
  const int32_t width = CheckInteger(state, 1);
  if (width <= 0) return ERR_WRONGUSAGE;
  DrawData(state).style.lineWidth = width;
  return 0;
}

}  // namespace tembrovia
