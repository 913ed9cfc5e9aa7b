// The draw-tag parser on tables of any keys and values, and the shape engine on whatever
// requests such tags and the drawing commands can make: outlines, transforms, canvases, fast
// boxes, direct lines and clip regions. Nothing may read or write outside a picture, and a
// rendered shape is as large as its canvas says.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "../files/fuzz_vm.h"
#include "gfx/bitmap/clip_region.h"
#include "gfx/draw/direct_line.h"
#include "gfx/draw/render_shape.h"
#include "lib/core/draw_tags.h"

namespace tembrovia {
namespace {

// Keys are drawn from this list with replacement, so one key may be set several times and
// overwrite its earlier value.
constexpr const char* kKeys[] = {
    "scalex", "scaley", "width", "height", "rotate", "transform", "smoothscale", "anchorx",
    "anchory", "hidden", "transparency", "tint", "tintcolor", "insertpos", "shadow",
    "shadowcolor", "shadowdir", "shadowsize", "shadowradius", "shadowsigma", "border",
    "bordercolor", "bordersize", "edgecolor", "edgesize", "outlinethickness", "filters", "name",
    "other"};

// NaN, ±1e300, infinity and small integers in [-3, 3] each come one time in seven; the rest are
// finite values in ±1000.
double Number(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return in.ConsumeBool() ? 1e300 : -1e300;
    case 2: return std::numeric_limits<double>::infinity();
    case 3: return in.ConsumeIntegralInRange(-3, 3);
    default: return in.ConsumeFloatingPointInRange(-1000.0, 1000.0);
  }
}

void PushValue(VMState* state, FuzzedDataProvider& in, int depth) {
  // The table case, 5, is reachable only at depth 0, so tables nest at most one level deep. Cases
  // 3 and 4 fall to the default and push numbers.
  switch (in.ConsumeIntegralInRange(0, depth > 0 ? 4 : 5)) {
    case 0: PushBoolean(state, in.ConsumeBool()); break;
    case 1: {
      const std::string text = in.ConsumeRandomLengthString(300);
      PushStringView(state, text);
      break;
    }
    case 2: PushNil(state); break;
    case 5: {
      NewTable(state);
      const int count = in.ConsumeIntegralInRange(0, 6);
      for (int i = 0; i < count; ++i) {
        PushValue(state, in, depth + 1);
        // Indices from -1 to 5 include zero and a negative, and repeats overwrite entries.
        RawSetI(state, -2, in.ConsumeIntegralInRange(-1, 5));
      }
      break;
    }
    default: PushNumber(state, Number(in)); break;
  }
}

void FuzzTags(FuzzedDataProvider& in) {
  RunInFuzzState([&](VMState* state) {
    NewTable(state);
    const int count = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < count; ++i) {
      PushValue(state, in, 0);
      SetField(state, 1, kKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)]);
    }
    DrawTags tags;
    const uint32_t flags = in.ConsumeIntegralInRange<uint32_t>(0, 7);
    // A rejected table is allowed. Only what a successful read returns is checked.
    if (ReadDrawTagsFrom(state, 1, flags, DrawTags{}, tags) != ERR_NONE) return;
    const DrawTagTransform& t = tags.transform;
    // Written as a negated range test, so a NaN anchor aborts as well.
    if (!(t.anchorX >= 0 && t.anchorX <= 1 && t.anchorY >= 0 && t.anchorY <= 1)) std::abort();
    if (tags.style.transparency < 0 || tags.style.transparency > 255) std::abort();
    if (tags.style.name.size() > 255) std::abort();
    for (double m : t.matrix)
      if (!std::isfinite(m)) std::abort();
  });
}

// Mostly small: a large canvas costs much time and finds little more.
int32_t Size(FuzzedDataProvider& in) {
  // Fifteen times in sixteen the size is in [-2, 60]; otherwise it is in [-100, 1500]. Both ranges
  // include zero and negatives.
  return in.ConsumeIntegralInRange(0, 15) != 0 ? in.ConsumeIntegralInRange(-2, 60)
                                                : in.ConsumeIntegralInRange(-100, 1500);
}

void FuzzShape(FuzzedDataProvider& in) {
  using namespace gfx::draw;
  static constexpr int32_t kTypes[] = {kShapeBox, kShapeCircle, kShapeEllipse, kShapeLine,
                                       kShapePolygon, kShapeArc, 99};
  ShapeRequest r;
  r.type = kTypes[in.ConsumeIntegralInRange<size_t>(0, std::size(kTypes) - 1)];
  r.x = in.ConsumeIntegralInRange(-300, 300);
  r.y = in.ConsumeIntegralInRange(-300, 300);
  r.width = Size(in);
  r.height = Size(in);
  for (int32_t& c : r.corners) c = in.ConsumeIntegralInRange(-10, 200);
  r.startAngle = in.ConsumeIntegralInRange(-10, 800);
  r.endAngle = in.ConsumeIntegralInRange(-10, 800);
  r.clockwise = in.ConsumeBool();
  const int vertices = in.ConsumeIntegralInRange(0, 40);
  // Coordinates are pushed as x, y pairs, for 0 to 40 points.
  for (int i = 0; i < 2 * vertices; ++i) r.vertices.push_back(in.ConsumeFloatingPointInRange(-200.0, 200.0));
  r.lineEnd = {in.ConsumeIntegralInRange(-300, 300), in.ConsumeIntegralInRange(-300, 300)};
  r.thickness = in.ConsumeIntegralInRange(-5, 200);
  r.color = in.ConsumeIntegral<uint32_t>();
  r.style.fillStyle = in.ConsumeIntegralInRange(-1, 4);
  r.style.formStyle = in.ConsumeIntegral<uint8_t>();
  r.style.edgeSize = in.ConsumeIntegralInRange(-5, 100);
  r.style.edgeColor = in.ConsumeIntegral<uint32_t>();
  r.style.shadowSize = in.ConsumeIntegralInRange(-5, 100);
  r.style.shadowDir = in.ConsumeIntegralInRange(-2, 9);
  r.style.shadowColor = in.ConsumeIntegral<uint32_t>();
  r.style.lineWidth = in.ConsumeIntegralInRange(-3, 90);
  r.style.gradient.style = in.ConsumeIntegralInRange(2, 4);
  if (in.ConsumeBool()) {
    double m[4];
    ScaleRotationMatrix(in.ConsumeFloatingPointInRange(-4.0, 4.0) + 0.01,
                        in.ConsumeFloatingPointInRange(-4.0, 4.0) + 0.01,
                        in.ConsumeFloatingPointInRange(-720.0, 720.0), m);
    r.transform.matrix = {m[0], m[1], m[2], m[3]};
    r.transform.anchorX = in.ConsumeFloatingPointInRange(0.0, 1.0);
    r.transform.anchorY = in.ConsumeFloatingPointInRange(0.0, 1.0);
  }
  // The texture stays owned here until the function returns, and the request only borrows it, half
  // the time.
  std::unique_ptr<gfx::PixelBuffer> texture;
  if (gfx::CreatePixelBuffer(in.ConsumeIntegralInRange(1, 9), in.ConsumeIntegralInRange(1, 9),
                             texture) == ERR_NONE && in.ConsumeBool())
    r.texture = texture.get();
  r.smoothTexture = in.ConsumeBool();

  RenderedShape out;
  // A rendered picture's mask and alpha planes must match its pixel size.
  if (RenderShape(r, {}, out) == ERR_NONE && out.picture.pixels) {
    const gfx::Bitmap& b = out.picture;
    if ((b.mask && (b.mask->width != b.Width() || b.mask->height != b.Height())) ||
        (b.alpha && (b.alpha->width != b.Width() || b.alpha->height != b.Height())))
      std::abort();
  }
  std::unique_ptr<gfx::PixelBuffer> target;
  if (gfx::CreatePixelBuffer(64, 48, target) != ERR_NONE) return;
  // The clip may lie partly or wholly outside the 64×48 target and may have a negative width or
  // height.
  const ClipRect clip{in.ConsumeIntegralInRange(-80, 80), in.ConsumeIntegralInRange(-80, 80),
                      in.ConsumeIntegralInRange(-5, 100), in.ConsumeIntegralInRange(-5, 100)};
  (void)DrawFastBoxDirect(r, {}, *target, clip);
  DrawLineDirect(*target, clip, {r.x, r.y}, r.lineEnd, r.color);

  std::unique_ptr<gfx::MaskPlane> mask;
  const int32_t mw = in.ConsumeIntegralInRange(1, 40), mh = in.ConsumeIntegralInRange(1, 40);
  if (gfx::CreateMaskPlane(mw, mh, false, mask) != ERR_NONE) return;
  gfx::ClipRegion region;
  const bool withMask = in.ConsumeBool();
  // With a mask, the region takes the mask's size; without one, it takes the clip's.
  if (gfx::MakeClipRegion(clip.x, clip.y, withMask ? mw : clip.width, withMask ? mh : clip.height,
                          withMask ? mask.get() : nullptr, 64, 48, region) != ERR_NONE)
    return;
  // Whatever the input, the region must lie within the 64×48 target.
  if (region.rect.x < 0 || region.rect.y < 0 || region.rect.x + region.rect.width > 64 ||
      region.rect.y + region.rect.height > 48)
    std::abort();
  // The probe grid starts at -2 on both axes, so points left of and above the target are queried
  // too.
  for (int32_t y = -2; y < 50; y += 7)
    for (int32_t x = -2; x < 66; x += 5) (void)region.Allows(x, y);
}

}  // namespace
}  // namespace tembrovia

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // The first byte chooses between the tag parser and the shape engine, so each input exercises
  // only one of them.
  if (in.ConsumeBool()) tembrovia::FuzzTags(in);
  else tembrovia::FuzzShape(in);
  return 0;
}
