// The draw tags, clip regions, pointer images and asynchronous draw objects as scripts use
// them, on the in-memory window system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/core/async_draw.h"
#include "lib/core/attribute_constants.h"
#include "lib/display/display_data.h"
#include "platform/headless/headless_window_system.h"
#include "platform/platform_windows.h"
#include "platform/pointer_cursors.h"
#include "support/command_fixture.h"
#include "support/headless_windows.h"

namespace tembrovia {
namespace {

constexpr int kBox = 14, kMask = 28, kBrush = 3, kPointer = 36, kDisplay = 21;
constexpr int kClipRegion = 35, kAsyncDraw = 37;
constexpr int kCenter = -100000, kRight = -80000;
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

class DrawCommandsTest : public ::testing::Test {
 protected:
  InstalledHeadlessWindows installed;
  HeadlessWindowSystem& windows = installed.windows;
  CommandFixture fx;

  void SetUp() override {
    Ok("CreateDisplay", {1, Arg::Table({{"width", 64}, {"height", 48}})});
    Ok("OpenDisplay", {1});
  }
  gfx::Display& Current() { return *CurrentDisplay(fx.state()); }
  uint32_t Shown(int x, int y) { return Current().Picture()->At(x, y) & 0xFFFFFF; }
  void Ok(std::string_view command, std::vector<Arg> args) {
    CallResult r = fx.Call(command, std::move(args));
    ASSERT_TRUE(r.ok()) << command << ": " << r.message;
  }
  // Every pixel of the display outside the rectangle still has the colour `outside`.
  void ExpectUntouchedOutside(int x0, int y0, int x1, int y1, uint32_t outside) {
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) {
          ASSERT_EQ(Shown(x, y), outside) << x << "," << y;
        }
      }
    }
  }
  // A brush whose mask is set in its left half only.
  void LeftHalfMaskBrush(int id, int w, int h) {
    Ok("CreateBrush", {id, w, h, 0x00FF00, Arg::Table({{"mask", true}, {"clear", true}})});
    Ok("SelectMask", {id});
    Ok("Box", {0, 0, w / 2, h, 0});
    Ok("EndSelect", {});
  }
};

TEST_F(DrawCommandsTest, DrawTagsAreOneParserForShapesAndBrushes) {
  struct Case {
    const char* what;
    Arg tags;
    ErrorCode error;
  } cases[] = {
      {"zero scale", Arg::Table({{"scalex", 0}}), ERR_WRONGUSAGE},
      {"anchor outside 0..1", Arg::Table({{"anchory", 1.5}}), ERR_WRONGUSAGE},
      {"zero matrix diagonal", Arg::Table({{"transform", Arg::List({0, 1, 1, 1})}}), ERR_WRONGUSAGE},
      {"shadow radius below 1", Arg::Table({{"shadow", true}, {"shadowradius", 0.5}}), ERR_WRONGUSAGE},
      {"shadow sigma 0", Arg::Table({{"shadow", true}, {"shadowsigma", 0}}), ERR_WRONGUSAGE},
      {"negative shadow size", Arg::Table({{"shadow", true}, {"shadowsize", -1}}), ERR_WRONGUSAGE},
      {"border of size 0", Arg::Table({{"border", true}, {"bordersize", 0}}), ERR_WRONGUSAGE},
      {"negative insert position", Arg::Table({{"insertpos", -1}}), ERR_INVINSERT},
      {"long name", Arg::Table({{"name", std::string(256, 'n')}}), ERR_NAMETOOLONG},
      {"shadow keys unread without shadow", Arg::Table({{"shadowradius", 0}}), ERR_NONE},
      {"name of 255 bytes", Arg::Table({{"name", std::string(255, 'n')}}), ERR_NONE},
  };
  Ok("CreateBrush", {5, 4, 4, kRed});
  for (const Case& c : cases) {
    EXPECT_EQ(fx.Call("Box", {0, 0, 4, 4, kRed, c.tags}).error, c.error) << "Box: " << c.what;
    EXPECT_EQ(fx.Call("DisplayBrush", {5, 0, 0, c.tags}).error, c.error)
        << "DisplayBrush: " << c.what;
  }
}

// Every drawing command into a selected alpha channel or mask follows one rule: the pixels it
// covers (mask set, alpha not 0, or all of its rectangle without a plane) take the alpha
// intensity (128 unless set), or with #VANILLACOPY the drawing's own alpha (255 - T for a
// colour); a mask takes them as 1 bits by the mask mode. Uncovered pixels of the rectangle
// keep their value (or are cleared by #MASKVANILLACOPY).
TEST_F(DrawCommandsTest, DrawingIntoASelectedPlaneFollowsOneRule) {
  constexpr int kTarget = 10, kSize = 8, kNone = -1;
  constexpr int kAlphaChannel = 30, kVanillaCopy = -1;
  constexpr int kMaskVisible = 0, kMaskInvisible = 1, kMaskVanillaCopy = 2;
  const double half = double{0x80FF0000u}, quarter = double{0x40FF0000u};
  Ok("SetFillStyle", {1});  // #FILLCOLOR
  Ok("CreateBrush", {1, 2, 2, kBlue});
  Ok("RGBArrayToBrush", {2, Arg::List({double{0x60FF0000u}, 0x00FF0000}), 2, 1});
  Ok("CreateBrush", {3, 2, 1, kBlue, Arg::Table({{"mask", true}})});
  Ok("WriteBrushPixel", {3, 1, 0, kBlue, 0});
  struct Drawing {
    const char* what;
    const char* command;
    std::vector<Arg> args;
    int own;         // the drawing's own alpha where it covers
    int cx, cy;      // a pixel it covers
    int ux = kNone;  // a pixel of its rectangle it leaves, if any
    int uy = kNone;
  } drawings[] = {
      {"box", "Box", {1, 1, 3, 3, kRed}, 255, 2, 2},
      {"translucent box", "Box", {1, 1, 3, 3, half}, 127, 2, 2},
      {"circle", "Circle", {0, 0, 3, kRed}, 255, 3, 3, 0, 0},
      {"translucent circle", "Circle", {0, 0, 3, half}, 127, 3, 3, 0, 0},
      {"ellipse", "Ellipse", {0, 0, 3, 2, kRed}, 255, 3, 2, 0, 0},
      {"arc", "Arc", {0, 0, 3, 3, 0, 90, kRed}, 255, 4, 4, 1, 1},
      {"polygon", "Polygon", {0, 0, Arg::List({0, 0, 6, 0, 0, 6}), 3, kRed}, 255, 1, 1, 5, 5},
      {"line", "Line", {0, 5, 6, 5, kRed}, 255, 3, 5},
      {"plot", "Plot", {3, 3, kRed}, 255, 3, 3},
      {"translucent plot", "Plot", {3, 3, quarter}, 191, 3, 3},
      {"opaque brush", "DisplayBrush", {1, 5, 5}, 255, 5, 5},
      {"brush with alpha", "DisplayBrush", {2, 4, 4}, 0x60, 4, 4, 5, 4},
      {"masked brush", "DisplayBrush", {3, 4, 4}, 255, 4, 4, 5, 4},
      {"brush part", "DisplayBrushPart", {2, 0, 0, 1, 1, 6, 6}, 0x60, 6, 6},
      {"text", "TextOut", {0, 0, "#"}, 255, kNone, kNone},
      {"cls", "Cls", {}, 255, 0, 0},
  };
  auto plane = [&](int x, int y) { return fx.Call("ReadBrushPixel", {kTarget, x, y}).number(1); };
  // Draws into the target's plane of `kind`, made all `start` before.
  auto draw = [&](const Drawing& d, int kind, bool full) {
    const char* plane = kind == kMask ? "mask" : "alphachannel";
    Ok("CreateBrush", {kTarget, kSize, kSize, 0, Arg::Table({{plane, true}, {"clear", !full}})});
    Ok(kind == kMask ? "SelectMask" : "SelectAlphaChannel", {kTarget});
    Ok(d.command, d.args);
    Ok("EndSelect", {});
  };
  // Every pixel is `covered` or `left`, with at least one covered, and the named ones right.
  auto expectPlane = [&](const Drawing& d, double covered, double left) {
    int count = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const double v = plane(x, y);
        ASSERT_TRUE(v == covered || v == left) << x << "," << y << ": " << v;
        count += v == covered;
      }
    }
    EXPECT_GT(count, 0);
    if (d.cx != kNone) { EXPECT_EQ(plane(d.cx, d.cy), covered); }
    if (d.ux != kNone) { EXPECT_EQ(plane(d.ux, d.uy), left); }
  };
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 0, kAttrAlphaIntensity}).number(0), 128);
  for (const int intensity : {128, 77, kVanillaCopy}) {
    Ok("SetAlphaIntensity", {intensity});
    EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 0, kAttrAlphaIntensity}).number(0), intensity);
    for (const Drawing& d : drawings) {
      SCOPED_TRACE(std::string(d.what) + ", intensity " + std::to_string(intensity));
      draw(d, kAlphaChannel, false);
      expectPlane(d, intensity == kVanillaCopy ? d.own : intensity, 0);
    }
  }
  Ok("SetAlphaIntensity", {128});
  const struct {
    int mode;
    bool full;  // the mask before: all visible, else all clear
    double covered, left;
  } masks[] = {
      {kMaskVisible, false, 1, 0},
      {kMaskInvisible, true, 0, 1},
      {kMaskVanillaCopy, true, 1, 0},  // the uncovered pixels of the rectangle are cleared
  };
  for (const auto& m : masks) {
    Ok("SetMaskMode", {m.mode});
    for (const Drawing& d : drawings) {
      SCOPED_TRACE(std::string(d.what) + ", mask mode " + std::to_string(m.mode));
      draw(d, kMask, m.full);
      if (m.mode == kMaskVanillaCopy) {
        // Outside the drawing's rectangle nothing changes.
        if (d.cx != kNone) { EXPECT_EQ(plane(d.cx, d.cy), m.covered); }
        if (d.ux != kNone) { EXPECT_EQ(plane(d.ux, d.uy), m.left); }
      } else {
        expectPlane(d, m.covered, m.left);
      }
    }
  }
}

// A brush selected plainly: other drawing leaves its planes alone, but a plotted pixel
// becomes visible with the opacity of its colour, and Cls makes the whole brush opaque.
TEST_F(DrawCommandsTest, PlotAndClsKeepAPlainlySelectedBrushsPlanesInStep) {
  const double quarter = double{0x40FF0000u};
  auto pixel = [&](int id, int x, int y) { return fx.Call("ReadBrushPixel", {id, x, y}); };
  Ok("CreateBrush", {1, 4, 4, kBlue, Arg::Table({{"mask", true}, {"clear", true}})});
  Ok("CreateBrush", {2, 4, 4, kBlue, Arg::Table({{"alphachannel", true}, {"clear", true}})});
  Ok("CreateBrush", {3, 4, 4, kBlue});
  const struct {
    int brush;
    double plane;     // the plotted pixel's plane value afterwards
    uint32_t colour;  // and its colour: blended only where no alpha channel carries the opacity
  } cases[] = {
      {1, 1, 0xBE0040},
      {2, 0xBF, kRed},
      {3, -1, 0xBE0040},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.brush);
    Ok("SelectBrush", {c.brush});
    Ok("Box", {0, 0, 1, 1, kRed});
    Ok("Plot", {2, 2, quarter});
    Ok("EndSelect", {});
    EXPECT_EQ(pixel(c.brush, 2, 2).number(0), c.colour);
    EXPECT_EQ(pixel(c.brush, 2, 2).number(1), c.plane);
    EXPECT_EQ(pixel(c.brush, 0, 0).number(1), c.brush == 3 ? -1 : 0);  // the box left it alone
    Ok("SelectBrush", {c.brush});
    Ok("Cls", {0x123456});
    Ok("EndSelect", {});
    EXPECT_EQ(pixel(c.brush, 1, 3).number(0), 0x123456);
    EXPECT_EQ(pixel(c.brush, 1, 3).number(1), c.brush == 1 ? 1 : c.brush == 2 ? 255 : -1);
  }
}

TEST_F(DrawCommandsTest, DrawTagDefaultsApplyToLaterCommands) {
  Ok("Box", {0, 0, 64, 48, 0});
  Ok("SetFillStyle", {1});  // #FILLCOLOR
  Ok("SetDrawTagsDefault", {Arg::Table({{"scalex", 2}, {"scaley", 3}, {"name", "kept?"}})});
  // The corners (0, 0) .. (3, 3) are scaled: the box covers 0..6 x 0..9.
  Ok("Box", {0, 0, 4, 4, kRed});
  EXPECT_EQ(Shown(6, 9), kRed);
  EXPECT_EQ(Shown(7, 0), 0u);
  EXPECT_EQ(Shown(0, 10), 0u);
  // A table given to the command overrides the default key by key.
  Ok("Box", {20, 0, 4, 4, kBlue, Arg::Table({{"scaley", 1}})});
  EXPECT_EQ(Shown(26, 3), kBlue);
  EXPECT_EQ(Shown(26, 4), 0u);
  EXPECT_EQ(Shown(27, 0), 0u);
  EXPECT_EQ(fx.Call("SetDrawTagsDefault", {5}).error, ERR_TABEXPECTED);
  Ok("SetDrawTagsDefault", {Arg::Table({{"anchorx", 1}})});  // replaces every default
  Ok("Box", {44, 0, 4, 4, kRed});
  EXPECT_EQ(Shown(43, 3), kRed);
  EXPECT_EQ(Shown(44, 0), 0u);
}

TEST_F(DrawCommandsTest, GradientFillTakesAColourList) {
  // Three stops: red, green at the middle, blue: the middle of the box is green.
  Ok("SetFillStyle", {2, 2, kRed, kBlue,
                      Arg::Table({{"gradientangle", 0},
                                  {"gradientcolors", Arg::List({kRed, 0, 0x00FF00, 0.5, kBlue, 1})}})});
  Ok("Box", {0, 0, 48, 48, 0});
  const uint32_t middle = Shown(24, 24);
  EXPECT_GT((middle >> 8) & 0xFF, 0xC0u) << std::hex << middle;  // the green stop shows
  EXPECT_EQ(fx.Call("SetFillStyle", {2, 2, kRed, kBlue,
                                     Arg::Table({{"gradientcolors", Arg::List({kRed, 2})}})})
                .error,
            ERR_WRONGUSAGE);
}

TEST_F(DrawCommandsTest, ClipRegionErrors) {
  LeftHalfMaskBrush(2, 8, 8);
  Ok("CreateBrush", {3, 8, 8, kRed});
  struct Case {
    const char* what;
    std::vector<Arg> args;
    ErrorCode error;
  } cases[] = {
      {"zero width", {1, kBox, 0, 0, 0, 10}, ERR_BADDIMENSIONS},
      {"negative height", {1, kBox, 0, 0, 10, -2}, ERR_BADDIMENSIONS},
      {"wholly left", {1, kBox, -10, 0, 10, 10}, ERR_WRONGUSAGE},
      {"wholly above", {1, kBox, 0, -10, 10, 10}, ERR_WRONGUSAGE},
      {"wholly right", {1, kBox, 64, 0, 10, 10}, ERR_WRONGUSAGE},
      {"unknown type", {1, 99, 0, 0, 10, 10}, ERR_WRONGUSAGE},
      {"brush without mask", {1, kMask, 3, 0, 0}, ERR_NOMASKBRUSH},
      {"missing brush", {1, kMask, 9, 0, 0}, ERR_FINDBRUSH},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fx.Call("CreateClipRegion", c.args).error, c.error) << c.what;
  EXPECT_EQ(fx.Call("SetClipRegion", {7}).error, ERR_FINDCLIPREGION);
  EXPECT_EQ(fx.Call("SetClipRegion", {7}).message, "Could not find clip region 7!");
  EXPECT_EQ(fx.Call("FreeClipRegion", {7}).error, ERR_FINDCLIPREGION);
  Ok("CreateClipRegion", {1, kBox, 0, 0, 8, 8});
  Ok("SelectMask", {2});
  EXPECT_EQ(fx.Call("SetClipRegion", {1}).error, ERR_WRONGUSAGE);
  Ok("EndSelect", {});
  // A region is cut to the output when it is made.
  Ok("CreateClipRegion", {4, kBox, -5, 40, 20, 20});
  struct Row { int attribute; double value; } rows[] = {
      {kAttrXPos, 0}, {kAttrYPos, 40}, {kAttrWidth, 15}, {kAttrHeight, 8}};
  for (const Row& r : rows)
    EXPECT_EQ(fx.Call("GetAttribute", {kClipRegion, 4, r.attribute}).number(0), r.value);
  EXPECT_EQ(fx.Call("GetAttribute", {kClipRegion, kAttrCount}).number(0), 2);
  EXPECT_EQ(fx.Call("GetAttribute", {kClipRegion, 4, kAttrType}).error, ERR_UNKNOWNATTR);
}

TEST_F(DrawCommandsTest, BoxRegionLimitsEveryDrawingPath) {
  Ok("Box", {0, 0, 64, 48, 0});
  Ok("CreateClipRegion", {1, kBox, 10, 8, 20, 16});
  Ok("SetClipRegion", {1});
  Ok("SetFillStyle", {1});
  Ok("Box", {0, 0, 64, 48, kRed});
  EXPECT_EQ(Shown(10, 8), kRed);
  EXPECT_EQ(Shown(29, 23), kRed);
  ExpectUntouchedOutside(10, 8, 30, 24, 0);
  Ok("Line", {0, 0, 63, 47, 0x00FF00});
  Ok("Plot", {5, 5, kBlue});
  Ok("Plot", {12, 20, kBlue});
  Ok("CreateBrush", {5, 64, 48, 0x123456});
  Ok("DisplayBrush", {5, 0, 30});
  ExpectUntouchedOutside(10, 8, 30, 24, 0);
  EXPECT_EQ(Shown(12, 20), kBlue);
  EXPECT_EQ(Shown(20, 15), 0x00FF00);  // the diagonal through the region
  EXPECT_EQ(Shown(15, 9), kRed);
  EXPECT_EQ(fx.Call("ReadPixel", {5, 5}).error, ERR_PIXELRANGE);
  EXPECT_EQ(fx.Call("ReadPixel", {12, 20}).number(0), kBlue);
  // Position constants resolve against the region: a 7 x 7 circle centred in it.
  Ok("Circle", {kCenter, kCenter, 3, 0xFFFFFF});
  EXPECT_EQ(Shown(16 + 3, 12 + 3), 0xFFFFFFu);
  Ok("Plot", {kRight, 9, kBlue});  // the region's last column
  EXPECT_EQ(Shown(29, 9), kBlue);
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 0, kAttrPointer}).number(0), -1);
  Ok("SetClipRegion", {0});
  Ok("Plot", {5, 5, kBlue});
  EXPECT_EQ(Shown(5, 5), kBlue);
}

TEST_F(DrawCommandsTest, BoxesReachTheWindowOrTheBackBuffer) {
  auto windowShows = [this](int x, int y) {
    HeadlessWindowSystem::ClientPicture picture;
    EXPECT_TRUE(windows.GetClientPicture(Current().window, picture));
    return picture.pixels.at(static_cast<size_t>(y) * picture.width + x) & 0xFFFFFF;
  };
  Ok("SetFillStyle", {1});
  Ok("Box", {10, 10, 20, 10, kRed});
  EXPECT_EQ(windowShows(10, 10), kRed);
  EXPECT_EQ(windowShows(29, 19), kRed);
  EXPECT_EQ(windowShows(30, 19), 0u);
  Ok("Box", {12, 12, 4, 4, 0x80FFFFFF});  // opacity 127 over red
  EXPECT_EQ(windowShows(13, 13), (0xFFu << 16) | (0x7Eu << 8) | 0x7Eu);
  // Double buffered: into the back buffer, shown by Flip.
  Ok("BeginDoubleBuffer", {});
  Ok("Box", {0, 0, 64, 48, kBlue});
  EXPECT_EQ(windowShows(10, 10), kRed);
  Ok("Flip", {false});
  EXPECT_EQ(windowShows(10, 10), kBlue);
  EXPECT_EQ(windowShows(63, 47), kBlue);
  Ok("EndDoubleBuffer", {});
}

TEST_F(DrawCommandsTest, TranslucentBoxOverItsShadowComposesFirst) {
  // Body and shadow at opacity 127 make one picture (grey 126 at opacity 190) blended once
  // over the black display.
  Ok("SetFillStyle", {1});
  Ok("SetFormStyle", {32, 0x80000000, 1, 3});
  Ok("Box", {0, 0, 4, 4, 0x80FFFFFF});
  EXPECT_EQ(Shown(2, 2), 93u * 0x010101u);
  EXPECT_EQ(Shown(0, 0), 126u * 0x010101u);  // the body alone
  EXPECT_EQ(Shown(4, 4), 0u);                // the black shadow alone
}

TEST_F(DrawCommandsTest, MaskRegionKeepsItsOwnCopyOfTheMask) {
  Ok("Box", {0, 0, 64, 48, 0});
  LeftHalfMaskBrush(2, 8, 8);
  Ok("CreateClipRegion", {1, kMask, 2, 10, 10});
  Ok("FreeBrush", {2});  // the region must not lean on the brush's mask
  Ok("CreateBrush", {2, 30, 30, 0x777777, Arg::Table({{"mask", true}, {"clear", true}})});
  Ok("SetClipRegion", {1});
  Ok("SetFillStyle", {1});
  Ok("Box", {0, 0, 64, 48, kRed});
  ExpectUntouchedOutside(10, 10, 14, 18, 0);
  EXPECT_EQ(Shown(13, 17), kRed);
  EXPECT_EQ(fx.Call("ReadPixel", {14, 10}).error, ERR_PIXELRANGE);
  EXPECT_EQ(fx.Call("ReadPixel", {10, 10}).number(0), kRed);
  // Sources with an alpha channel (anti-aliased) and with a mask (a round shape) alike.
  Ok("SetFormStyle", {16});
  Ok("Circle", {0, 0, 30, kBlue});
  Ok("SetFormStyle", {1});
  Ok("Circle", {4, 4, 20, 0x00FF00});
  ExpectUntouchedOutside(10, 10, 14, 18, 0);
}

TEST_F(DrawCommandsTest, RegionFollowsAResizedDisplayAndEndsWhenFreed) {
  Ok("CreateClipRegion", {1, kBox, 0, 0, 64, 48});
  Ok("SetClipRegion", {1});
  Ok("ChangeDisplaySize", {32, 24});
  Ok("SetFillStyle", {1});
  Ok("Box", {0, 0, 64, 48, kRed});  // cut to the smaller picture (ASan guards the rest)
  EXPECT_EQ(Shown(31, 23), kRed);
  EXPECT_EQ(fx.Call("ReadPixel", {31, 23}).number(0), kRed);
  EXPECT_EQ(fx.Call("ReadPixel", {32, 0}).error, ERR_PIXELRANGE);
  EXPECT_EQ(fx.Call("SetClipRegion", {1}).error, ERR_WRONGCLIPREG);
  Ok("CreateClipRegion", {2, kBox, 4, 4, 2, 2});
  Ok("SetClipRegion", {2});
  Ok("FreeClipRegion", {2});
  Ok("Box", {0, 0, 32, 24, kBlue});
  EXPECT_EQ(Shown(0, 0), kBlue);  // the freed region no longer clips
}

TEST_F(DrawCommandsTest, RegionOfASelectedBrushEndsWithTheSelection) {
  Ok("SetFillStyle", {1});
  Ok("CreateBrush", {3, 16, 16, 0});
  Ok("SelectBrush", {3});
  Ok("CreateClipRegion", {1, kBox, 4, 4, 4, 4});
  Ok("SetClipRegion", {1});
  Ok("Box", {0, 0, 16, 16, kRed});
  Ok("EndSelect", {});
  EXPECT_EQ(fx.Call("ReadBrushPixel", {3, 4, 4}).number(0), kRed);
  EXPECT_EQ(fx.Call("ReadBrushPixel", {3, 3, 4}).number(0), 0);
  EXPECT_EQ(fx.Call("ReadBrushPixel", {3, 8, 8}).number(0), 0);
  Ok("Box", {0, 0, 64, 48, kBlue});  // the display has no region
  EXPECT_EQ(Shown(0, 0), kBlue);
}

TEST_F(DrawCommandsTest, PointersReachTheWindowSystem) {
  PointerCursors* cursors = CursorsOf(windows);
  ASSERT_NE(cursors, nullptr);
  const WindowHandle window = Current().window;
  Ok("CreateBrush", {1, 16, 8, kRed, Arg::Table({{"mask", true}})});
  Ok("CreatePointer", {1, kBrush, 1});
  Ok("CreatePointer", {2, kBrush, 1, 100, -3});
  Ok("CreatePointer", {3, kPointer, 1});
  struct Row { int id; int attribute; double value; } rows[] = {
      {1, kAttrWidth, 16}, {1, kAttrHeight, 8}, {1, kAttrType, 2}, {3, kAttrType, 1},
      {3, kAttrWidth, 0}};
  for (const Row& r : rows)
    EXPECT_EQ(fx.Call("GetAttribute", {kPointer, r.id, r.attribute}).number(0), r.value);
  EXPECT_EQ(fx.Call("GetAttribute", {kPointer, kAttrCount}).number(0), 3);

  CursorRecord record;
  Ok("SetPointer", {1});
  ASSERT_TRUE(cursors->GetCursorRecord(window, record));
  EXPECT_FALSE(record.standard);
  EXPECT_EQ(record.width, 16);
  EXPECT_EQ(record.hotX, 8);  // the centre by default
  EXPECT_EQ(record.hotY, 4);
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 0, kAttrPointer}).number(0), 1);
  Ok("SetPointer", {2});
  ASSERT_TRUE(cursors->GetCursorRecord(window, record));
  EXPECT_EQ(record.hotX, 15);  // clamped into the image
  EXPECT_EQ(record.hotY, 0);

  // Freeing the shown image waits until the display lets go of it.
  Ok("FreePointer", {2});
  EXPECT_EQ(fx.Call("GetAttribute", {kPointer, kAttrCount}).number(0), 2);
  ASSERT_TRUE(cursors->GetCursorRecord(window, record));
  EXPECT_EQ(record.hotX, 15);
  EXPECT_EQ(fx.Call("SetPointer", {2}).error, ERR_FINDPOINTER);
  Ok("SetPointer", {3});
  ASSERT_TRUE(cursors->GetCursorRecord(window, record));
  EXPECT_TRUE(record.standard);
  EXPECT_EQ(record.shape, StandardCursor::kBusy);
  EXPECT_EQ(windows.CursorCount(), 2u);  // image 2's cursor is gone

  Ok("HidePointer", {});
  EXPECT_FALSE(windows.PointerVisible(window));
  Ok("ShowPointer", {});
  EXPECT_TRUE(windows.PointerVisible(window));
  Ok("SetPointer", {1});
  Ok("MovePointer", {kCenter, kCenter});  // against the 16 x 8 image
  ASSERT_TRUE(cursors->GetCursorRecord(window, record));
  EXPECT_EQ(record.warpX, 24);
  EXPECT_EQ(record.warpY, 20);

  // What the script chose while the window was closed reaches the new window.
  Ok("CloseDisplay", {1});
  Ok("SetPointer", {3});
  Ok("HidePointer", {});
  Ok("MovePointer", {1, 1});  // ignored while closed
  Ok("OpenDisplay", {1});
  const WindowHandle reopened = Current().window;
  ASSERT_TRUE(cursors->GetCursorRecord(reopened, record));
  EXPECT_EQ(record.shape, StandardCursor::kBusy);
  EXPECT_EQ(record.warpX, -1);
  EXPECT_FALSE(windows.PointerVisible(reopened));

  Ok("CreateBrush", {9, 300, 4, 0});
  struct Case {
    std::vector<Arg> args;
    ErrorCode error;
  } cases[] = {
      {{4, kPointer, 5}, ERR_WRONGUSAGE},
      {{4, 99, 1}, ERR_WRONGUSAGE},
      {{4, kBrush, 8}, ERR_FINDBRUSH},
      {{4, kBrush, 9}, ERR_POINTERIMG},
  };
  for (const Case& c : cases) EXPECT_EQ(fx.Call("CreatePointer", c.args).error, c.error);
  EXPECT_EQ(fx.Call("FreePointer", {8}).error, ERR_FINDPOINTER);
  EXPECT_EQ(fx.Call("FreePointer", {8}).message, "Could not find pointer image 8!");
}

// An effect of a few frames that counts what it was asked to do.
struct CountingOwner : AsyncDrawOwner {
  int frames = 3;
  int current = 0;
  int* finished;
  int* cancelled;
  CountingOwner(int* f, int* c) : finished(f), cancelled(c) {}
  int32_t Kind() const override { return kAsyncDrawFx; }
  int32_t FrameCount() const override { return frames; }
  int32_t CurrentFrame() const override { return current; }
  ErrorCode DrawNext(bool& done) override {
    done = ++current == frames;
    return ERR_NONE;
  }
  ErrorCode DrawFrame(int32_t frame) override {
    current = frame;
    return ERR_NONE;
  }
  ErrorCode Finish() override {
    current = frames;
    ++*finished;
    return ERR_NONE;
  }
  void Cancel() override { ++*cancelled; }
};

TEST_F(DrawCommandsTest, AsyncDrawObjectsStepFinishAndCancel) {
  int finished = 0, cancelled = 0;
  auto add = [&](int id) {
    const int pushed = PushNewAsyncDraw(fx.state(), NewObjectId{id, false}, &Current(),
                                        std::make_unique<CountingOwner>(&finished, &cancelled));
    ASSERT_EQ(pushed, 0);
  };
  add(1);
  EXPECT_EQ(Current().asyncDrawUsers, 1);
  EXPECT_EQ(fx.Call("GetAttribute", {kAsyncDraw, 1, kAttrType}).number(0), kAsyncDrawFx);
  EXPECT_EQ(fx.Call("GetAttribute", {kAsyncDraw, 1, kAttrNumFrames}).number(0), 3);
  for (int frame = 1; frame <= 3; ++frame) {
    EXPECT_FALSE(fx.Call("AsyncDrawFrame", {1}).value(0).boolean);
    EXPECT_EQ(fx.Call("GetAttribute", {kAsyncDraw, 1, kAttrCurFrame}).number(0), frame);
  }
  EXPECT_TRUE(fx.Call("AsyncDrawFrame", {1}).value(0).boolean);  // past the last: finished
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(fx.Call("AsyncDrawFrame", {1}).error, ERR_FINDASYNCDRAW);
  EXPECT_EQ(Current().asyncDrawUsers, 0);

  add(2);
  EXPECT_EQ(fx.Call("AsyncDrawFrame", {2, 2}).error, ERR_NOLAYERS);  // frames need layers
  Ok("CreateBrush", {5, 4, 4, 0});
  Ok("SelectBrush", {5});
  EXPECT_EQ(fx.Call("AsyncDrawFrame", {2}).error, ERR_SELECTBRUSH);
  Ok("EndSelect", {});
  Ok("FinishAsyncDraw", {2});
  EXPECT_EQ(finished, 2);
  add(3);
  Ok("CancelAsyncDraw", {3});
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(fx.Call("CancelAsyncDraw", {3}).error, ERR_FINDASYNCDRAW);
  // An object of another display.
  Ok("CreateDisplay", {2, Arg::Table({{"width", 8}, {"height", 8}})});
  add(4);
  Ok("SelectDisplay", {2});
  EXPECT_EQ(fx.Call("AsyncDrawFrame", {4}).error, ERR_ADFWRONGDISP);
}

}  // namespace
}  // namespace tembrovia
