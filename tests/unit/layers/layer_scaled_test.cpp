// Layers on a display that scales each layer, through the commands: shapes and text drawn anew
// at the window's size (not their pictures stretched), clip masks scaled with their layer, and
// GetLayerAtPos, Collision and layer buttons answering for what the window shows.
#include <gtest/gtest.h>

#include <string>

#include "gfx/display/display.h"
#include "gfx/draw/render_shape.h"
#include "layers/layer_stack.h"
#include "layers/scaled_view.h"
#include "lib/layers/shape_layers.h"
#include "lib/display/display_data.h"
#include "lib/event/button_data.h"
#include "support/command_fixture.h"
#include "support/headless_windows.h"
#include "text/text_object.h"

namespace tembrovia {
namespace {

constexpr uint32_t kGrey = 0x202020;

class LayerScaledTest : public ::testing::Test {
 protected:
  InstalledHeadlessWindows windows;
  CommandFixture fx;

  // A 16 x 16 display shown at `scaled` x `scaled`, every layer drawn at that size.
  void Open(int scaled) {
    Ok("CreateDisplay", {1, Arg::Table({{"width", 16},
                                        {"height", 16},
                                        {"color", kGrey},
                                        {"scalemode", 2},
                                        {"scalewidth", scaled},
                                        {"scaleheight", scaled}})});
    Ok("OpenDisplay", {1});
    Ok("EnableLayers", {});
  }
  void Ok(std::string_view command, std::vector<Arg> args) {
    CallResult r = fx.Call(command, std::move(args));
    ASSERT_TRUE(r.ok()) << command << ": " << r.message;
  }
  gfx::Display& Shown() { return *CurrentDisplay(fx.state()); }
  // The window's picture.
  const gfx::PixelBuffer& Window() {
    EXPECT_NE(Shown().scaled, nullptr);
    return *Shown().scaled;
  }
  layers::LayerStack& Stack() { return *layers::LayerStack::Of(*Shown().bgpic, false); }
  // The box of the window's pixels of one colour.
  layers::Rect Extent(uint32_t color) {
    const gfx::PixelBuffer& w = Window();
    int32_t x0 = w.width, y0 = w.height, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < w.height; ++y)
      for (int32_t x = 0; x < w.width; ++x)
        if (w.At(x, y) == color) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
    return x1 < 0 ? layers::Rect{} : layers::Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
};

TEST_F(LayerScaledTest, ShapesAreDrawnAnewAtTheWindowsSize) {
  Open(48);
  Ok("SetFillStyle", {1});               // #FILLCOLOR
  Ok("Circle", {2, 3, 5, 0xFFFF00});     // 11 x 11 at 2, 3
  // A circle of radius 15 drawn by the shape engine, not 11 pixels each made three: its box
  // is 31 pixels wide (33 when stretched), centred where the script's lands (6 + 1, 9 + 1).
  gfx::draw::ShapeRequest circle;
  circle.type = gfx::draw::kShapeCircle;
  circle.width = circle.height = 31;
  circle.color = 0xFFFF00;
  circle.style.fillStyle = 1;
  // The window's pixels from 7, 10 on are the engine's circle, bit for bit.
  auto differences = [&](int32_t radius, int32_t left, int32_t top) {
    circle.width = circle.height = 2 * radius + 1;
    gfx::draw::RenderedShape expected;
    EXPECT_EQ(gfx::draw::RenderShape(circle, {}, expected), ERR_NONE);
    const gfx::MaskPlane* mask = expected.picture.mask.get();
    if (!mask) return -1;
    int32_t wrong = 0;
    for (int32_t y = 0; y < mask->height; ++y)
      for (int32_t x = 0; x < mask->width; ++x)
        wrong += (Window().At(left + x, top + y) == 0xFFFF00) != mask->Get(x, y);
    return wrong;
  };
  EXPECT_EQ(Extent(0xFFFF00), (layers::Rect{7, 10, 31, 31}));
  EXPECT_EQ(differences(15, 7, 10), 0);
  // Made larger by a style key (13 x 13 at 2, 3): drawn anew again, 37 wide from 7, 10.
  Ok("SetLayerStyle", {1, Arg::Table({{"radius", 6}})});
  EXPECT_EQ(Extent(0xFFFF00), (layers::Rect{7, 10, 37, 37}));
  EXPECT_EQ(differences(18, 7, 10), 0);
}

TEST_F(LayerScaledTest, TextIsDrawnAnewAtTheWindowsSize) {
  Open(48);
  Ok("SetFont", {":::default_sans", 8, Arg::Table({{"engine", 4}})});
  Ok("SetFontColor", {0xFFFFFF});
  Ok("TextOut", {1, 1, "Ww"});
  Ok("Locate", {1, 8});
  Ok("Print", {"Ww"});
  // The window shows the text engine's rendering at three times the size, composed pixel for
  // pixel over the grey, about three times as wide as the script's picture.
  for (int32_t position : {1, 2}) {
    const layers::Layer* layer = Stack().At(position);
    ASSERT_NE(layer, nullptr);
    const auto* content = dynamic_cast<const TextContent*>(layer->content.get());
    ASSERT_NE(content, nullptr);
    text::TextRequest request = content->request;
    text::TextPicture expected;
    ASSERT_EQ(text::RenderTextObject(request, content->lookup, 3, 3, 0, false, expected),
              ERR_NONE);
    const gfx::Bitmap& picture = expected.picture;
    EXPECT_NEAR(picture.Width(), 3 * layer->drawnWidth, 6) << "layer " << position;
    const layers::Layer* view = Stack().output->ViewOf(layer);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->drawnWidth, picture.Width());
    int32_t wrong = 0, ink = 0;
    for (int32_t y = 0; y < picture.Height(); ++y)
      for (int32_t x = 0; x < picture.Width(); ++x) {
        int32_t a = 255;
        if (picture.alpha) a = picture.alpha->Row(y)[x];
        else if (picture.mask) a = picture.mask->Get(x, y) ? 255 : 0;
        const int32_t grey = 0x20, want = grey + (((0xFF - grey) * a) >> 8);
        const uint32_t got = Window().At(view->Left() + x, view->Top() + y);
        wrong += a == 255 ? got != 0xFFFFFF : static_cast<int32_t>(got & 0xFF) != want;
        ink += a > 0;
      }
    EXPECT_GT(ink, 0) << "layer " << position;
    EXPECT_EQ(wrong, 0) << "layer " << position;
  }
}

// A translucent shape drawn anew at the window's size is as translucent as the script's: its
// transparency is the layer's, applied once in both views, also after SetLayerStyle.
TEST_F(LayerScaledTest, TranslucentShapesKeepTheirOpacityWhenDrawnAnew) {
  Open(32);
  Ok("SetFillStyle", {1});
  Ok("Box", {2, 2, 4, 4, double{0x80FF0000u}});
  // Red at opacity 127 over the grey: 32 + (223 * 127 >> 8), 32 + (-32 * 127 >> 8).
  EXPECT_EQ(Shown().back->At(3, 3) & 0xFFFFFF, 0x8E1010u);
  EXPECT_EQ(Window().At(6, 6), 0x8E1010u);
  Ok("SetLayerStyle", {1, Arg::Table({{"sizex", 6}, {"color", double{0x800000FFu}}})});
  EXPECT_EQ(Shown().back->At(7, 3) & 0xFFFFFF, 0x10108Eu);
  EXPECT_EQ(Window().At(14, 6), 0x10108Eu);
}

TEST_F(LayerScaledTest, ClipMasksAreScaledWithTheLayer) {
  Open(32);
  // Brush 1: 4 x 4 black with a red 2 x 2 corner; its mask (black transparent) is the clip.
  Ok("CreateBrush", {1, 4, 4, 0});
  Ok("SelectBrush", {1});
  Ok("SetFillStyle", {1});
  Ok("Box", {0, 0, 2, 2, 0xFF0000});
  Ok("EndSelect", {});
  Ok("SetBrushTransparency", {1, 0});
  Ok("CreateClipRegion", {1, 28, 1, 4, 4});  // #MASK of brush 1 at 4, 4
  Ok("CreateBrush", {2, 4, 4, 0x00FF00});
  Ok("DisplayBrush", {2, 4, 4});
  Ok("SetLayerStyle", {1, Arg::Table({{"clipregion", 1}})});
  EXPECT_EQ(Window().At(8, 8), 0x00FF00u);
  EXPECT_EQ(Window().At(11, 11), 0x00FF00u);
  EXPECT_EQ(Window().At(12, 8), kGrey);  // inside the region's box, outside its mask
  EXPECT_EQ(Window().At(8, 12), kGrey);
  EXPECT_EQ(Window().At(15, 15), kGrey);
}

TEST_F(LayerScaledTest, HitTestsAndCollisionAnswerForWhatIsShown) {
  Open(8);  // half the size
  Ok("SetFillStyle", {1});
  Ok("Box", {6, 6, 3, 3, 0x00FF00});
  // Drawn anew 2 x 2, centred where the script's 3 x 3 lands (3.75): the window shows it on
  // 3..4, so script column 9, beside the script's box, shows it too.
  EXPECT_EQ(Window().At(2, 3), kGrey);
  EXPECT_EQ(Window().At(3, 3), 0x00FF00u);
  EXPECT_EQ(Window().At(4, 4), 0x00FF00u);
  EXPECT_EQ(Window().At(5, 3), kGrey);
  // Script points are taken to the window (halved, cut) and tested against what it shows.
  const struct {
    int x;
    double hit;
  } cases[] = {{5, 0}, {6, 1}, {8, 1}, {9, 1}, {10, 0}};
  for (const auto& c : cases) {
    const CallResult at = fx.Call("GetLayerAtPos", {c.x, 7});
    EXPECT_EQ(at.number(0), c.hit) << "x " << c.x;
    EXPECT_EQ(fx.Call("Collision", {47, 1, c.x, 7, 1, 1}).number(0), c.hit) << "x " << c.x;
  }
  Ok("SetLayerName", {1, "box"});
  Ok("HideLayer", {1});
  const CallResult hidden = fx.Call("GetLayerAtPos", {7, 7});  // hidden layers are found
  EXPECT_EQ(hidden.number(0), 1);
  EXPECT_EQ(hidden.string(1), "box");
}

TEST_F(LayerScaledTest, LayerButtonsAreHitWhereTheWindowShowsTheLayer) {
  Open(32);  // twice the size; buttons of layers get the pointer in window pixels
  Ok("CreateBrush", {1, 4, 4, 0xFF0000});
  Ok("DisplayBrush", {1, 2, 2});  // shown on 4..11
  // Brush 2: only its top-left 2 x 2 is opaque; shown at 8, 2 it covers window 16..23, 4..11.
  Ok("CreateBrush", {2, 4, 4, 0});
  Ok("SelectBrush", {2});
  Ok("SetFillStyle", {1});
  Ok("Box", {0, 0, 2, 2, 0x00FF00});
  Ok("EndSelect", {});
  Ok("SetBrushTransparency", {2, 0});
  Ok("DisplayBrush", {2, 8, 2});
  const LayerButtonHooks& hooks = ButtonData(fx.state()).layerHooks;
  ASSERT_NE(hooks.hit, nullptr);
  auto hit = [&](int32_t position, int32_t x, int32_t y, bool exact) {
    return hooks.hit(fx.state(), *Shown().bgpic, Stack().At(position), x, y, exact);
  };
  EXPECT_TRUE(hit(1, 4, 4, false));
  EXPECT_TRUE(hit(1, 11, 11, false));
  EXPECT_FALSE(hit(1, 3, 3, false));   // inside the script's rectangle only
  EXPECT_FALSE(hit(1, 12, 5, false));
  EXPECT_TRUE(hit(2, 17, 5, true));    // on its opaque part as shown
  EXPECT_FALSE(hit(2, 21, 9, true));   // on its transparent part
  EXPECT_TRUE(hit(2, 21, 9, false));
  EXPECT_FALSE(hit(2, 9, 3, true));
}

}  // namespace
}  // namespace tembrovia
