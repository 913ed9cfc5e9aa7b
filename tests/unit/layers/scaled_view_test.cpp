// The scaled output view: layers drawn at the display's scale from their own pictures, the
// views kept while only positions change and made again when a layer's content changes;
// content drawn anew at the scale (placed by its centre, kept inside the scaled area of its
// layer), shadows, borders and clip masks scaled with their layer, hit tests on what is shown.
#include <gtest/gtest.h>

#include <memory>

#include "layers/compose.h"
#include "layers/scaled_view.h"

namespace tembrovia::layers {
namespace {

std::unique_ptr<gfx::PixelBuffer> Filled(int32_t w, int32_t h, uint32_t color) {
  std::unique_ptr<gfx::PixelBuffer> b;
  EXPECT_EQ(gfx::CreatePixelBuffer(w, h, b), ERR_NONE);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b->At(x, y) = color;
  return b;
}

// A 2 x 1 layer: left pixel `left`, right pixel `right`.
std::unique_ptr<Layer> Pair(int32_t x, int32_t y, uint32_t left, uint32_t right) {
  auto layer = std::make_unique<Layer>();
  layer->type = kLayerBrush;
  layer->contentImage.pixels = Filled(2, 1, left);
  layer->contentImage.pixels->At(1, 0) = right;
  layer->width = 2;
  layer->height = 1;
  layer->x = x;
  layer->y = y;
  EXPECT_EQ(UpdateGeometry(*layer), ERR_NONE);
  return layer;
}

TEST(ScaledView, LayersAreDrawnAtTheScaleAndViewsFollowChanges) {
  constexpr uint32_t kBack = 0x101010;
  LayerStack stack;
  auto background = Filled(8, 4, kBack);
  background->At(7, 3) = 0x123456;
  ASSERT_EQ(stack.Insert(Pair(1, 1, 0xFF0000, 0x00FF00), -1), ERR_NONE);
  auto out = Filled(16, 16, 0xDEAD);  // 2 across, 4 down
  ScaledView view;
  view.SetFactors(2, 4);
  view.Compose(stack, background.get(), 8, 4, out.get(), {0, 0, 1, 1});
  // A new destination is composed whole, the picture under the layers scaled with it.
  EXPECT_EQ(out->At(0, 0), kBack);
  EXPECT_EQ(out->At(15, 15), 0x123456u);
  EXPECT_EQ(out->At(14, 12), 0x123456u);
  for (int32_t y = 4; y < 8; ++y) {
    EXPECT_EQ(out->At(2, y), 0xFF0000u);
    EXPECT_EQ(out->At(3, y), 0xFF0000u);
    EXPECT_EQ(out->At(4, y), 0x00FF00u);
    EXPECT_EQ(out->At(5, y), 0x00FF00u);
  }
  EXPECT_EQ(out->At(6, 4), kBack);
  EXPECT_EQ(out->At(2, 8), kBack);

  // Moving keeps the scaled picture; only the damaged rectangle is composed.
  Layer* layer = stack.At(1);
  const Layer* first = view.ViewOf(layer);
  ASSERT_NE(first, nullptr);
  const gfx::PixelBuffer* picture = first->transformedImage.pixels.get();
  ASSERT_NE(picture, nullptr);
  layer->x = 4;
  view.Compose(stack, background.get(), 8, 4, out.get(), {1, 1, 5, 1});
  EXPECT_EQ(view.ViewOf(layer), first);
  EXPECT_EQ(first->transformedImage.pixels.get(), picture);
  EXPECT_EQ(out->At(2, 4), kBack);
  EXPECT_EQ(out->At(8, 4), 0xFF0000u);
  EXPECT_EQ(out->At(10, 7), 0x00FF00u);
  EXPECT_EQ(first->Left(), 8);
  EXPECT_EQ(first->drawnWidth, 4);
  EXPECT_EQ(first->drawnHeight, 4);

  // New content is seen at once.
  layer->contentImage.pixels->At(0, 0) = 0x0000FF;
  layer->DropTransformed();
  view.Compose(stack, background.get(), 8, 4, out.get(), {4, 1, 2, 1});
  EXPECT_EQ(out->At(8, 4), 0x0000FFu);

  // A layer gone from the stack is gone from the output.
  stack.Take(1);
  view.Compose(stack, background.get(), 8, 4, out.get(), {4, 1, 2, 1});
  EXPECT_EQ(out->At(8, 4), kBack);
  EXPECT_EQ(view.ViewOf(layer), nullptr);
}

TEST(ScaledView, RectanglesCoverEveryTouchedOutputPixel) {
  ScaledView view;
  view.SetFactors(1.5, 0.5);
  const Rect r = view.ToOutput({1, 3, 2, 3});  // x 1.5..4.5, y 1.5..3
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.y, 1);
  EXPECT_EQ(r.width, 4);
  EXPECT_EQ(r.height, 2);
  EXPECT_TRUE(view.ToOutput({}).Empty());
  view.SetFactors(0, -1);  // refused: back to 1:1
  EXPECT_EQ(view.FactorX(), 1);
  EXPECT_EQ(view.FactorY(), 1);
}

// Content that draws itself anew at a scale as a solid picture of the size it is asked for
// (plus `extra` pixels across), counting the requests; `refuse` makes it decline.
class SolidContent : public LayerContent {
 public:
  SolidContent(uint32_t color, int32_t extra, bool refuse, int* calls)
      : color_(color), extra_(extra), refuse_(refuse), calls_(calls) {}
  std::unique_ptr<LayerContent> Clone() const override {
    return std::make_unique<SolidContent>(color_, extra_, refuse_, calls_);
  }
  ErrorCode RenderScaled(const Layer& layer, double fx, double fy,
                         gfx::Bitmap& out) const override {
    ++*calls_;
    if (refuse_) return ERR_WRONGUSAGE;
    const auto w = static_cast<int32_t>(layer.width * fx) + extra_;
    const auto h = static_cast<int32_t>(layer.height * fy);
    out.pixels = Filled(w, h, color_);
    return ERR_NONE;
  }

 private:
  uint32_t color_;
  int32_t extra_;
  bool refuse_;
  int* calls_;
};

// A layer of `type` whose script picture is red and whose content draws itself `color`.
std::unique_ptr<Layer> SelfDrawn(int32_t type, int32_t x, int32_t y, int32_t w, int32_t h,
                                 uint32_t color, int32_t extra, bool refuse, int* calls) {
  auto layer = std::make_unique<Layer>();
  layer->type = type;
  layer->content = std::make_unique<SolidContent>(color, extra, refuse, calls);
  layer->contentImage.pixels = Filled(w, h, 0xFF0000);
  layer->width = w;
  layer->height = h;
  layer->x = x;
  layer->y = y;
  EXPECT_EQ(UpdateGeometry(*layer), ERR_NONE);
  return layer;
}

TEST(ScaledView, RedrawKindsAreDrawnAnewOthersStretched) {
  constexpr uint32_t kBack = 0x101010;
  struct Case {
    int32_t type;
    bool refuse;
    uint32_t shown;  // the colour the output shows
  } cases[] = {
      {kLayerBox, false, 0x00FF00},       // a shape: drawn anew
      {kLayerTextOut, false, 0x00FF00},   // text: drawn anew
      {kLayerBrush, false, 0xFF0000},     // a picture: its picture is stretched
      {kLayerBox, true, 0xFF0000},        // content that cannot: stretched
  };
  for (const Case& c : cases) {
    int calls = 0;
    LayerStack stack;
    auto background = Filled(12, 8, kBack);
    ASSERT_EQ(stack.Insert(SelfDrawn(c.type, 2, 2, 4, 2, 0x00FF00, 0, c.refuse, &calls), -1),
              ERR_NONE);
    auto out = Filled(36, 24, 0);
    ScaledView view;
    view.SetFactors(3, 3);
    view.Compose(stack, background.get(), 12, 8, out.get(), {0, 0, 12, 8});
    EXPECT_EQ(out->At(6, 6), c.shown) << "type " << c.type;
    EXPECT_EQ(out->At(17, 11), c.shown) << "type " << c.type;
    EXPECT_EQ(out->At(5, 6), kBack);
    EXPECT_EQ(out->At(18, 6), kBack);
    EXPECT_EQ(calls, c.type == kLayerBrush ? 0 : 1) << "type " << c.type;
    // Moving keeps the picture drawn at the scale.
    stack.At(1)->x = 3;
    view.Compose(stack, background.get(), 12, 8, out.get(), {2, 2, 5, 2});
    EXPECT_EQ(out->At(9, 6), c.shown);
    EXPECT_EQ(out->At(8, 6), kBack);
    EXPECT_EQ(calls, c.type == kLayerBrush ? 0 : 1);
  }
}

TEST(ScaledView, ContentDrawnAnewIsCentredAndKeptInsideItsScaledArea) {
  constexpr uint32_t kBack = 0x101010;
  int calls = 0;
  LayerStack stack;
  auto background = Filled(12, 8, kBack);
  // Drawn one pixel narrower (a size rounded down), then four pixels wider than 4 x 3.
  ASSERT_EQ(stack.Insert(SelfDrawn(kLayerBox, 2, 2, 4, 2, 0x00FF00, -1, false, &calls), -1),
            ERR_NONE);
  auto out = Filled(36, 24, 0);
  ScaledView view;
  view.SetFactors(3, 3);
  view.Compose(stack, background.get(), 12, 8, out.get(), {0, 0, 12, 8});
  // 11 pixels centred on 12 (6 .. 17): from 6.5, rounded to 7, to 17.
  const Layer* shown = view.ViewOf(stack.At(1));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Left(), 7);
  EXPECT_EQ(shown->drawnWidth, 11);
  EXPECT_EQ(out->At(6, 6), kBack);
  EXPECT_EQ(out->At(7, 6), 0x00FF00u);
  EXPECT_EQ(out->At(17, 6), 0x00FF00u);
  EXPECT_EQ(out->At(18, 6), kBack);

  LayerStack wide;
  ASSERT_EQ(wide.Insert(SelfDrawn(kLayerBox, 2, 2, 4, 2, 0x00FF00, 4, false, &calls), -1),
            ERR_NONE);
  ScaledView view2;
  view2.SetFactors(3, 3);
  auto out2 = Filled(36, 24, 0);
  view2.Compose(wide, background.get(), 12, 8, out2.get(), {0, 0, 12, 8});
  // 16 pixels centred on 12 would reach from 4 to 19; the view stays within 6 .. 17, where a
  // change of the layer is refreshed.
  EXPECT_EQ(view2.ViewOf(wide.At(1))->Left(), 4);
  EXPECT_EQ(out2->At(5, 6), kBack);
  EXPECT_EQ(out2->At(6, 6), 0x00FF00u);
  EXPECT_EQ(out2->At(17, 6), 0x00FF00u);
  EXPECT_EQ(out2->At(18, 6), kBack);
}

TEST(ScaledView, ShadowAndBorderAreScaledWithTheLayer) {
  constexpr uint32_t kWhite = 0xFFFFFF;
  auto background = Filled(20, 20, kWhite);
  {
    LayerStack stack;
    auto layer = Pair(4, 4, 0xFF0000, 0xFF0000);
    layer->width = 2;
    layer->style.shadow = {true, 0x000000, 2, 3, 1, 0.1, 0};  // opaque black, south-east
    ASSERT_EQ(stack.Insert(std::move(layer), -1), ERR_NONE);
    auto out = Filled(60, 40, 0xDEAD);
    ScaledView view;
    view.SetFactors(3, 2);
    view.Compose(stack, background.get(), 20, 20, out.get(), {0, 0, 20, 20});
    // Body 12..17 x 8..9; the shadow moved 2 x 3 across and 2 x 2 down, its blur 1 x sqrt(6).
    const Layer* shown = view.ViewOf(stack.At(1));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->ShadowRect(), (Rect{12 - 2 + 6, 8 - 2 + 4, 6 + 4, 2 + 4}));
    EXPECT_EQ(out->At(15, 9), 0xFF0000u);
    EXPECT_LE(out->At(22, 12) & 0xFF, 0x10u);  // black beyond the body: 6 right, 4 down
    EXPECT_EQ(out->At(12, 11), kWhite);     // left of the shadow
  }
  {
    LayerStack stack;
    auto layer = Pair(4, 4, 0xFF0000, 0xFF0000);
    layer->style.border = {true, 0x0000FF, 2, 0};
    ASSERT_EQ(stack.Insert(std::move(layer), -1), ERR_NONE);
    auto out = Filled(60, 40, 0xDEAD);
    ScaledView view;
    view.SetFactors(3, 3);
    view.Compose(stack, background.get(), 20, 20, out.get(), {0, 0, 20, 20});
    // Body 12..17 x 12..14 with a border of 2 x 3 pixels around it.
    EXPECT_EQ(out->At(13, 13), 0xFF0000u);
    for (int32_t x = 6; x < 12; ++x) EXPECT_EQ(out->At(x, 13), 0x0000FFu) << x;
    for (int32_t x = 18; x < 24; ++x) EXPECT_EQ(out->At(x, 13), 0x0000FFu) << x;
    EXPECT_EQ(out->At(5, 13), kWhite);
    EXPECT_EQ(out->At(24, 13), kWhite);
  }
}

TEST(ScaledView, ClipMasksAreScaledAndHitTestsSeeWhatIsShown) {
  constexpr uint32_t kBack = 0x101010;
  LayerStack stack;
  auto background = Filled(8, 8, kBack);
  auto layer = Pair(2, 2, 0x00FF00, 0x00FF00);
  // A 2 x 1 clip mask at 2, 2 that lets only its left pixel through.
  std::unique_ptr<gfx::MaskPlane> mask;
  ASSERT_EQ(gfx::CreateMaskPlane(2, 1, true, mask), ERR_NONE);
  mask->Set(0, 0, true);
  layer->clipRegion = 1;
  layer->clipRect = {2, 2, 2, 1};
  layer->clipMask = std::move(mask);
  ASSERT_EQ(stack.Insert(std::move(layer), -1), ERR_NONE);
  ASSERT_EQ(stack.Insert(Pair(6, 6, 0x0000FF, 0x0000FF), -1), ERR_NONE);
  stack.At(2)->hidden = true;
  auto out = Filled(32, 32, 0);
  ScaledView view;
  view.SetFactors(4, 4);
  view.Compose(stack, background.get(), 8, 8, out.get(), {0, 0, 8, 8});
  for (int32_t y = 8; y < 12; ++y) {
    for (int32_t x = 8; x < 12; ++x) EXPECT_EQ(out->At(x, y), 0x00FF00u) << x << "," << y;
    for (int32_t x = 12; x < 16; ++x) EXPECT_EQ(out->At(x, y), kBack) << x << "," << y;
  }
  // Hit tests take the point to the output and test the views as shown, hidden ones too.
  EXPECT_EQ(view.LayerAt(stack, 2, 2), 1);
  EXPECT_EQ(view.LayerAt(stack, 7, 6), 2);
  EXPECT_EQ(view.LayerAt(stack, 1, 2), 0);
  // Drawn anew 10 pixels wide where 4 x 4 were expected: centred, it shows on 3 .. 12 only.
  int calls = 0;
  ASSERT_EQ(stack.Insert(SelfDrawn(kLayerBox, 0, 5, 4, 1, 0xFFFF00, -6, false, &calls), -1),
            ERR_NONE);
  view.Sync(stack);
  EXPECT_EQ(stack.LayerAt(0, 5), 3);
  EXPECT_EQ(view.LayerAt(stack, 0, 5), 0);
  EXPECT_EQ(view.LayerAt(stack, 3, 5), 3);
  EXPECT_EQ(view.LayerAt(stack, 1, 5), 3);  // 1 x 4 = 4
}

}  // namespace
}  // namespace tembrovia::layers
