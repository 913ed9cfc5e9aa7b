// The layer engine: composed stacks pixel by pixel, the stack's order operations, shadows in
// each direction, the pending-rectangle merge rules and the collision table.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gfx/bitmap/blend.h"
#include "layers/collision.h"
#include "layers/compose.h"
#include "layers/layer_stack.h"
#include "layers/region_list.h"

namespace tembrovia::layers {
namespace {

// Background colour of every scene; a pixel reading kBack after composing means no layer covered
// it there.
constexpr uint32_t kBack = 0x101010;

// A layer showing its own solid picture of w x h at x, y.
std::unique_ptr<Layer> Solid(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color,
                             const char* name = "") {
  // Builds a brush-type layer whose own picture is a w x h buffer filled with one colour.
  // UpdateGeometry runs after size and position are set, so derived values such as drawnWidth
  // match them.
  auto layer = std::make_unique<Layer>();
  layer->type = kLayerBrush;
  EXPECT_EQ(gfx::CreatePixelBuffer(w, h, layer->contentImage.pixels), ERR_NONE);
  for (int32_t row = 0; row < h; ++row)
    for (int32_t col = 0; col < w; ++col) layer->contentImage.pixels->At(col, row) = color;
  layer->width = w;
  layer->height = h;
  layer->x = x;
  layer->y = y;
  layer->name = name;
  EXPECT_EQ(UpdateGeometry(*layer), ERR_NONE);
  return layer;
}

// Solid w x h buffer; a failed allocation is reported through EXPECT and the null pointer is
// returned as it stands.
std::unique_ptr<gfx::PixelBuffer> Buffer(int32_t w, int32_t h, uint32_t color) {
  std::unique_ptr<gfx::PixelBuffer> b;
  EXPECT_EQ(gfx::CreatePixelBuffer(w, h, b), ERR_NONE);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b->At(x, y) = color;
  return b;
}

// A 16 x 12 stack over a kBack background. The output starts as 0xDEAD, so any pixel ComposeRegion
// did not write still reads 0xDEAD.
struct Scene {
  LayerStack stack;
  std::unique_ptr<gfx::PixelBuffer> background = Buffer(16, 12, kBack);
  std::unique_ptr<gfx::PixelBuffer> out = Buffer(16, 12, 0xDEAD);

  // Position -1 puts the layer on top; the ASSERT only leaves Add, so callers keep running after a
  // failed insert.
  void Add(std::unique_ptr<Layer> layer, int32_t position = -1) {
    ASSERT_EQ(stack.Insert(std::move(layer), position), ERR_NONE);
  }
  // The default rectangle is the whole 16 x 12 picture.
  void Compose(Rect r = {0, 0, 16, 12}) {
    ComposeRegion(stack, background.get(), 16, 12, out.get(), r);
  }
  uint32_t At(int32_t x, int32_t y) const { return out->At(x, y); }
};

// Positions count from 1 at the bottom: green, added second, is position 2 and wins the overlap
// until Swap(1, 2) lifts red.
TEST(LayerCompose, OverlapZOrderHiddenAndTransparency) {
  Scene s;
  s.Add(Solid(1, 1, 4, 4, 0xFF0000, "red"));
  s.Add(Solid(3, 3, 4, 4, 0x00FF00, "green"));
  s.Compose();
  EXPECT_EQ(s.At(0, 0), kBack);
  EXPECT_EQ(s.At(1, 1), 0xFF0000u);
  EXPECT_EQ(s.At(3, 3), 0x00FF00u);  // the upper layer wins the overlap
  EXPECT_EQ(s.At(6, 6), 0x00FF00u);
  EXPECT_EQ(s.At(7, 7), kBack);

  s.stack.Swap(1, 2);
  s.Compose();
  EXPECT_EQ(s.At(3, 3), 0xFF0000u);

  s.stack.At(2)->hidden = true;  // red is on top now
  s.Compose();
  EXPECT_EQ(s.At(3, 3), 0x00FF00u);
  EXPECT_EQ(s.At(1, 1), kBack);

  s.stack.At(2)->hidden = false;
  // Opacity is 255 minus transparency, so 128 gives 127 (and 55 below gives 200).
  s.stack.At(2)->style.transparency = 128;  // opacity 127 through the blend rule
  s.Compose();
  EXPECT_EQ(s.At(3, 3), gfx::BlendPixel(0xFF0000, 0x00FF00, 127));
  EXPECT_EQ(s.At(1, 1), gfx::BlendPixel(0xFF0000, kBack, 127));
}

// Only set mask bits are drawn: bit 1 shows red while pixel 0 shows the background. The alpha
// layer's third pixel keeps alpha 0 and shows nothing.
TEST(LayerCompose, MaskAndAlphaPictures) {
  Scene s;
  auto masked = Solid(0, 0, 4, 1, 0xFF0000);
  ASSERT_EQ(gfx::CreateMaskPlane(4, 1, true, masked->contentImage.mask), ERR_NONE);
  masked->contentImage.mask->Set(1, 0, true);
  auto alpha = Solid(0, 2, 3, 1, 0x0000FF);
  ASSERT_EQ(gfx::CreateAlphaPlane(3, 1, true, alpha->contentImage.alpha), ERR_NONE);
  alpha->contentImage.alpha->Row(0)[0] = 255;
  alpha->contentImage.alpha->Row(0)[1] = 64;
  alpha->style.transparency = 55;  // opacity 200 scales the alpha
  s.Add(std::move(masked));
  s.Add(std::move(alpha));
  s.Compose();
  EXPECT_EQ(s.At(0, 0), kBack);
  EXPECT_EQ(s.At(1, 0), 0xFF0000u);
  EXPECT_EQ(s.At(0, 2), gfx::BlendPixel(0x0000FF, kBack, 200));
  // The layer's opacity scales the pixel's alpha: 64 * 200 / 255 = 50.
  EXPECT_EQ(s.At(1, 2), gfx::BlendPixel(0x0000FF, kBack, 64 * 200 / 255));
  EXPECT_EQ(s.At(2, 2), kBack);
}

// Rectangle {2, 2, 3, 3} covers pixels 2..4, so 1, 1 and 5, 5 keep 0xDEAD.
TEST(LayerCompose, OnlyTheRectangleIsWrittenAndClippedToTheDestination) {
  Scene s;
  s.Add(Solid(0, 0, 16, 12, 0x123456));
  s.Compose({2, 2, 3, 3});
  EXPECT_EQ(s.At(1, 1), 0xDEADu);
  EXPECT_EQ(s.At(2, 2), 0x123456u);
  EXPECT_EQ(s.At(5, 5), 0xDEADu);

  // A snapshot buffer of 4 x 4 that stands for stack area (10, 8)-(14, 12): a request far
  // past it writes only what lies inside.
  auto small = Buffer(4, 4, 0xAAAAAA);
  // The last two arguments place the destination at stack point (10, 8): the full-picture request
  // is cut to the 4 x 4 buffer, which lies wholly inside the 16 x 12 picture.
  ComposeRegion(s.stack, s.background.get(), 16, 12, small.get(), {0, 0, 16, 12}, 10, 8);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(small->At(x, y), 0x123456u);
  auto tiny = Buffer(2, 2, 0xAAAAAA);
  // From (15, 11) only the buffer's pixel 0, 0 lies inside the picture; the other three keep
  // 0xAAAAAA.
  ComposeRegion(s.stack, s.background.get(), 16, 12, tiny.get(), {0, 0, 16, 12}, 15, 11);
  EXPECT_EQ(tiny->At(0, 0), 0x123456u);
  EXPECT_EQ(tiny->At(1, 1), 0xAAAAAAu);  // outside the 16 x 12 picture: not written
}

// A zero width, a negative left edge and a null destination each leave the output untouched.
TEST(LayerCompose, BadRequestsAreReportsNotWrites) {
  Scene s;
  s.Add(Solid(0, 0, 4, 4, 0xFF));
  ComposeRegion(s.stack, s.background.get(), 16, 12, s.out.get(), {0, 0, 0, 4});
  ComposeRegion(s.stack, s.background.get(), 16, 12, s.out.get(), {-1, 0, 4, 4});
  ComposeRegion(s.stack, s.background.get(), 16, 12, nullptr, {0, 0, 4, 4});
  EXPECT_EQ(s.At(0, 0), 0xDEADu);
}

// scaleX 2 doubles the drawn width from 2 to 4, and the filter works on the transformed picture:
// invert turns 0x00FF00 into 0xFF00FF up to column 3, with column 4 past the layer.
TEST(LayerCompose, FiltersApplyToTransformedLayers) {
  Scene s;
  auto layer = Solid(0, 0, 2, 2, 0x00FF00);
  layer->transform.scaleX = 2;
  ASSERT_EQ(UpdateGeometry(*layer), ERR_NONE);
  EXPECT_EQ(layer->drawnWidth, 4);
  layer->style.filters[kFilterInvert].enabled = true;
  s.Add(std::move(layer));
  s.Compose();
  EXPECT_EQ(s.At(3, 1), 0xFF00FFu);
  EXPECT_EQ(s.At(4, 1), kBack);
}

// Each matrix is singular (1 * 4 - 2 * 2 = 0, or all zero) or not finite (a NaN, or a determinant
// of 1e616, past double's range).
TEST(LayerGeometry, SingularAndNonFiniteMatricesAreRefused) {
  auto layer = Solid(0, 0, 4, 4, 1);
  for (const gfx::Matrix2& m : {gfx::Matrix2{1, 2, 2, 4}, gfx::Matrix2{0, 0, 0, 0},
                                gfx::Matrix2{std::nan(""), 0, 0, 1},
                                gfx::Matrix2{1e308, 0, 0, 1e308}}) {
    layer->transform.matrix = m;
    layer->transform.matrixSet = true;
    EXPECT_EQ(UpdateGeometry(*layer), ERR_WRONGUSAGE);
  }
  // The transform is reset first so the refused matrix does not stay set; a 90 degree turn of a 4
  // x 4 layer keeps it 4 wide.
  layer->transform = {};
  layer->transform.rotate = 90;
  ASSERT_EQ(UpdateGeometry(*layer), ERR_NONE);
  EXPECT_EQ(layer->drawnWidth, 4);
}

// The 10 x 10 body at 20, 20 widened by radius 3 on each side gives 17, 17, 16 x 16, then moved by
// size 4. Direction 0 is up and each step turns 45 degrees clockwise, y growing downward: 2 is
// right, 4 down, 6 left.
TEST(LayerShadow, EachDirectionShiftsBySizeWidenedByRadius) {
  struct Case { int32_t dir; int32_t dx; int32_t dy; };
  const Case cases[] = {{0, 0, -4}, {1, 4, -4}, {2, 4, 0}, {3, 4, 4},
                        {4, 0, 4},  {5, -4, 4}, {6, -4, 0}, {7, -4, -4}};
  for (const Case& c : cases) {
    auto layer = Solid(20, 20, 10, 10, 0xFFFFFF);
    layer->style.shadow.on = true;
    layer->style.shadow.dir = c.dir;
    layer->style.shadow.size = 4;
    layer->style.shadow.radius = 3;
    const Rect r = layer->ShadowRect();
    EXPECT_EQ(r, (Rect{17 + c.dx, 17 + c.dy, 16, 16})) << "direction " << c.dir;
  }
}

// The body covers 10..19, so 24, 24 lies only in the shadow pushed 6 right and down. 12, 8 is
// above the body and outside the shadow.
TEST(LayerShadow, IsDrawnBehindTheBodyInTheShadowColour) {
  LayerStack stack;
  auto back = Buffer(40, 40, 0xFFFFFF);
  auto out = Buffer(40, 40, 0);
  auto layer = Solid(10, 10, 10, 10, 0xFF0000);
  layer->style.shadow = {true, 0x000000, 6, 3, 1, 0.3, 0};  // opaque black, south-east
  ASSERT_EQ(stack.Insert(std::move(layer), -1), ERR_NONE);
  ComposeRegion(stack, back.get(), 40, 40, out.get(), {0, 0, 40, 40});
  EXPECT_EQ(out->At(15, 15), 0xFF0000u);     // body over shadow
  EXPECT_EQ(out->At(24, 24), 0x000000u);     // shadow beyond the body, 6 right and down
  EXPECT_EQ(out->At(5, 5), 0xFFFFFFu);       // nothing up-left
  EXPECT_EQ(out->At(12, 8), 0xFFFFFFu);      // nothing above the body
}

// Pixel 4, 7 is one left of the body at 5, inside the 2-pixel border. Fade 0 and 256 both draw it
// blue; only fade 1 leaves the white background.
TEST(LayerBorder, FadeZeroDrawsFullAndFadeOneDrawsNothing) {
  for (int32_t fade : {0, 1, 256}) {
    LayerStack stack;
    auto back = Buffer(20, 20, 0xFFFFFF);
    auto out = Buffer(20, 20, 0);
    auto layer = Solid(5, 5, 6, 6, 0xFF0000);
    layer->style.border = {true, 0x0000FF, 2, fade};
    ASSERT_EQ(stack.Insert(std::move(layer), -1), ERR_NONE);
    ComposeRegion(stack, back.get(), 20, 20, out.get(), {0, 0, 20, 20});
    const uint32_t expected = fade == 1 ? 0xFFFFFFu : 0x0000FFu;
    EXPECT_EQ(out->At(4, 7), expected) << "fade " << fade;
    EXPECT_EQ(out->At(7, 7), 0xFF0000u);
  }
}

// layers() lists bottom first, so order() reads positions 1..5 and Swap(2, 5) exchanges b and e.
TEST(LayerStack, PositionsNamesAndReordering) {
  LayerStack stack;
  for (const char* n : {"a", "b", "c", "d", "e"}) ASSERT_EQ(stack.Insert(Solid(0, 0, 1, 1, 0, n), -1), ERR_NONE);
  auto order = [&] {
    std::string s;
    for (const auto& l : stack.layers()) s += l->name;
    return s;
  };
  // "C" is refused while "c" exists, and FindNamePosition("C") finds "c" at 3: names match
  // regardless of case.
  EXPECT_EQ(stack.Insert(Solid(0, 0, 1, 1, 0, "C"), -1), ERR_NAMEUSED);
  EXPECT_EQ(stack.FindNamePosition("C"), 3);
  stack.Swap(2, 5);  // LayerToFront on layer 2
  EXPECT_EQ(order(), "aecdb");
  stack.Swap(3, 4);  // neighbours
  EXPECT_EQ(order(), "aedcb");
  // Position 0 means the top: d, at 3 in "aedcb", moves to the end.
  EXPECT_TRUE(stack.MoveTo(3, 0));  // 0: the top
  EXPECT_EQ(order(), "aecbd");
  EXPECT_TRUE(stack.MoveTo(5, 1));
  EXPECT_EQ(order(), "daecb");
  EXPECT_TRUE(stack.MoveTo(2, 4));
  EXPECT_EQ(order(), "decab");
  // Moving a layer to its own position returns false.
  EXPECT_FALSE(stack.MoveTo(4, 4));
  ASSERT_EQ(stack.Insert(Solid(0, 0, 1, 1, 0, "x"), 2), ERR_NONE);
  EXPECT_EQ(order(), "dxecab");
  // A position past the end appends, as -1 does.
  ASSERT_EQ(stack.Insert(Solid(0, 0, 1, 1, 0, "y"), 99), ERR_NONE);
  EXPECT_EQ(order(), "dxecaby");
  // Take removes the layer at a position and hands it back; an out-of-range position yields null.
  EXPECT_EQ(stack.Take(1)->name, "d");
  EXPECT_EQ(stack.Take(99), nullptr);
}

// LayerAt returns the topmost position covering the point, hidden or not, and 0 when none does;
// the second layer covers 5..14.
TEST(LayerStack, HitTestFindsHiddenLayersTopFirst) {
  LayerStack stack;
  ASSERT_EQ(stack.Insert(Solid(0, 0, 10, 10, 0), -1), ERR_NONE);
  ASSERT_EQ(stack.Insert(Solid(5, 5, 10, 10, 0), -1), ERR_NONE);
  stack.At(2)->hidden = true;
  EXPECT_EQ(stack.LayerAt(6, 6), 2);
  EXPECT_EQ(stack.LayerAt(1, 1), 1);
  EXPECT_EQ(stack.LayerAt(15, 15), 0);
}

// Rectangles merge into their union box when they overlap, share an edge or meet only at a corner;
// a one-column gap keeps them apart.
TEST(RegionList, MergeRules) {
  struct Case { Rect a; Rect b; bool merged; };
  const Case cases[] = {
      {{0, 0, 10, 10}, {10, 0, 10, 10}, true},    // edge-adjacent columns
      {{0, 0, 10, 10}, {11, 0, 10, 10}, false},   // one free column between
      {{0, 0, 10, 10}, {10, 10, 5, 5}, true},     // corner-adjacent
      {{0, 0, 10, 10}, {11, 10, 5, 5}, false},
      {{0, 0, 10, 10}, {3, 3, 2, 2}, true},       // inside
      {{0, 0, 10, 10}, {0, 10, 10, 1}, true},     // row below
  };
  for (const Case& c : cases) {
    RegionList list;
    list.Add(c.a);
    list.Add(c.b);
    list.Merge();
    const std::vector<Rect> e = list.Entries();
    if (c.merged) {
      ASSERT_EQ(e.size(), 1u);
      EXPECT_EQ(e[0], UnionRect(c.a, c.b));
    } else {
      EXPECT_EQ(e.size(), 2u);
    }
  }
  RegionList list;
  list.Add({0, 0, 10, 10});
  list.Add({10, 0, 10, 10});
  list.Merge();
  EXPECT_EQ(list.Entries(), (std::vector<Rect>{{0, 0, 20, 10}}));
  // A zero-width rectangle adds nothing, so the merged list keeps one entry.
  list.Add({0, 0, 0, 5});  // empty rectangles are never queued
  EXPECT_EQ(list.Entries().size(), 1u);
}

// With room for two entries, the third Add collapses the list to the bounding box of all three: x
// 0..30 and y 0..11, so 31 x 12.
TEST(RegionList, FailedGrowthFallsBackToTheBoundingBox) {
  RegionList list(2);
  list.Add({0, 0, 2, 2});
  list.Add({10, 10, 2, 2});
  EXPECT_FALSE(list.collapsed());
  list.Add({30, 5, 1, 1});  // no room: nothing is dropped
  EXPECT_TRUE(list.collapsed());
  EXPECT_EQ(list.Entries(), (std::vector<Rect>{{0, 0, 31, 12}}));
  // Once collapsed, later rectangles grow the single box: x -5..30 and y 0..40 give 36 x 41.
  list.Add({-5, 40, 1, 1});
  EXPECT_EQ(list.Entries(), (std::vector<Rect>{{-5, 0, 36, 41}}));
  // Clear resets the collapsed state as well as the entries.
  list.Clear();
  list.Add({1, 1, 1, 1});
  EXPECT_FALSE(list.collapsed());
  EXPECT_EQ(list.size(), 1u);
}

// A box 10 wide at x 0 covers 0..9: one at x 9 shares column 9, one at 10 does not, and an empty
// box never collides.
TEST(Collision, BoxesAndPixels) {
  struct Case { Rect a; Rect b; bool hit; };
  const Case boxes[] = {
      {{0, 0, 10, 10}, {9, 0, 10, 10}, true},    // one shared column
      {{0, 0, 10, 10}, {10, 0, 10, 10}, false},  // one pixel apart
      {{0, 0, 10, 10}, {0, 9, 1, 1}, true},
      {{0, 0, 0, 10}, {0, 0, 10, 10}, false},    // empty never collides
      {{0, 0, 10, 10}, {5, 5, 0, 0}, false},
  };
  for (const Case& c : boxes) {
    EXPECT_EQ(BoxesCollide(c.a, c.b), c.hit);
    // A side with only a rectangle collides by box alone, giving the same answers.
    CollisionSide a{c.a}, b{c.b};
    EXPECT_EQ(SidesCollide(a, b), c.hit);
  }

  // Two 4 x 4 pictures overlapping in columns 2..3: the left one's mask is set only in its
  // columns 0..1, so no opaque pixel meets; setting one bit in the overlap makes them touch.
  std::unique_ptr<gfx::MaskPlane> mask;
  ASSERT_EQ(gfx::CreateMaskPlane(4, 4, true, mask), ERR_NONE);
  for (int32_t y = 0; y < 4; ++y) {
    mask->Set(0, y, true);
    mask->Set(1, y, true);
  }
  // The right side covers screen 2..5. In the overlap, screen 2..3, left's columns 2..3 have no
  // bits set until (3, 2).
  CollisionSide left{{0, 0, 4, 4}, mask.get()};
  CollisionSide right{{2, 0, 4, 4}};
  EXPECT_FALSE(SidesCollide(left, right));
  mask->Set(3, 2, true);
  EXPECT_TRUE(SidesCollide(left, right));

  std::unique_ptr<gfx::AlphaPlane> alpha;
  ASSERT_EQ(gfx::CreateAlphaPlane(4, 4, true, alpha), ERR_NONE);
  CollisionSide faint{{2, 0, 4, 4}, nullptr, alpha.get()};
  EXPECT_FALSE(SidesCollide(left, faint));
  // Any nonzero alpha counts as opaque, so alpha 1 at screen 3, row 2 meets left's set bit there.
  alpha->Row(2)[1] = 1;  // at screen x = 3, where the mask is set
  EXPECT_TRUE(SidesCollide(left, faint));

  // A masked clip region joins the vote.
  std::unique_ptr<gfx::MaskPlane> clip;
  ASSERT_EQ(gfx::CreateMaskPlane(4, 4, true, clip), ERR_NONE);
  CollisionSide clipped{{2, 0, 4, 4}};
  // The clip mask is placed at clipX, so its bit (1, 2) lands on screen x 3, row 2, where left's
  // mask is set; with no bit set, nothing collides.
  clipped.clipMask = clip.get();
  clipped.clipX = 2;
  EXPECT_FALSE(SidesCollide(left, clipped));
  clip->Set(1, 2, true);
  EXPECT_TRUE(SidesCollide(left, clipped));
}

}  // namespace
}  // namespace tembrovia::layers
