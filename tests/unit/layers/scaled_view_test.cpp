// The scaled output view: layers drawn at the display's scale from their own pictures, the
// views kept while only positions change and made again when a layer's content changes.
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

}  // namespace
}  // namespace tembrovia::layers
