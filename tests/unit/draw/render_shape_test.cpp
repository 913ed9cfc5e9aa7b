/*
 * Tests the shape renderer by making its drawing paths agree with each other and with fixed pixel
 * values. Small helpers build box and circle requests, a two-pixel texture, read transparency from
 * whichever plane a picture carries, compare two rendered shapes, and blit a picture onto a buffer
 * the way a display would. The seeded random tests draw one request twice, through the fast-box
 * path and the general coverage path, or straight onto a display and through the picture and then
 * a blit, and require the same pixels. The rest pin canvas growth, thickness clamping, texture
 * scaling, gradients, alpha rules and the error codes for bad input.
 */
#include <gtest/gtest.h>

#include <random>
#include <span>

#include "gfx/bitmap/blend.h"
#include "gfx/draw/render_shape.h"

namespace tembrovia::gfx::draw {
namespace {

// Builds an opaque, colour-filled box; every field not set here keeps its ShapeRequest default, so
// callers change only what a test needs.
ShapeRequest Box(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
  ShapeRequest r;
  r.type = kShapeBox;
  r.x = x;
  r.y = y;
  r.width = w;
  r.height = h;
  r.color = color;
  r.style.fillStyle = kFillColor;
  return r;
}

ShapeRequest Circle(int32_t x, int32_t y, int32_t radius, uint32_t color) {
  // A circle of radius r is given by its bounding square of side 2r + 1, so radius 10 gives 21 x
  // 21 with the centre at offset 10 from the request's x and y.
  ShapeRequest r = Box(x, y, 2 * radius + 1, 2 * radius + 1, color);
  r.type = kShapeCircle;
  return r;
}

// A 2 x 1 texture: 0x111111 then 0x222222.
std::unique_ptr<PixelBuffer> TwoPixelTile() {
  std::unique_ptr<PixelBuffer> tile;
  // Gives null when the buffer cannot be made; every caller asserts a non-null tile before using
  // it.
  if (CreatePixelBuffer(2, 1, tile) != ERR_NONE) return nullptr;
  tile->At(0, 0) = 0x111111;
  tile->At(1, 0) = 0x222222;
  return tile;
}

// Reads the alpha plane when the picture has one, otherwise maps the mask bit to 0 or 255; a
// picture with neither plane is not expected here.
int32_t Transparency(const Bitmap& b, int32_t x, int32_t y) {
  if (b.alpha) return b.alpha->Row(y)[x];
  return b.mask->Get(x, y) ? 255 : 0;
}

// Two rendered shapes match when their placement, size and kind of transparency plane agree and
// every pixel has the same transparency; colours are compared only where transparency is non-zero,
// because colour under a fully transparent pixel never reaches the display.
bool SamePicture(const RenderedShape& a, const RenderedShape& b) {
  // The double negation compares presence only: both pictures must carry an alpha plane or both
  // must lack one.
  if (a.x != b.x || a.y != b.y || a.picture.Width() != b.picture.Width() ||
      a.picture.Height() != b.picture.Height() || !a.picture.alpha != !b.picture.alpha)
    return false;
  for (int32_t y = 0; y < a.picture.Height(); ++y)
    for (int32_t x = 0; x < a.picture.Width(); ++x) {
      const int32_t t = Transparency(a.picture, x, y);
      if (t != Transparency(b.picture, x, y)) return false;
      if (t && a.picture.pixels->At(x, y) != b.picture.pixels->At(x, y)) return false;
    }
  return true;
}

TEST(RenderShape, CircleAtOriginCoversItsBoxNotTheCentre) {
  RenderedShape out;
  ASSERT_EQ(RenderShape(Circle(0, 0, 10, 0xFF0000), {}, out), ERR_NONE);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 0);
  ASSERT_EQ(out.picture.Width(), 21);
  ASSERT_EQ(out.picture.Height(), 21);
  ASSERT_TRUE(out.picture.mask);
  // The request's 0, 0 is the top-left of the bounding square, not the centre, so the filled
  // centre lands at picture 10, 10 while the square's corners stay outside the circle.
  EXPECT_EQ(Transparency(out.picture, 10, 10), 255);
  EXPECT_EQ(out.picture.pixels->At(10, 10), 0xFF0000u);
  EXPECT_EQ(Transparency(out.picture, 20, 10), 255);  // the vertex at three o'clock
  EXPECT_EQ(Transparency(out.picture, 0, 0), 0);
  EXPECT_EQ(Transparency(out.picture, 20, 20), 0);
}

// A random fast box at -20..maxPos: a colour translucent half the time, one of `fills`, and
// each half the time a shadow (translucent half the time) and an edge (translucent half the
// time with translucentEdge).
ShapeRequest RandomFastBox(std::mt19937& rng, int32_t maxPos, std::span<const int32_t> fills,
                           bool translucentEdge) {
  // Positions start at -20 so many boxes hang off the top or left; the eight values of dir cover
  // the shadow directions.
  std::uniform_int_distribution<int32_t> size(1, 30), pos(-20, maxPos), flag(0, 1), dir(0, 7);
  std::uniform_int_distribution<int32_t> fill(0, static_cast<int32_t>(fills.size()) - 1);
  std::uniform_int_distribution<uint32_t> color(0, 0xFFFFFF), alpha(0, 255);
  ShapeRequest r = Box(pos(rng), pos(rng), size(rng), size(rng), color(rng));
  // The top byte carries transparency, so OR-ing a random byte there makes the colour translucent
  // in half the cases.
  if (flag(rng)) r.color |= alpha(rng) << 24;
  r.style.fillStyle = fills[fill(rng)];
  if (flag(rng)) {
    r.style.formStyle |= kFormShadow;
    r.style.shadowDir = dir(rng);
    // Modulo plus one keeps shadow sizes in 1..6 and, below, edge sizes in 1..5.
    r.style.shadowSize = size(rng) % 6 + 1;
    r.style.shadowColor = color(rng) | (flag(rng) ? alpha(rng) << 24 : 0);
  }
  if (flag(rng)) {
    r.style.formStyle |= kFormEdge;
    r.style.edgeSize = size(rng) % 5 + 1;
    r.style.edgeColor = color(rng);
    if (translucentEdge && flag(rng)) r.style.edgeColor |= alpha(rng) << 24;
  }
  return r;
}

TEST(RenderShape, FastBoxEqualsTheCoveragePath) {
  // A fixed seed makes each of the 300 cases reproducible; the failure message prints the case
  // index and its main fields.
  std::mt19937 rng(16);
  const int32_t fills[] = {kFillNone, kFillColor};
  for (int32_t i = 0; i < 300; ++i) {
    const ShapeRequest r = RandomFastBox(rng, 20, fills, false);
    // With fills limited to none and plain colour every random box must qualify for the fast path,
    // or the comparison would test nothing.
    ASSERT_TRUE(IsFastBox(r));
    RenderedShape fast, general;
    // The first option chooses the fast-box path, true here and false in the next call, so the two
    // pictures come from the two implementations.
    ASSERT_EQ(RenderShape(r, {true, nullptr}, fast), ERR_NONE);
    ASSERT_EQ(RenderShape(r, {false, nullptr}, general), ERR_NONE);
    ASSERT_TRUE(SamePicture(fast, general))
        << "case " << i << " fill " << r.style.fillStyle << " form " << r.style.formStyle << " "
        << r.width << "x" << r.height << " color " << std::hex << r.color;
  }
}

TEST(RenderShape, DirectFastBoxEqualsThePictureBlittedThrough) {
  // Opaque colours: the direct path and the picture path give the same display pixels.
  ShapeRequest r = Box(3, 2, 6, 5, 0x123456);
  r.style.formStyle = kFormShadow | kFormEdge;
  r.style.edgeSize = 1;
  r.style.edgeColor = 0xABCDEF;
  r.style.shadowSize = 2;
  r.style.shadowColor = 0x010203;
  std::unique_ptr<PixelBuffer> direct;
  ASSERT_EQ(CreatePixelBuffer(16, 16, direct), ERR_NONE);
  // The display starts cleared, so any pixel the shape does not cover must still read 0 below.
  ClearPixelBuffer(*direct, false);
  ASSERT_EQ(DrawFastBoxDirect(r, {}, *direct, ClipRect{}), ERR_NONE);
  RenderedShape shape;
  ASSERT_EQ(RenderShape(r, {}, shape), ERR_NONE);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      // Display coordinates are shifted into picture coordinates; a pixel counts as covered only
      // if it lies inside the picture and is not fully transparent.
      const int32_t px = x - shape.x, py = y - shape.y;
      const bool inside = px >= 0 && py >= 0 && px < shape.picture.Width() &&
                          py < shape.picture.Height() && Transparency(shape.picture, px, py);
      EXPECT_EQ(direct->At(x, y), inside ? shape.picture.pixels->At(px, py) : 0u) << x << "," << y;
    }
  // An edge of size 1 widens the 6 x 5 box at 3, 2 by one pixel on each side, so its top-left
  // corner is 2, 1; the box ends at 8, 6 and the shadow of size 2 reaches 10, 8.
  EXPECT_EQ(direct->At(3 - 1, 2 - 1), 0xABCDEFu);  // the edge's top-left corner
  EXPECT_EQ(direct->At(3 + 6 + 1, 2 + 5 + 1), 0x010203u);  // the shadow's bottom-right corner
}

// The shape's picture blitted onto `dst` at its place, inside `clip`: copied where its mask is
// set, blended through its alpha plane.
void BlitPicture(const RenderedShape& shape, PixelBuffer& dst, const ClipRect& clip) {
  // Clipping to the intersection of the clip and the buffer keeps every write inside dst even when
  // the picture hangs off the edge.
  const PixelRect inside = Intersect({clip.x, clip.y, clip.width, clip.height},
                                     {0, 0, dst.width, dst.height});
  for (int32_t py = 0; py < shape.picture.Height(); ++py)
    for (int32_t px = 0; px < shape.picture.Width(); ++px) {
      const int32_t x = shape.x + px, y = shape.y + py;
      if (!inside.Contains(x, y)) continue;
      const uint32_t s = shape.picture.pixels->At(px, py);
      uint32_t& d = dst.At(x, y);
      // An alpha plane is blended with BlendPixel; a mask copies the colour where set and leaves
      // the rest untouched.
      if (shape.picture.alpha) d = BlendPixel(s, d, shape.picture.alpha->Row(py)[px]);
      else if (shape.picture.mask->Get(px, py)) d = s;
    }
}

TEST(RenderShape, DirectFastBoxEqualsThePictureBlittedThroughOrRefuses) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> size(1, 30), pos(-20, 40);
  std::uniform_int_distribution<uint32_t> color(0, 0xFFFFFF);
  const std::unique_ptr<PixelBuffer> tile = TwoPixelTile();
  ASSERT_NE(tile, nullptr);
  const int32_t fills[] = {kFillColor, kFillNone, kFillGradient, kFillTexture};
  int32_t translucentDrawn = 0, refused = 0;
  for (int32_t i = 0; i < 400; ++i) {
    ShapeRequest r = RandomFastBox(rng, 40, fills, true);
    r.texture = tile.get();
    // Clips are placed anywhere in -20..40 with even sizes 2..60, so many cut the box partly or
    // wholly away.
    const ClipRect clip{pos(rng), pos(rng), size(rng) * 2, size(rng) * 2};
    std::unique_ptr<PixelBuffer> direct, blitted;
    ASSERT_EQ(CreatePixelBuffer(48, 40, direct), ERR_NONE);
    ASSERT_EQ(CreatePixelBuffer(48, 40, blitted), ERR_NONE);
    // Both buffers get the same random background, so any difference in how translucent pixels
    // blend shows up in the comparison.
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 48; ++x) direct->At(x, y) = blitted->At(x, y) = color(rng);
    PixelRect area;
    // FastBoxDirectArea predicts whether the direct draw will accept the request; the draw must
    // return the same code for every case.
    const ErrorCode planned = FastBoxDirectArea(r, {}, area);
    ASSERT_EQ(DrawFastBoxDirect(r, {}, *direct, clip), planned) << "case " << i;
    // Any colour with a non-zero top byte is translucent.
    const bool translucent =
        (r.color >> 24) || (r.style.shadowColor >> 24) || (r.style.edgeColor >> 24);
    if (planned) {
      // Refused only where translucent items lie over each other.
      EXPECT_EQ(planned, ERR_WRONGUSAGE);
      // A refusal is allowed only when something translucent meets a shadow or an edge, the case
      // where composing on the picture first and blending once gives a different result.
      EXPECT_TRUE(translucent && (r.style.formStyle & (kFormShadow | kFormEdge))) << "case " << i;
      ++refused;
      continue;
    }
    translucentDrawn += translucent;
    RenderedShape shape;
    ASSERT_EQ(RenderShape(r, {}, shape), ERR_NONE);
    // On success the predicted area must equal the rendered picture's placement and size.
    EXPECT_EQ(area, (PixelRect{shape.x, shape.y, shape.picture.Width(), shape.picture.Height()}))
        << "case " << i;
    BlitPicture(shape, *blitted, clip);
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 48; ++x)
        ASSERT_EQ(direct->At(x, y) & 0xFFFFFF, blitted->At(x, y) & 0xFFFFFF)
            << "case " << i << " at " << x << "," << y << " fill " << r.style.fillStyle
            << " form " << r.style.formStyle << " colour " << std::hex << r.color;
  }
  // Both thresholds make sure the 400 cases exercise translucent direct drawing and refusal often
  // enough for the test to mean something.
  EXPECT_GT(translucentDrawn, 20);
  EXPECT_GT(refused, 20);
}

TEST(RenderShape, DirectFastBoxRefusesATranslucentBodyOverItsShadow) {
  // On the picture the two compose first (opacity 190 of a grey 126) and blend once over the
  // black below: 93; painted in turn they would give 126.
  ShapeRequest r = Box(0, 0, 4, 4, 0x80FFFFFF);
  r.style.formStyle = kFormShadow;
  r.style.shadowSize = 1;
  r.style.shadowDir = kShadowSouthEast;
  r.style.shadowColor = 0x80000000;
  std::unique_ptr<PixelBuffer> display;
  ASSERT_EQ(CreatePixelBuffer(8, 8, display), ERR_NONE);
  ClearPixelBuffer(*display, false);
  EXPECT_EQ(DrawFastBoxDirect(r, {}, *display, ClipRect{}), ERR_WRONGUSAGE);
  // A refused draw leaves the display as it was, still 0 at a pixel the shape would cover.
  EXPECT_EQ(display->At(2, 2), 0u);
  PixelRect area;
  EXPECT_EQ(FastBoxDirectArea(r, {}, area), ERR_WRONGUSAGE);
  RenderedShape shape;
  ASSERT_EQ(RenderShape(r, {}, shape), ERR_NONE);
  BlitPicture(shape, *display, ClipRect{});
  // Multiplying by 0x010101 repeats the grey level 93 in all three channels.
  EXPECT_EQ(display->At(2, 2), 93u * 0x010101u);
  // Either one alone is drawn directly.
  r.style.formStyle = 0;
  // With the shadow removed the translucent body alone is accepted.
  EXPECT_EQ(DrawFastBoxDirect(r, {}, *display, ClipRect{}), ERR_NONE);
}

TEST(RenderShape, TransparentColourBlendsByTheRule) {
  std::unique_ptr<PixelBuffer> display;
  ASSERT_EQ(CreatePixelBuffer(8, 8, display), ERR_NONE);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) display->At(x, y) = 0x204060;
  // A top byte of 0x80 gives opacity 255 - 128 = 127, which the expected value below passes to
  // BlendChannel; 0xC0 likewise gives the 63 used further down.
  ASSERT_EQ(DrawFastBoxDirect(Box(2, 2, 3, 3, 0x80FF0000), {}, *display, ClipRect{}), ERR_NONE);
  const uint32_t expected = (static_cast<uint32_t>(BlendChannel(0xFF, 0x20, 127)) << 16) |
                            (static_cast<uint32_t>(BlendChannel(0, 0x40, 127)) << 8) |
                            static_cast<uint32_t>(BlendChannel(0, 0x60, 127));
  EXPECT_EQ(display->At(3, 3), expected);
  // The box covers 2..4 on each axis, so 1, 1 keeps its background.
  EXPECT_EQ(display->At(1, 1), 0x204060u);
  // On the shape's own picture the colour stays whole and the opacity goes to the alpha plane.
  RenderedShape shape;
  ASSERT_EQ(RenderShape(Box(0, 0, 3, 3, 0x80FF0000), {false, nullptr}, shape), ERR_NONE);
  ASSERT_TRUE(shape.picture.alpha);
  EXPECT_EQ(shape.picture.alpha->Row(1)[1], 127);
  EXPECT_EQ(shape.picture.pixels->At(1, 1), 0xFF0000u);
}

TEST(RenderShape, TranslucentBodyKeepsTheOpaqueShadowBeneath) {
  ShapeRequest r = Box(0, 0, 10, 10, 0xC0FFFFFF);  // opacity 63
  r.style.formStyle = kFormShadow;
  r.style.shadowSize = 4;
  r.style.shadowDir = kShadowSouthEast;
  r.style.shadowColor = 0x000000;
  // Both the fast and the general path must keep the opaque shadow under the body.
  for (bool fast : {true, false}) {
    RenderedShape out;
    ASSERT_EQ(RenderShape(r, {fast, nullptr}, out), ERR_NONE);
    ASSERT_TRUE(out.picture.alpha);
    EXPECT_EQ(out.picture.alpha->Row(6)[6], 255);  // body over shadow
    EXPECT_EQ(out.picture.alpha->Row(1)[1], 63);   // body alone
    // The body covers 0..9 and the shadow shifted south-east by 4 covers 4..13, so 6, 6 lies in
    // both, 1, 1 only in the body and 12, 12 only in the shadow.
    EXPECT_EQ(out.picture.alpha->Row(12)[12], 255);  // shadow alone
    // Where the body lies over the opaque black shadow, the colour is white blended over black at
    // opacity 63.
    EXPECT_EQ(out.picture.pixels->At(6, 6), static_cast<uint32_t>(BlendChannel(255, 0, 63)) * 0x010101u);
  }
}

TEST(RenderShape, CanvasGrowsForEdgeShadowAndAntialias) {
  ShapeRequest r = Circle(50, 60, 10, 0xFF);
  r.style.formStyle = kFormEdge | kFormShadow | kFormAntialias;
  r.style.edgeSize = 3;
  r.style.shadowSize = 5;
  r.style.shadowDir = kShadowNorthWest;
  RenderedShape out;
  ASSERT_EQ(RenderShape(r, {}, out), ERR_NONE);
  // The 21-pixel square grows by 16 in each direction; the left and top margin of 10 is edge 3,
  // the north-west shadow 5 and 2 more, which puts the centre at 20.
  EXPECT_EQ(out.picture.Width(), 21 + 6 + 5 + 5);
  EXPECT_EQ(out.picture.Height(), 21 + 6 + 5 + 5);
  EXPECT_EQ(out.x, 50 - 3 - 5 - 2);
  EXPECT_EQ(out.y, 60 - 3 - 5 - 2);
  ASSERT_TRUE(out.picture.alpha);
  const int32_t cx = 2 + 5 + 3 + 10;
  EXPECT_EQ(out.picture.alpha->Row(cx)[cx], 255);
  EXPECT_EQ(out.picture.pixels->At(cx, cx), 0xFFu);
  // Somewhere on the anti-aliased rim a partial coverage shows.
  bool partial = false;
  for (int32_t x = 0; x < out.picture.Width(); ++x) {
    // Three rows from the bottom the anti-aliased rim crosses the row, so some pixel there must be
    // partly covered.
    const int32_t a = out.picture.alpha->Row(out.picture.Height() - 3)[x];
    partial |= a > 0 && a < 255;
  }
  EXPECT_TRUE(partial);
}

// A full-screen ellipse must render whole; 960, 1079 is the bottom row at the centre and must be
// covered.
TEST(RenderShape, FullHdFilledShapeNeedsNoFixedScratchBuffer) {
  ShapeRequest r = Box(0, 0, 1920, 1080, 0x00FF00);
  r.type = kShapeEllipse;
  RenderedShape out;
  ASSERT_EQ(RenderShape(r, {}, out), ERR_NONE);
  EXPECT_EQ(out.picture.Width(), 1920);
  EXPECT_EQ(Transparency(out.picture, 960, 540), 255);
  EXPECT_EQ(Transparency(out.picture, 960, 1079), 255);
  EXPECT_EQ(Transparency(out.picture, 0, 0), 0);
}

TEST(RenderShape, LineThicknessIsClampedAfterTheTransform) {
  ShapeTransform scaled;
  scaled.matrix = {10, 0, 0, 10};
  // The thickness after scaling is held in 1..64: 100 becomes 64, 0 becomes 1, 10 scaled by 10
  // becomes 64 and 10 scaled by 0.01 becomes 1.
  EXPECT_EQ(EffectiveThickness(100, ShapeTransform{}), 64);
  EXPECT_EQ(EffectiveThickness(0, ShapeTransform{}), 1);
  EXPECT_EQ(EffectiveThickness(10, scaled), 64);
  scaled.matrix = {0.01, 0, 0, 0.01};
  EXPECT_EQ(EffectiveThickness(10, scaled), 1);
  scaled.matrix = {2.5, 0, 0, 1};
  EXPECT_EQ(EffectiveThickness(3, scaled), 8);  // round(7.5)
}

TEST(RenderShape, ThickLineCanvasAndOutlineBox) {
  ShapeRequest r;
  r.type = kShapeLine;
  r.x = 10;
  r.y = 10;
  r.lineEnd = {30, 10};
  // Thickness 100 is clamped to 64, so the canvas widens by 64 and starts 32 left of the line.
  r.thickness = 100;
  r.color = 0xFF;
  RenderedShape out;
  ASSERT_EQ(RenderShape(r, {}, out), ERR_NONE);
  // The line runs from x 10 to 30 inclusive, 21 pixels, plus 32 on each side.
  EXPECT_EQ(out.picture.Width(), 21 + 64);
  EXPECT_EQ(out.x, 10 - 32);
  // In picture coordinates the line lies on row 32, so row 63 is 31 below it, still inside the
  // half-thickness of 32.
  EXPECT_EQ(Transparency(out.picture, 32 + 10, 32 + 31), 255);  // 31 below the line: inside
  EXPECT_EQ(Transparency(out.picture, 0, 0), 0);  // beyond the round end
  ShapeRequest box = Box(0, 0, 5, 4, 0xFF);
  box.style.fillStyle = kFillNone;
  // With no fill the box is an outline: its corner pixels are set and the interior clear.
  ASSERT_EQ(RenderShape(box, {false, nullptr}, out), ERR_NONE);
  EXPECT_EQ(Transparency(out.picture, 0, 0), 255);
  EXPECT_EQ(Transparency(out.picture, 4, 3), 255);
  EXPECT_EQ(Transparency(out.picture, 2, 2), 0);
}

TEST(RenderShape, BadSizesAndMissingTexture) {
  RenderedShape out;
  // A zero width is refused as wrong usage.
  EXPECT_EQ(RenderShape(Box(0, 0, 0, 5, 0), {}, out), ERR_WRONGUSAGE);
  ShapeRequest tex = Box(0, 0, 5, 5, 0);
  tex.style.fillStyle = kFillTexture;
  // A texture fill with no texture attached fails with ERR_FINDBRUSH.
  EXPECT_EQ(RenderShape(tex, {}, out), ERR_FINDBRUSH);
  ShapeRequest arc = Circle(0, 0, 5, 0);
  arc.type = kShapeArc;
  arc.startAngle = arc.endAngle = 30;
  // Equal start and end angles succeed but produce an empty picture with no pixel buffer.
  EXPECT_EQ(RenderShape(arc, {}, out), ERR_NONE);
  EXPECT_FALSE(out.picture.pixels);
  // Equal radii divide by nothing: a quarter pie of a circle.
  arc.startAngle = 0;
  arc.endAngle = 90;
  arc.style.fillStyle = kFillColor;
  ASSERT_EQ(RenderShape(arc, {}, out), ERR_NONE);
  ASSERT_TRUE(out.picture.pixels);
  // The circle of radius 5 has its centre at 5, 5; the quarter from 0 to 90 degrees covers 7, 7
  // and leaves 3, 3 clear.
  EXPECT_TRUE(out.picture.mask->Get(7, 7));   // below right of the centre
  EXPECT_FALSE(out.picture.mask->Get(3, 3));  // above left
}

TEST(RenderShape, TextureIsScaledByTheTransform) {
  ShapeRequest r = Box(0, 0, 8, 2, 0);
  r.style.fillStyle = kFillTexture;
  r.transform.matrix = {2, 0, 0, 1};
  const std::unique_ptr<PixelBuffer> tile = TwoPixelTile();
  ASSERT_NE(tile, nullptr);
  r.texture = tile.get();
  RenderedShape out;
  ASSERT_EQ(RenderShape(r, {}, out), ERR_NONE);
  // The box's corners 0 and 7 scale by 2 to 0 and 14, so the picture is 15 wide.
  ASSERT_EQ(out.picture.Width(), 15);  // the corners 0 and 7 scaled to 0 and 14
  // Scaled by 2, each texel covers two pixels and the two-texel tile repeats every four.
  const uint32_t expected[] = {0x111111, 0x111111, 0x222222, 0x222222, 0x111111};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(out.picture.pixels->At(x, 0), expected[x]) << x;
}

TEST(RenderShape, GradientAndTextureFillTheBodyBox) {
  ShapeRequest r = Box(0, 0, 4, 2, 0);
  r.style.fillStyle = kFillTexture;
  const std::unique_ptr<PixelBuffer> tile = TwoPixelTile();
  ASSERT_NE(tile, nullptr);
  r.texture = tile.get();
  RenderedShape out;
  ASSERT_EQ(RenderShape(r, {}, out), ERR_NONE);
  EXPECT_EQ(out.picture.pixels->At(0, 1), 0x111111u);
  EXPECT_EQ(out.picture.pixels->At(3, 0), 0x222222u);
  r.style.fillStyle = kFillGradient;
  r.height = 40;
  // The height of 40 gives the gradient enough rows to run from blue at the top to nearly black at
  // the bottom.
  ASSERT_EQ(RenderShape(r, {}, out), ERR_NONE);
  EXPECT_EQ(out.picture.pixels->At(0, 0), 0x0000FFu);  // blue at the top, black at the bottom
  EXPECT_LT(out.picture.pixels->At(0, 39), 0x10u);
}

}  // namespace
}  // namespace tembrovia::gfx::draw
