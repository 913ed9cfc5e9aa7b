// The brush and bgpic commands as scripts call them, on the in-memory window system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/brush/output_selection.h"
#include "lib/display/attribute_constants.h"
#include "lib/display/display_data.h"
#include "platform/headless/headless_window_system.h"
#include "platform/platform_windows.h"
#include "support/command_fixture.h"
#include "support/headless_windows.h"

namespace tembrovia {
namespace {

// Object type numbers for GetAttribute and SetObjectData, and the transparency type given to
// ChangeBrushTransparency.
constexpr int kBrush = 3, kBgPic = 1, kDisplay = 21, kMaskConstant = 28;
// Special coordinates taken in place of a position; for a 4 x 2 brush on the 64 x 48 display,
// kCenter and kBottom give (30, 46), which the display test checks.
constexpr int kCenter = -100000, kRight = -80000, kBottom = -60000;

class PictureCommandsTest : public ::testing::Test {
 protected:
  // installed comes first, so the headless window system exists before the command fixture is
  // built and is destroyed after it.
  InstalledHeadlessWindows installed;
  HeadlessWindowSystem& windows = installed.windows;
  CommandFixture fx;

  // An ASSERT inside a helper returns only from the helper, so a test calling it goes on after a
  // failed display creation.
  void OpenDisplay(int w = 64, int h = 48) {
    ASSERT_TRUE(fx.Call("CreateDisplay", {1, Arg::Table({{"width", w}, {"height", h}})}).ok());
    ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  }
  // Dereferences CurrentDisplay's result, so it needs an open display.
  gfx::Display& Current() { return *CurrentDisplay(fx.state()); }
  // Pixels from the display's picture with the top byte dropped.
  uint32_t Shown(int x, int y) { return Current().Picture()->At(x, y) & 0xFFFFFF; }
  // ReadBrushPixel returns the colour first and the transparency second; the tests read -1 for
  // coordinates outside the brush and for a brush without a plane.
  double Pixel(int id, int x, int y) { return fx.Call("ReadBrushPixel", {id, x, y}).number(0); }
  double Transparency(int id, int x, int y) {
    return fx.Call("ReadBrushPixel", {id, x, y}).number(1);
  }
  // Fails with the command's name and message, so a failure names what was called.
  void Ok(std::string_view command, std::vector<Arg> args) {
    CallResult r = fx.Call(command, std::move(args));
    ASSERT_TRUE(r.ok()) << command << ": " << r.message;
  }
};

TEST_F(PictureCommandsTest, CreateBrushPlanesAndPixels) {
  // A clear mask makes every pixel invisible (0), a mask without clear leaves them visible (1),
  // and an alpha plane starts at 255.
  Ok("CreateBrush", {1, 4, 3, 0x112233, Arg::Table({{"mask", true}, {"clear", true}})});
  EXPECT_EQ(Transparency(1, 3, 2), 0);
  Ok("CreateBrush", {2, 4, 3, 0x112233, Arg::Table({{"mask", true}})});
  EXPECT_EQ(Transparency(2, 3, 2), 1);
  EXPECT_EQ(Pixel(2, 3, 2), 0x112233);
  Ok("CreateBrush", {3, 2, 2, 0, Arg::Table({{"alphachannel", true}})});
  EXPECT_EQ(Transparency(3, 1, 1), 255);
  // A brush may have a mask or an alpha plane but not both.
  EXPECT_EQ(fx.Call("CreateBrush", {4, 2, 2, 0, Arg::Table({{"alphachannel", true}, {"mask", true}})}).error,
            ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("CreateBrush", {4, 0, 2}).error, ERR_BADDIMENSIONS);
  // Pixel commands check every coordinate.
  Ok("WriteBrushPixel", {1, 1, 1, 0xFFABCDEF, 5});
  EXPECT_EQ(Pixel(1, 1, 1), 0xABCDEF);
  EXPECT_EQ(Transparency(1, 1, 1), 1);
  EXPECT_EQ(fx.Call("WriteBrushPixel", {1, 4, 0, 0}).error, ERR_COORDSRANGE);
  EXPECT_EQ(fx.Call("WriteBrushPixel", {1, -1, 0, 0}).error, ERR_NEGCOORDS);
  EXPECT_EQ(Pixel(1, 4, 0), -1);
  EXPECT_EQ(Transparency(1, -1, 0), -1);
  EXPECT_EQ(fx.Call("ReadBrushPixel", {9, 0, 0}).error, ERR_FINDBRUSH);
  // The message names the missing id.
  EXPECT_EQ(fx.Call("ReadBrushPixel", {9, 0, 0}).message, "Could not find brush 9!");
  // GetAttribute rows of brushes.
  struct Row { int id; int attribute; double value; } rows[] = {
      {1, kAttrWidth, 4}, {1, kAttrHeight, 3}, {1, kAttrHasMask, 1}, {1, kAttrHasAlpha, 0},
      {3, kAttrHasAlpha, 1}, {3, kAttrTransparentColor, -1}, {3, kAttrType, 0}, {3, kAttrHardware, 0}};
  // Brush 3 has an alpha plane and no key colour, hence -1.
  for (const Row& r : rows) EXPECT_EQ(fx.Call("GetAttribute", {kBrush, r.id, r.attribute}).number(0), r.value);
  // kAttrCount takes no id and counts the three brushes made.
  EXPECT_EQ(fx.Call("GetAttribute", {kBrush, kAttrCount}).number(0), 3);
  // Brushes have no x position attribute.
  EXPECT_EQ(fx.Call("GetAttribute", {kBrush, 1, kAttrXPos}).error, ERR_UNKNOWNATTR);
  EXPECT_EQ(fx.Call("GetAttribute", {kBrush, 9, kAttrWidth}).error, ERR_FINDBRUSH);
}

TEST_F(PictureCommandsTest, ShapeAndColourCommands) {
  Ok("CreateBrush", {1, 10, 1, 0xFF0000});
  Ok("BrushToGray", {1});
  // The same grey GrayOf gives for pure red.
  EXPECT_EQ(Pixel(1, 0, 0), 0x4C4C4C);
  Ok("RotateBrush", {1, 90});
  // The 10 x 1 brush is 1 x 10 after turning 90 degrees, so (0, 9) exists and (1, 0) does not.
  EXPECT_NE(Pixel(1, 0, 9), -1);  // 1 x 10 now
  EXPECT_EQ(Pixel(1, 1, 0), -1);
  EXPECT_EQ(fx.Call("RotateBrush", {1, 90, 0}).error, ERR_WRONGUSAGE);
  Ok("CreateBrush", {2, 5, 5, 0, Arg::Table({{"mask", true}, {"clear", true}})});
  // A brush whose mask is all clear has no visible bounds and cannot be trimmed.
  EXPECT_EQ(fx.Call("TrimBrush", {2}).error, ERR_TRANSBRUSH);
  Ok("WriteBrushPixel", {2, 2, 3, 0x00FF00, 1});
  // The only visible pixel, (2, 3), becomes the whole 1 x 1 brush.
  Ok("TrimBrush", {2});
  EXPECT_EQ(Pixel(2, 0, 0), 0x00FF00);
  EXPECT_EQ(Pixel(2, 1, 0), -1);
  Ok("CreateBrush", {3, 8, 8, 0});
  // 50% of 8 gives 4 columns and the height follows, so the brush is 4 x 4.
  Ok("ScaleBrush", {3, "50%", 100000});  // #KEEPASPRAT follows the other side
  EXPECT_NE(Pixel(3, 3, 3), -1);
  EXPECT_EQ(Pixel(3, 4, 0), -1);
  // The two sides cannot both follow each other.
  EXPECT_EQ(fx.Call("ScaleBrush", {3, 100000, 100000}).error, ERR_WRONGUSAGE);
  // The list holds pairs applied in order: 0 to 0x111111, then 0x111111 to 0x222222.
  Ok("ReplaceColors", {3, Arg::List({0, 0x111111, 0x111111, 0x222222})});
  EXPECT_EQ(Pixel(3, 0, 0), 0x222222);
  // kRight and kBottom place the 2 x 2 crop at the bottom right of the 4 x 4 brush.
  Ok("CropBrush", {3, kRight, kBottom, 2, 2});
  EXPECT_NE(Pixel(3, 1, 1), -1);
  EXPECT_EQ(Pixel(3, 2, 0), -1);
  EXPECT_EQ(fx.Call("CropBrush", {3, -1, 0, 1, 1}).error, ERR_NEGCOORDS);
  // Brush 3 has no mask to invert.
  EXPECT_EQ(fx.Call("InvertMask", {3}).error, ERR_WRONGUSAGE);
  Ok("CreateBrush", {4, 100, 100, 0});
  // The 100 x 100 brush holds no border colour, so the fill from the centre covers it all.
  Ok("FloodFill", {4, kCenter, kCenter, 0x010101, 0x0000FF});
  EXPECT_EQ(Pixel(4, 99, 99), 0x0000FF);
}

TEST_F(PictureCommandsTest, RgbArraysAreCheckedAndRoundTrip) {
  // Each word is 0xAARRGGBB and its top byte becomes the pixel's transparency, so 0x80405060 reads
  // back as 0x405060 with 0x80; words run row by row, so index 1 is (1, 0) and index 3 is (1, 1).
  Ok("RGBArrayToBrush", {1, Arg::List({0xFF102030, 0x80405060, 0xFF708090, 0x00A0B0C0}), 2, 2});
  EXPECT_EQ(Pixel(1, 1, 0), 0x405060);
  EXPECT_EQ(Transparency(1, 1, 0), 0x80);
  CallResult words = fx.Call("BrushToRGBArray", {1});
  ASSERT_TRUE(words.ok());
  // Feeding BrushToRGBArray's words back must rebuild the alpha: (1, 1) came from 0x00A0B0C0 and
  // (0, 1) from 0xFF708090.
  CallResult back = fx.Call("RGBArrayToBrush", {2, words.value(0), 2, 2});
  ASSERT_TRUE(back.ok()) << back.message;
  EXPECT_EQ(Transparency(2, 1, 1), 0);
  EXPECT_EQ(Transparency(2, 0, 1), 255);
  // Three words for a 2 x 2 brush is a usage error; at 65536 x 65536 the size fails for memory
  // before the single word is compared with it.
  EXPECT_EQ(fx.Call("RGBArrayToBrush", {3, Arg::List({1, 2, 3}), 2, 2}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("RGBArrayToBrush", {3, Arg::List({1}), 65536, 65536}).error, ERR_MEM);
  EXPECT_EQ(fx.Call("RGBArrayToBrush", {3, Arg::List({1}), 0, 1}).error, ERR_BADDIMENSIONS);
}

TEST_F(PictureCommandsTest, DisplayBrushWithPositionsAndTransparency) {
  OpenDisplay();
  Ok("CreateBrush", {1, 4, 2, 0x00FF00, Arg::Table({{"mask", true}})});
  // Pixel (0, 0) is made invisible while the others stay visible.
  Ok("WriteBrushPixel", {1, 0, 0, 0x00FF00, 0});
  // The brush lands at x (64 - 4) / 2 = 30 and y 48 - 2 = 46, so (30, 46) is the invisible pixel
  // and (33, 47) the last visible one.
  Ok("DisplayBrush", {1, kCenter, kBottom});
  EXPECT_EQ(Shown(30, 46), 0u);        // the invisible pixel leaves black
  EXPECT_EQ(Shown(31, 46), 0x00FF00u);
  EXPECT_EQ(Shown(33, 47), 0x00FF00u);
  EXPECT_EQ(Shown(34, 47), 0u);
  // A transform tag draws a turned copy; style tags of layers are accepted.
  Ok("DisplayBrush", {1, 0, 0, Arg::Table({{"rotate", 90}, {"hidden", false}, {"name", "x"}})});
  EXPECT_EQ(Shown(1, 3), 0x00FF00u);
  EXPECT_EQ(fx.Call("DisplayBrush", {1, 0, 0, Arg::Table({{"scalex", 0}})}).error, ERR_WRONGUSAGE);
  // The source rectangle at (2, 0), 2 x 2, drawn at (10, 10) covers 10..11 on both axes, so (12,
  // 10) stays black.
  Ok("DisplayBrushPart", {1, 2, 0, 2, 2, 10, 10});
  EXPECT_EQ(Shown(11, 11), 0x00FF00u);
  EXPECT_EQ(Shown(12, 10), 0u);
}

TEST_F(PictureCommandsTest, SelectedOutputs) {
  OpenDisplay();
  // Brush 1 starts fully invisible, so drawing into its colours changes nothing seen.
  Ok("CreateBrush", {1, 8, 8, 0x000000, Arg::Table({{"mask", true}, {"clear", true}})});
  Ok("CreateBrush", {2, 2, 2, 0xFFFFFF});
  Ok("SelectBrush", {1});
  Ok("SelectBrush", {1});  // the same again: nothing
  Ok("DisplayBrush", {2, 1, 1});
  // With brush 1 selected, drawing goes into its pixels and not the display.
  EXPECT_EQ(Pixel(1, 1, 1), 0xFFFFFF);
  EXPECT_EQ(Transparency(1, 1, 1), 0);  // normal mode leaves the mask alone
  EXPECT_EQ(Shown(1, 1), 0u);
  // A selected brush can be neither freed nor changed.
  EXPECT_EQ(fx.Call("FreeBrush", {1}).error, ERR_MODIFYABR);
  EXPECT_EQ(fx.Call("TintBrush", {1, 0, 10}).error, ERR_MODIFYABR);
  // With the mask selected, drawing sets mask bits of the 2 x 2 covered at (4, 4) and leaves the
  // colours.
  Ok("SelectMask", {1});
  Ok("DisplayBrush", {2, 4, 4});
  EXPECT_EQ(Transparency(1, 5, 5), 1);
  EXPECT_EQ(Pixel(1, 5, 5), 0);  // only the mask changed
  Ok("SetMaskMode", {1});        // #MASKINVISIBLE: drawn pixels clear their bits
  // In this mode the 2 x 2 at (5, 5) clears (5, 5), while (4, 4) from the previous draw stays set.
  Ok("DisplayBrush", {2, 5, 5});
  EXPECT_EQ(Transparency(1, 5, 5), 0);
  EXPECT_EQ(Transparency(1, 4, 4), 1);
  Ok("SetMaskMode", {0});
  Ok("CreateBrush", {3, 4, 4, 0, Arg::Table({{"alphachannel", true}, {"clear", true}})});
  Ok("CreateBrush", {4, 2, 2, 0xFFFFFF, Arg::Table({{"mask", true}})});
  Ok("SetAlphaIntensity", {77});
  // kBrush names the object type of the alpha plane to select.
  Ok("SelectAlphaChannel", {3, kBrush});
  Ok("DisplayBrush", {4, 0, 0});
  // Brush 4 covers (0, 0) to (1, 1), so (1, 1) takes the intensity and (2, 2) keeps 0.
  EXPECT_EQ(Transparency(3, 1, 1), 77);
  EXPECT_EQ(Transparency(3, 2, 2), 0);
  // 50% is 255 * 50 / 100 = 127.5, which is written as 127 below.
  Ok("SetAlphaIntensity", {"50%"});
  Ok("DisplayBrush", {2, 2, 2});  // an opaque picture covers its rectangle, cut to the plane
  EXPECT_EQ(Transparency(3, 3, 3), 127);
  EXPECT_EQ(Transparency(3, 1, 1), 77);
  // Brush 3 has an alpha plane, not a mask.
  EXPECT_EQ(fx.Call("SelectMask", {3}).error, ERR_NOMASKBRUSH);
  EXPECT_EQ(fx.Call("SetAlphaIntensity", {256}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("SetMaskMode", {6}).error, ERR_WRONGUSAGE);
  // EndSelect puts output back on the display, so the next draw shows and brush 1 can be freed.
  Ok("EndSelect", {});
  Ok("DisplayBrush", {2, 0, 0});
  EXPECT_EQ(Shown(0, 0), 0xFFFFFFu);
  Ok("FreeBrush", {1});
}

TEST_F(PictureCommandsTest, EndSelectWhileDoubleBufferingGoesBackToTheBuffer) {
  OpenDisplay();
  Ok("CreateBrush", {1, 4, 4, 0});
  Ok("CreateBrush", {2, 2, 2, 0xFF00FF});
  Ok("BeginDoubleBuffer", {});
  // Nothing is selected yet, so EndSelect is a usage error even with double buffering on.
  EXPECT_EQ(fx.Call("EndSelect", {}).error, ERR_WRONGUSAGE);
  Ok("SelectBrush", {1});
  Ok("DisplayBrush", {2, 0, 0});
  EXPECT_EQ(Pixel(1, 0, 0), 0xFF00FF);
  Ok("EndSelect", {});
  const gfx::Display& d = Current();
  // After EndSelect the output is the double buffer's again, of kind kOutputBrush without a pixel
  // pointer, and drawing goes to the back buffer.
  EXPECT_EQ(d.output.kind, gfx::kOutputBrush);  // the double buffer's output
  EXPECT_EQ(d.output.pixels, nullptr);
  Ok("DisplayBrush", {2, 5, 5});
  EXPECT_EQ(d.doubleBuffer->back->At(5, 5) & 0xFFFFFF, 0xFF00FFu);
  Ok("EndDoubleBuffer", {});
  // EndDoubleBuffer shows what the back buffer held.
  EXPECT_EQ(Shown(5, 5), 0xFF00FFu);
}

// A registered command that runs the output check asking for layers and returns its error to the
// call.
int CheckForLayers(VMState* state) { return CheckDisplayOutput(state, true); }

TEST_F(PictureCommandsTest, OutputChecksComeInTheirOrder) {
  OpenDisplay();
  fx.Register("CheckForLayers", CheckForLayers);
  Ok("CreateBrush", {1, 4, 4, 0, Arg::Table({{"mask", true}})});
  Ok("CreateBrush", {2, 4, 4, 0, Arg::Table({{"alphachannel", true}})});
  // Each selection makes the check fail with its own error; with nothing selected it fails for
  // lack of layers, which are not enabled here.
  struct Step { const char* command; std::vector<Arg> args; ErrorCode expected; } steps[] = {
      {"SelectBrush", {1}, ERR_SELECTBRUSH},
      {"SelectMask", {1}, ERR_SELECTMASK},
      {"SelectAlphaChannel", {2}, ERR_SELECTALPHACHANNEL},
      {"EndSelect", {}, ERR_NOLAYERS},
  };
  for (const Step& s : steps) {
    Ok(s.command, s.args);
    EXPECT_EQ(fx.Call("CheckForLayers", {}).error, s.expected) << s.command;
  }
  Ok("BeginDoubleBuffer", {});
  Ok("SelectBrush", {1});
  // With double buffering on, its error comes first even while a brush is selected.
  EXPECT_EQ(fx.Call("CheckForLayers", {}).error, ERR_ENDDOUBLEBUFFER);
  Ok("EndSelect", {});
  // With a second argument SelectMask checks further: 22 ends for lack of layers, and 4 without a
  // frame argument for a missing parameter.
  EXPECT_EQ(fx.Call("SelectMask", {1, 22}).error, ERR_NOLAYERS);
  EXPECT_EQ(fx.Call("SelectMask", {1, 4}).error, ERR_MISSINGPARAMTR);  // an anim needs its frame
}

TEST_F(PictureCommandsTest, BgPicsShownScaledAndFreed) {
  OpenDisplay();
  // A 1 x 2 gradient as in the gradient test, so (0, 1) is 127 grey.
  Ok("CreateGradientBGPic", {1, 2, 0x000000, 0xFFFFFF, 1, 2});
  Ok("DisplayBGPic", {1});
  // Showing a BGPic gives the display its size.
  EXPECT_EQ(Current().width, 1);
  EXPECT_EQ(Shown(0, 1), 0x7F7F7Fu);
  // A shown BGPic can be neither scaled nor selected.
  EXPECT_EQ(fx.Call("ScaleBGPic", {1, 10, 10}).error, ERR_SCALEBGPIC);
  EXPECT_EQ(fx.Call("SelectBGPic", {1, 0}).error, ERR_SELECTBGPIC2);
  Ok("FreeBGPic", {1});  // shown: detached, freed later
  // The id is reused while the freed picture is still on screen.
  Ok("CreateBGPic", {1, 6, 4, 0x123456});  // the id is free again at once
  Ok("DisplayBGPic", {1});
  EXPECT_EQ(Current().width, 6);
  EXPECT_EQ(fx.Call("GetAttribute", {kBgPic, 1, kAttrWidth}).number(0), 6);
  // No clip region is set, hence -1.
  EXPECT_EQ(fx.Call("GetAttribute", {kBgPic, 1, kAttrClipRegion}).number(0), -1);
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 1, kAttrBgPic}).number(0), 1);
  // The "bgpic" key of displays finds BGPics too.
  Ok("CreateBGPic", {9, 5, 3, 0x00AA00});
  // Setting bgpic through the display attributes shows it and resizes the display to 5 x 3.
  Ok("SetDisplayAttributes", {Arg::Table({{"bgpic", 9}})});
  EXPECT_EQ(Current().width, 5);
  EXPECT_EQ(Shown(4, 2), 0x00AA00u);
  // A display created with bgpic 1 takes its width, 6.
  ASSERT_TRUE(fx.Call("CreateDisplay", {3, Arg::Table({{"bgpic", 1}})}).ok());
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 3, kAttrWidth}).number(0), 6);
  CallResult missing = fx.Call("CreateDisplay", {4, Arg::Table({{"bgpic", 77}})});
  EXPECT_EQ(missing.error, ERR_FINDBGPIC);
  ASSERT_TRUE(fx.Call("FreeDisplay", {3}).ok());
  Ok("DisplayBGPic", {1});
  EXPECT_EQ(Shown(5, 3), 0x123456u);

  Ok("RGBArrayToBrush", {5, Arg::List({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), 4, 4});
  // Makes BGPic 2 from brush 5.
  Ok("BrushToBGPic", {5, 2});
  Ok("SetObjectData", {kBgPic, 2, "note", "kept"});
  // CopyBGPic copies the object data as well as the picture.
  Ok("CopyBGPic", {2, 4});
  EXPECT_EQ(fx.Call("GetObjectData", {kBgPic, 4, "note"}).string(0), "kept");
  // Sixteen different values cannot come back from a 2 x 2 picture, so this round trip passes only
  // if scaling to 4 x 4 starts again from the original pixels.
  Ok("ScaleBGPic", {2, "50%", "50%"});
  Ok("ScaleBGPic", {2, 4, 4});
  Ok("BGPicToBrush", {2, 6});
  // Pixel i is at (i % 4, i / 4) and holds i + 1, as in the array.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Pixel(6, i % 4, i / 4), i + 1) << i;

  Ok("CreateBrush", {7, 16, 1, 0});
  for (int x = 0; x < 16; ++x) Ok("WriteBrushPixel", {7, x, 0, x});
  // A 20 x 2 texture from brush 7 with offset -1, 0 wraps as TileTexture does: its first pixel is
  // tile column 15, its second column 0.
  Ok("CreateTexturedBGPic", {3, 7, 20, 2, -1, 0});
  Ok("BGPicToBrush", {3, 8});
  EXPECT_EQ(Pixel(8, 0, 0), 15);
  EXPECT_EQ(Pixel(8, 1, 0), 0);

  // Drawing into a BGPic that no display shows.
  Ok("SelectBGPic", {3, 0});
  EXPECT_EQ(Current().output.kind, gfx::kOutputBrush);
  EXPECT_NE(Current().output.pixels, nullptr);
  // Brush 7 lands in row 1 from column 0, so (5, 1) holds 5 while row 0 keeps the texture.
  Ok("DisplayBrush", {7, 0, 1});
  Ok("EndSelect", {});
  Ok("BGPicToBrush", {3, 9});
  EXPECT_EQ(Pixel(9, 5, 1), 5);
  EXPECT_EQ(Pixel(9, 0, 0), 15);
  // Without a second argument SelectBGPic needs layers.
  EXPECT_EQ(fx.Call("SelectBGPic", {3}).error, ERR_NOLAYERS);
  EXPECT_EQ(fx.Call("GetPen", {3}).number(0), -1);
}

// Pictures made from a width or height near 2^31: the row sizes pass 32 bits, so they are
// refused (the sizes are computed in 64 bits; a sanitizer build catches any overflow).
TEST_F(PictureCommandsTest, SizesNearTwoToTheThirtyFirstAreRefused) {
  // kHuge is 2^31 - 1, kHugeEven 2^31 - 4 and kLarge 2^30, so kLarge x kLarge is 2^60 pixels.
  constexpr int kHuge = 2147483647, kHugeEven = 2147483644, kLarge = 1 << 30;
  OpenDisplay(4, 4);
  Ok("EnableLayers", {});
  Ok("CreateBrush", {1, 2, 2, 0x123456});
  Ok("CreateBGPic", {1, 2, 2});
  struct Case { const char* command; std::vector<Arg> args; ErrorCode error; } cases[] = {
      {"CreateBrush", {2, kHuge, 1}, ERR_MEM},
      {"CreateBrush", {2, kHugeEven, 1}, ERR_MEM},
      {"CreateBrush", {2, kHuge - 1, 1, 0, Arg::Table({{"alphachannel", true}})}, ERR_MEM},
      {"CreateBrush", {2, 1, kHuge, 0, Arg::Table({{"mask", true}})}, ERR_MEM},
      {"CreateBrush", {2, kLarge, kLarge}, ERR_MEM},
      {"CreateBGPic", {2, kHuge, 1}, ERR_MEM},
      {"CreateBGPic", {2, 1, kHuge}, ERR_MEM},
      {"CreateGradientBrush", {2, 2, 0, 0xFFFFFF, kHuge, 1}, ERR_MEM},
      {"CreateGradientBGPic", {2, 3, 0, 0xFFFFFF, 1, kHuge}, ERR_MEM},
      {"CreateTexturedBrush", {2, 1, kHuge, 1}, ERR_MEM},
      {"CreateTexturedBGPic", {2, 1, kHugeEven, 1}, ERR_MEM},
      {"ScaleBrush", {1, kHuge, 1}, ERR_MEM},
      {"ScaleBrush", {1, 1, kHuge, true}, ERR_MEM},
      {"ScaleBGPic", {1, kHuge, 2, true}, ERR_MEM},
      {"RotateBrush", {1, 45, 1e9, 1}, ERR_MEM},
      {"TransformBrush", {1, 1e9, 0, 0, 1}, ERR_MEM},
      {"RGBArrayToBrush", {2, Arg::List({1}), kHuge, 1}, ERR_MEM},
      {"CreateLayer", {0, 0, kHuge, 1}, ERR_BADDIMENSIONS},
  };
  for (const Case& c : cases) {
    CallResult r = fx.Call(c.command, c.args);
    // The message is printed so a wrong error shows why the command failed.
    EXPECT_EQ(r.error, c.error) << c.command << ": " << r.message;
  }
  // Displays have a size error of their own, which names the size.
  const struct { const char* command; std::vector<Arg> args; const char* message; } displays[] = {
      {"CreateDisplay", {2, Arg::Table({{"width", kHuge}, {"height", 1}})},
       "Unable to change display size to 2147483647x1 !"},
      {"CreateDisplay", {2, Arg::Table({{"width", 16385}})},
       "Unable to change display size to 16385x480 !"},
      {"SetDisplayAttributes", {Arg::Table({{"height", kHuge}})},
       "Unable to change display size to 4x2147483647 !"},
      {"ChangeDisplaySize", {kHuge, 1}, "Unable to change display size to 2147483647x1 !"},
  };
  // Each message names the size asked for, with the default height 480 when only the width is
  // given.
  for (const auto& d : displays) {
    CallResult r = fx.Call(d.command, d.args);
    EXPECT_EQ(r.error, ERR_DISPLAYSIZE) << d.command;
    EXPECT_EQ(r.message, d.message);
  }
  // The failed SetDisplayAttributes left display 1 at height 4.
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 1, kAttrHeight}).number(0), 4);
  // What failed left the objects as they were.
  EXPECT_EQ(fx.Call("GetAttribute", {kBrush, 1, kAttrWidth}).number(0), 2);
  EXPECT_EQ(fx.Call("GetAttribute", {kBgPic, 1, kAttrWidth}).number(0), 2);
  // No failed create left a brush 2 behind.
  EXPECT_EQ(fx.Call("GetAttribute", {kBrush, 2, kAttrWidth}).error, ERR_FINDBRUSH);
}

TEST_F(PictureCommandsTest, GradientArguments) {
  // Colours come as colour and position pairs with positions in 0..1; a lone pair, a position of
  // 1.5, an odd count and a string colour each fail with their own error.
  struct Case { std::vector<Arg> colors; ErrorCode error; } cases[] = {
      {{0xFF0000, 0.0, 0x0000FF, 1.0}, ERR_NONE},
      {{0xFF0000, 0.5}, ERR_WRONGUSAGE},
      {{0xFF0000, 1.5, 0, 0}, ERR_WRONGUSAGE},
      {{0xFF0000, 0.5, 0}, ERR_MISSINGPARAMTR},
      {{"red", 0.5, 0, 1}, ERR_NUMTABLEARG},
  };
  for (const Case& c : cases) {
    CallResult r = fx.Call("CreateGradientBrush",
                           {1, 3, 0, 0xFFFFFF, 8, 8, 0, Arg::Table({{"colors", Arg::List(c.colors)}})});
    EXPECT_EQ(r.error, c.error) << r.message;
  }
  std::vector<Arg> many;
  for (int i = 0; i < 65; ++i) {
    many.push_back(i);
    many.push_back(i / 64.0);
  }
  // 65 pairs are refused with ERR_INTERNAL.
  EXPECT_EQ(fx.Call("CreateGradientBGPic", {1, 2, 0, 1, 8, 8, 0, Arg::Table({{"colors", Arg::List(many)}})}).error,
            ERR_INTERNAL);
  EXPECT_EQ(fx.Call("CreateGradientBGPic", {1, 3, 0, 1, 8, 8, 0, Arg::Table({{"centerx", 1.5}})}).error,
            ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("CreateGradientBGPic", {1, 2, 0, 1, 0, 8}).error, ERR_BADDIMENSIONS);
  EXPECT_EQ(fx.Call("CreateGradientBGPic", {1, 5, 0, 1, 8, 8}).error, ERR_WRONGUSAGE);
  // At 90 degrees column 99 matches the gradient test's square: 0x0300FC.
  Ok("CreateGradientBrush", {2, 2, 0xFF0000, 0x0000FF, 100, 100, 90});
  EXPECT_EQ(Pixel(2, 0, 10), 0xFF0000);
  EXPECT_EQ(Pixel(2, 99, 10), 0x0300FC);
}

TEST_F(PictureCommandsTest, SaveAndLoadKeepTransparency) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tembrovia_pictures_test";
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "alpha.png").string();
  // Alpha bytes 0xFF, 0x80, 0x00 and 0xFF are saved to PNG so loadalpha can read them back.
  Ok("RGBArrayToBrush", {1, Arg::List({0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF}), 2, 2});
  Ok("SaveBrush", {1, png, 0, 1});
  Ok("LoadBrush", {2, png, Arg::Table({{"loadalpha", true}})});
  EXPECT_EQ(Pixel(2, 1, 0), 0x405060);
  EXPECT_EQ(Transparency(2, 1, 0), 0x80);
  EXPECT_EQ(Transparency(2, 0, 1), 0);
  // Loading from x 1 with width 5 is cut to the one column left, so (0, 1) is the source's white
  // (1, 1) and (1, 0) does not exist; globalalpha gives every pixel 128.
  Ok("LoadBrush", {3, png, Arg::Table({{"x", 1}, {"y", 0}, {"width", 5}, {"globalalpha", 128}})});
  EXPECT_EQ(Pixel(3, 0, 1), 0xFFFFFF);
  EXPECT_EQ(Pixel(3, 1, 0), -1);
  EXPECT_EQ(Transparency(3, 0, 0), 128);
  // x 2 lies outside the 2-wide picture.
  EXPECT_EQ(fx.Call("LoadBrush", {4, png, Arg::Table({{"x", 2}})}).error, ERR_COORDSRANGE);
  // loadalpha and a key colour cannot be combined.
  EXPECT_EQ(fx.Call("LoadBrush", {4, png, Arg::Table({{"loadalpha", true}, {"transparency", 0}})}).error,
            ERR_MASKNALPHA);
  EXPECT_EQ(fx.Call("LoadBrush", {4, png, Arg::Table({{"cachedload", "none"}})}).error, ERR_CACHEERROR);
  // cache keeps the picture under its file name, so after the file is removed cachedload still
  // loads it, and the key 0xFFFFFF makes the white (1, 1) invisible.
  Ok("LoadBrush", {4, png, Arg::Table({{"cache", "pic"}})});
  std::filesystem::remove(png);
  Ok("LoadBrush", {5, "gone.png", Arg::Table({{"cachedload", "pic"}, {"transparency", 0xFFFFFF}})});
  EXPECT_EQ(Transparency(5, 1, 1), 0);
  const std::string bmp = (dir / "b.bmp").string();
  // Masked pixels are saved as 0x00FF00, which LoadBGPic then takes as its key colour.
  Ok("SaveBrush", {5, bmp, 0x00FF00});
  Ok("LoadBGPic", {1, bmp, Arg::Table({{"transparency", 0x00FF00}, {"fillstyle", 1}, {"fillcolor", 0x0000FF}})});
  Ok("BGPicToBrush", {1, 6});
  EXPECT_EQ(Pixel(6, 1, 1), 0x0000FF);  // the mask's hole shows the fill
  EXPECT_EQ(Transparency(6, 1, 1), -1);  // and the BGPic is opaque
  OpenDisplay(8, 6);

  CallResult probe = fx.Call("IsPicture", {bmp});
  ASSERT_TRUE(probe.ok());
  // IsPicture answers 1 for the saved bitmap and 0 for a file that does not exist.
  EXPECT_EQ(probe.number(0), 1);
  EXPECT_EQ(fx.Call("IsPicture", {(dir / "none.png").string()}).number(0), 0);
  // A snapshot of the display's picture, read back.
  Ok("CreateBrush", {7, 3, 2, 0xC08040});
  Ok("DisplayBrush", {7, 5, 4});
  const std::string snap = (dir / "snap.png").string();
  // 3 is refused as the snapshot's mode.
  EXPECT_EQ(fx.Call("SaveSnapshot", {snap, 3}).error, ERR_WRONGUSAGE);
  Ok("SaveSnapshot", {snap, 1, 1});
  Ok("LoadBrush", {8, snap});
  // The 3 x 2 brush at (5, 4) covers x 5..7 and y 4..5 of the 8 x 6 display, so (4, 5) stays
  // black.
  EXPECT_EQ(Pixel(8, 7, 5), 0xC08040);
  EXPECT_EQ(Pixel(8, 4, 5), 0);
  EXPECT_EQ(fx.Call("GetAttribute", {kBrush, 8, kAttrWidth}).number(0), 8);
  // Pens given at load time, read until the first -1.
  Ok("LoadBGPic", {2, bmp, kNil, Arg::List({0x111111, 0x222222, -1, 0x333333})});
  Ok("DisplayBGPic", {2});
  EXPECT_EQ(fx.Call("GetPen", {1}).number(0), 0x222222);
  EXPECT_EQ(fx.Call("GetPen", {2}).number(0), -1);
  EXPECT_EQ(fx.Call("GetPen", {-5}).number(0), 0x111111);  // clamped to pen 0
  ASSERT_TRUE(fx.Call("CreateDisplay", {2}).ok());
  ASSERT_TRUE(fx.Call("OpenDisplay", {2}).ok());
  // A BGPic shown on one display cannot be shown on a second.
  EXPECT_EQ(fx.Call("DisplayBGPic", {2}).error, ERR_MULTIBGPIC);
  std::filesystem::remove_all(dir);
}

// netpbm reads what SaveBrush writes: masked pixels carry the colour argument.
TEST_F(PictureCommandsTest, SavedBrushesReadByNetpbm) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tembrovia_pictures_netpbm";
  std::filesystem::create_directories(dir);
  Ok("RGBArrayToBrush", {1, Arg::List({0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF010203}), 3, 2});
  // The all-opaque brush gets a mask, then (1, 1) is made invisible while keeping its colour.
  Ok("ChangeBrushTransparency", {1, kMaskConstant});
  Ok("WriteBrushPixel", {1, 1, 1, 0xA0B0C0, 0});
  struct Format { int format; const char* name; const char* reader; } formats[] = {
      {0, "b.bmp", "bmptopnm"}, {1, "b.png", "pngtopnm"}, {4, "b.iff", "ilbmtoppm"}};
  for (const Format& f : formats) {
    const std::string file = (dir / f.name).string();
    // Saved with 0x00FF00 for masked pixels in format f.format; the netpbm reader turns the file
    // into plain PPM text.
    Ok("SaveBrush", {1, file, 0x00FF00, f.format});
    const std::string command = std::string(f.reader) + " " + file + " 2>/dev/null | pnmtoplainpnm";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
    // The pixels run row by row from (16, 32, 48) to (1, 2, 3), with the masked (1, 1) written as
    // 0 255 0.
    EXPECT_EQ(text, "P3\n3 2\n255\n16 32 48 64 80 96 112 128 144 \n160 176 192 0 255 0 1 2 3 \n")
        << f.reader;
  }
  // A one-plane ILBM asked for a key colour takes its palette entry 0 as the key.
  const std::string ppm = (dir / "two.ppm").string(), iff = (dir / "two.iff").string();
  FILE* out = fopen(ppm.c_str(), "w");
  ASSERT_NE(out, nullptr);
  // Two pixels, red then blue.
  fputs("P3\n2 1\n255\n255 0 0 0 0 255\n", out);
  fclose(out);
  ASSERT_EQ(std::system(("ppmtoilbm " + ppm + " > " + iff + " 2>/dev/null").c_str()), 0);
  Ok("LoadBrush", {2, iff, 0x00FF00});
  EXPECT_EQ(Transparency(2, 0, 0), 0);
  EXPECT_EQ(Transparency(2, 1, 0), 1);
  // The key became palette entry 0, red, so (0, 0) is invisible and (1, 0) visible.
  EXPECT_EQ(fx.Call("GetAttribute", {kBrush, 2, kAttrTransparentColor}).number(0), 0xFF0000);
  Ok("LoadBrush", {3, iff});
  // Without a key colour the ILBM loads with no mask, hence -1.
  EXPECT_EQ(Transparency(3, 0, 0), -1);
  std::filesystem::remove_all(dir);
}

TEST_F(PictureCommandsTest, DesktopGrabsAreCutToTheDesktop) {
  // The headless desktop is a black 1920 x 1080 picture.
  Ok("GrabDesktop", {1});
  EXPECT_EQ(fx.Call("GetAttribute", {kBrush, 1, kAttrWidth}).number(0), 1920);
  EXPECT_EQ(fx.Call("GetAttribute", {kBrush, 1, kAttrHeight}).number(0), 1080);
  EXPECT_EQ(Pixel(1, 1919, 1079), 0);
  Ok("GrabDesktop", {2, Arg::Table({{"x", 1900}, {"y", 10}, {"width", 100}, {"height", 30}})});
  // From x 1900 only 20 columns are left on the 1920-wide desktop, while the height of 30 fits.
  EXPECT_EQ(fx.Call("GetAttribute", {kBrush, 2, kAttrWidth}).number(0), 20);
  EXPECT_EQ(fx.Call("GetAttribute", {kBrush, 2, kAttrHeight}).number(0), 30);
  for (auto table : {Arg::Table({{"x", -1}}), Arg::Table({{"y", -5}}), Arg::Table({{"width", 0}}),
                     Arg::Table({{"x", 1920}})}) {
    // Negative positions, a zero width and a start at the desktop's edge are refused rather than
    // cut.
    EXPECT_EQ(fx.Call("GrabDesktop", {3, table}).error, ERR_WRONGUSAGE);
  }
  OpenDisplay();
  const std::filesystem::path png =
      std::filesystem::temp_directory_path() / "tembrovia_desktop_snapshot.png";
  // The snapshot in mode 2 loads back 1920 wide, the desktop's width, not the 64-pixel display's.
  Ok("SaveSnapshot", {png.string(), 2, 1});
  Ok("LoadBrush", {4, png.string()});
  EXPECT_EQ(fx.Call("GetAttribute", {kBrush, 4, kAttrWidth}).number(0), 1920);
  std::filesystem::remove(png);
}

}  // namespace
}  // namespace tembrovia
