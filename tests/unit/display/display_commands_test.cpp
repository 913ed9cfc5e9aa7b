// The display commands as scripts call them, on the in-memory window system.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lib/display/attribute_constants.h"
#include "lib/display/display_data.h"
#include "platform/headless/headless_window_system.h"
#include "platform/platform_windows.h"
#include "support/command_fixture.h"
#include "support/headless_windows.h"

namespace tembrovia {
namespace {

// Passed as the object kind in every display GetAttribute call; the output-device attribute
// reports it back as its first value while a display is the plain current output.
constexpr int kDisplay = 21;

class DisplayCommandsTest : public ::testing::Test {
 protected:
  // The window system must outlive the fixture, whose displays close their windows.
  InstalledHeadlessWindows installed;
  // A reference into installed, so it stays valid for the whole fixture; the tests read host
  // windows, titles, pictures and hit tests through it to see what a command really did.
  HeadlessWindowSystem& windows = installed.windows;
  // Declared after installed so that C++ destroys it first, because members are destroyed in
  // reverse order of declaration.
  CommandFixture fx;

  // Reads one display attribute through the script command, where id 0 means the current display.
  // A failed call records a non-fatal failure with the command's message and returns -999, so the
  // caller's EXPECT_EQ also fails instead of comparing against an unset value.
  double Attr(double id, int attribute) {
    CallResult r = fx.Call("GetAttribute", {kDisplay, id, attribute});
    EXPECT_TRUE(r.ok()) << r.message;
    return r.ok() ? r.number(0) : -999;
  }
};

TEST_F(DisplayCommandsTest, CreateDisplayDefaults) {
  // With only an id, the display takes the defaults checked below: 640 x 480, closed, no scaling
  // and the default title.
  ASSERT_TRUE(fx.Call("CreateDisplay", {2}).ok());
  EXPECT_EQ(Attr(2, kAttrWidth), 640);
  EXPECT_EQ(Attr(2, kAttrHeight), 480);
  // State is 0 while the display is only created; it becomes 1 once opened and 2 when hidden.
  EXPECT_EQ(Attr(2, kAttrState), 0);
  EXPECT_EQ(Attr(2, kAttrScaleWidth), 640);  // no scaling: the logical size
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 2, kAttrTitle}).string(0), "Tembrovia");
  ASSERT_TRUE(fx.Call("OpenDisplay", {2}).ok());
  EXPECT_EQ(Attr(0, kAttrState), 1);  // id 0: the current display, which it became
  EXPECT_EQ(Attr(0, kAttrActive), 1);
  // Centred on the 1920 x 1080 work area, frame included.
  const FrameExtents f = HeadlessWindowSystem::kFrame;
  // The outer width is 640 plus both side frames, so x is (1920 - 640) / 2 = 640 less half of the
  // two side frames together, with integer division.
  EXPECT_EQ(Attr(2, kAttrXPos), (1920 - (640 + f.left + f.right)) / 2);
  // A framed window reports its top frame here; with borderless set it drops to 0.
  EXPECT_EQ(Attr(2, kAttrBorderTop), f.top);
  EXPECT_EQ(Attr(2, kAttrHostWidth), 1920);
  // HostWidth is the whole desktop, while MaxWidth is the desktop less the side frames, the widest
  // client area that still fits.
  EXPECT_EQ(Attr(2, kAttrMaxWidth), 1920 - f.left - f.right);
  // Opening a display that is already open is refused rather than ignored.
  EXPECT_EQ(fx.Call("OpenDisplay", {2}).error, ERR_WRONGUSAGE);
  // Opening made display 2 the current output, so the device attribute names the display kind and
  // id 2.
  CallResult device = fx.Call("GetAttribute", {kDisplay, 2, kAttrOutputDevice});
  ASSERT_EQ(device.count(), 3u);
  EXPECT_EQ(device.number(0), 21);
  EXPECT_EQ(device.number(1), 2);
  // With a kind and kAttrCount in place of an id, GetAttribute counts the displays of that kind;
  // only display 2 exists.
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, kAttrCount}).number(0), 1);
}

TEST_F(DisplayCommandsTest, AutomaticIdsAndFinding) {
  // With nil as the id, CreateDisplay picks one itself and returns it as its single value, which
  // OpenDisplay accepts back unchanged.
  CallResult made = fx.Call("CreateDisplay", {kNil});
  ASSERT_TRUE(made.ok());
  ASSERT_EQ(made.count(), 1u);
  EXPECT_TRUE(fx.Call("OpenDisplay", {made.value(0)}).ok());
  // An id that was never created gives ERR_FINDDISPLAY from both commands, not a usage error.
  EXPECT_EQ(fx.Call("OpenDisplay", {7}).error, ERR_FINDDISPLAY);
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 7, kAttrWidth}).error, ERR_FINDDISPLAY);
}

TEST_F(DisplayCommandsTest, ScaleSizesAsPercentagesAndTheirLimits) {
  // A string with "%" is a share of the display's own width, so 50% of 640 gives 320, while a
  // plain number such as 240 is taken as pixels; the width itself stays 640.
  ASSERT_TRUE(fx.Call("CreateDisplay",
                      {1, Arg::Table({{"scalemode", 1}, {"scalewidth", "50%"}, {"scaleheight", 240}})})
                  .ok());
  EXPECT_EQ(Attr(1, kAttrScaleWidth), 320);
  EXPECT_EQ(Attr(1, kAttrScaleHeight), 240);
  EXPECT_EQ(Attr(1, kAttrWidth), 640);
  EXPECT_EQ(Attr(1, kAttrScaleMode), 1);
  // 1 % of 50 pixels is still one pixel.
  ASSERT_TRUE(fx.Call("CreateDisplay", {3, Arg::Table({{"width", 50}, {"height", 50}, {"scalemode", 1},
                                                        {"scalewidth", "1%"}, {"scaleheight", "1%"}})})
                  .ok());
  // Here 1% of 50 is 0.5 pixel, and the scale width is kept at 1 instead of collapsing to 0.
  EXPECT_EQ(Attr(3, kAttrScaleWidth), 1);
  ASSERT_TRUE(fx.Call("OpenDisplay", {3}).ok());
  // The host window's client picture is also one pixel wide, so the scale size reaches the window
  // and not only the attribute.
  HeadlessWindowSystem::ClientPicture shown;
  std::vector<WindowHandle> open = windows.Windows();
  ASSERT_EQ(open.size(), 1u);
  ASSERT_TRUE(windows.GetClientPicture(open[0], shown));
  EXPECT_EQ(shown.width, 1);
  // A zero scale width is a usage error, while a negative one, given as a number or as a string,
  // is ERR_BADDIMENSIONS.
  EXPECT_EQ(fx.Call("CreateDisplay", {4, Arg::Table({{"scalewidth", 0}})}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("CreateDisplay", {4, Arg::Table({{"scalewidth", -5}})}).error, ERR_BADDIMENSIONS);
  EXPECT_EQ(fx.Call("CreateDisplay", {4, Arg::Table({{"scaleheight", "-5"}})}).error,
            ERR_BADDIMENSIONS);
  // A scalemode of 3 is refused, and so is a zero display width.
  EXPECT_EQ(fx.Call("CreateDisplay", {4, Arg::Table({{"scalemode", 3}})}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("CreateDisplay", {4, Arg::Table({{"width", 0}})}).error, ERR_WRONGUSAGE);
}

TEST_F(DisplayCommandsTest, TitlesUpTo255Characters) {
  // 255 characters are the most a title may hold; 256 are refused by both CreateDisplay and
  // SetTitle.
  const std::string ok(255, 'a'), tooLong(256, 'a');
  EXPECT_TRUE(fx.Call("CreateDisplay", {1, Arg::Table({{"title", ok}})}).ok());
  EXPECT_EQ(fx.Call("CreateDisplay", {2, Arg::Table({{"title", tooLong}})}).error, ERR_WRONGUSAGE);
  ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  // SetTitle takes no id and acts on the current display, the one just opened.
  EXPECT_EQ(fx.Call("SetTitle", {tooLong}).error, ERR_WRONGUSAGE);
  ASSERT_TRUE(fx.Call("SetTitle", {"Hello"}).ok());
  // The new title reaches both the host window and the title attribute.
  EXPECT_EQ(windows.WindowTitle(windows.Windows()[0]), "Hello");
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 0, kAttrTitle}).string(0), "Hello");
}

TEST_F(DisplayCommandsTest, RegionsAreCheckedAndLimitedTo64) {
  // Builds one region table; every region here uses the same type value, and only the position and
  // size vary.
  auto box = [](int x, int y, int w, int h) {
    return Arg::Table({{"type", 14}, {"x", x}, {"y", y}, {"width", w}, {"height", h}});
  };
  std::vector<Arg> many;
  // 64 regions are accepted, and one more in the same list is refused.
  for (int i = 0; i < 64; ++i) many.push_back(box(i, 0, 1, 1));
  EXPECT_TRUE(fx.Call("CreateDisplay", {1, Arg::Table({{"dragregion", Arg::List(many)}})}).ok());
  many.push_back(box(0, 0, 1, 1));
  EXPECT_EQ(fx.Call("CreateDisplay", {2, Arg::Table({{"dragregion", Arg::List(many)}})}).error,
            ERR_WRONGUSAGE);
  // A negative x and a zero width are each refused as a usage error.
  EXPECT_EQ(fx.Call("CreateDisplay", {2, Arg::Table({{"sizeregion", Arg::List({box(-1, 0, 5, 5)})}})}).error,
            ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("CreateDisplay", {2, Arg::Table({{"sizeregion", Arg::List({box(0, 0, 0, 5)})}})}).error,
            ERR_WRONGUSAGE);
  // A region without height and type is reported as ERR_MISSINGPARAMTR, unlike the range errors
  // above.
  EXPECT_EQ(fx.Call("CreateDisplay",
                    {2, Arg::Table({{"sizeregion", Arg::List({Arg::Table({{"x", 1}, {"y", 1}, {"width", 3}})})}})})
                .error,
            ERR_MISSINGPARAMTR);
  // A region reaching outside the display is cut to it.
  ASSERT_TRUE(fx.Call("CreateDisplay", {5, Arg::Table({{"width", 100}, {"height", 50}, {"borderless", true},
                                                        {"dragregion", Arg::List({box(90, 0, 50, 10)})}})})
                  .ok());
  ASSERT_TRUE(fx.Call("OpenDisplay", {5}).ok());
  // The window opened last is display 5's.
  const WindowHandle w = windows.Windows().back();
  // box(90, 0, 50, 10) would span x 90 to 139 on a display 100 wide; it is cut to 90 to 99, so x
  // 99 still drags, while x 89, left of the region, hits nothing.
  EXPECT_EQ(windows.HitTest(w, 99, 5), HitKind::kDrag);
  EXPECT_EQ(windows.HitTest(w, 89, 5), std::nullopt);
}

TEST_F(DisplayCommandsTest, ChangeDisplaySizeKeepsTheAspectRatioOnRequest) {
  ASSERT_TRUE(fx.Call("CreateDisplay", {1}).ok());
  ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  // With 100000 as the height, the height follows the width at the old 640 : 480 ratio: 321 * 480
  // / 640 = 240.75.
  ASSERT_TRUE(fx.Call("ChangeDisplaySize", {321, 100000}).ok());
  EXPECT_EQ(Attr(0, kAttrWidth), 321);
  EXPECT_EQ(Attr(0, kAttrHeight), 241);  // 240.75 rounds up
  // Percentages are shares of the current size, so 200% of 321 gives 642.
  ASSERT_TRUE(fx.Call("ChangeDisplaySize", {"200%", "50%"}).ok());
  EXPECT_EQ(Attr(0, kAttrWidth), 642);
  EXPECT_EQ(Attr(0, kAttrHeight), 120);
  // Asking for both sides by ratio leaves nothing to follow and is refused.
  EXPECT_EQ(fx.Call("ChangeDisplaySize", {100000, 100000}).error, ERR_WRONGUSAGE);
  // A zero or negative side is ERR_BADDIMENSIONS, and the failed calls leave the 642 x 120 size in
  // place.
  EXPECT_EQ(fx.Call("ChangeDisplaySize", {0, 10}).error, ERR_BADDIMENSIONS);
  EXPECT_EQ(fx.Call("ChangeDisplaySize", {10, -3}).error, ERR_BADDIMENSIONS);
  // The host window's client area follows the display size.
  WindowInfo info;
  ASSERT_TRUE(windows.GetWindowInfo(windows.Windows()[0], info));
  EXPECT_EQ(info.client.width, 642);
  EXPECT_EQ(info.client.height, 120);
}

TEST_F(DisplayCommandsTest, AutoScaledDisplaysChangeTheirWindowNotTheirPicture) {
  ASSERT_TRUE(fx.Call("CreateDisplay", {1, Arg::Table({{"width", 40}, {"height", 30}, {"scalemode", 1}})}).ok());
  ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  // With scaling on, the change goes to the scale size: 200% of 40 gives 80, and 100000 keeps the
  // ratio, 80 * 30 / 40 = 60. The picture width stays 40.
  ASSERT_TRUE(fx.Call("ChangeDisplaySize", {"200%", 100000}).ok());
  EXPECT_EQ(Attr(0, kAttrWidth), 40);
  EXPECT_EQ(Attr(0, kAttrScaleWidth), 80);
  EXPECT_EQ(Attr(0, kAttrScaleHeight), 60);
  WindowInfo info;
  ASSERT_TRUE(windows.GetWindowInfo(windows.Windows()[0], info));
  // The host window shows the scaled 80-pixel size.
  EXPECT_EQ(info.client.width, 80);
  // Scaling off: the window takes the picture's own size again.
  ASSERT_TRUE(fx.Call("SetDisplayAttributes", {Arg::Table({{"scalemode", 0}})}).ok());
  // The scale width falls back to the picture width of 40 as well.
  ASSERT_TRUE(windows.GetWindowInfo(windows.Windows()[0], info));
  EXPECT_EQ(info.client.width, 40);
  EXPECT_EQ(Attr(0, kAttrScaleWidth), 40);
  EXPECT_EQ(Attr(0, kAttrScaleMode), 0);
}

TEST_F(DisplayCommandsTest, ScreenModesAreListedOncePerSize) {
  CallResult modes = fx.Call("GetDisplayModes");
  ASSERT_TRUE(modes.ok());
  const ScriptValue& list = modes.value(0);
  // The command must return the host's modes with repeated sizes merged, in the same order as
  // DistinctModeSizes.
  std::vector<ScreenMode> expected = DistinctModeSizes(windows.ScreenModes());
  ASSERT_EQ(list.ItemCount(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list.Item(i)->Field("width")->number, expected[i].width);
    EXPECT_EQ(list.Item(i)->Field("height")->number, expected[i].height);
    // Each size must be strictly greater than the one before it, by width and then height, so a
    // size listed twice would fail here.
    if (i > 0) {
      EXPECT_TRUE(expected[i - 1].width < expected[i].width ||
                  (expected[i - 1].width == expected[i].width &&
                   expected[i - 1].height < expected[i].height));
    }
  }
  // ChangeDisplayMode refuses a zero value here, and it refuses a call with a single argument.
  EXPECT_EQ(fx.Call("ChangeDisplayMode", {2, 0, 480}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("ChangeDisplayMode", {3}).error, ERR_WRONGUSAGE);
}

TEST_F(DisplayCommandsTest, SelectingAClosedDisplayRaisesNothing) {
  ASSERT_TRUE(fx.Call("CreateDisplay", {1}).ok());
  ASSERT_TRUE(fx.Call("CreateDisplay", {2}).ok());
  ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  // Selecting a closed display makes it current without opening it, so no second host window
  // appears.
  ASSERT_TRUE(fx.Call("SelectDisplay", {2}).ok());
  EXPECT_EQ(Attr(0, kAttrState), 0);      // display 2 is current, and still closed
  EXPECT_EQ(windows.Windows().size(), 1u);
  // A closed display cannot be activated, and the current display cannot be freed.
  EXPECT_EQ(fx.Call("ActivateDisplay", {2}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("FreeDisplay", {2}).error, ERR_FREEADISPLAY);
  ASSERT_TRUE(fx.Call("SelectDisplay", {1}).ok());
  // Once display 1 is current again, display 2 can be freed, after which it can no longer be
  // found.
  EXPECT_TRUE(fx.Call("FreeDisplay", {2}).ok());
  EXPECT_EQ(fx.Call("CloseDisplay", {2}).error, ERR_FINDDISPLAY);
  ASSERT_TRUE(fx.Call("CloseDisplay", {1}).ok());
  // Closing a display that is already closed is a usage error, and closing display 1 removed the
  // last host window.
  EXPECT_EQ(fx.Call("CloseDisplay", {1}).error, ERR_WRONGUSAGE);
  EXPECT_TRUE(windows.Windows().empty());
}

TEST_F(DisplayCommandsTest, HideAndShow) {
  ASSERT_TRUE(fx.Call("CreateDisplay", {1}).ok());
  // HideDisplay needs an open display, and ShowDisplay needs a hidden one; the state goes from 1
  // to 2 and back.
  EXPECT_EQ(fx.Call("HideDisplay").error, ERR_WRONGUSAGE);  // not open
  ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  EXPECT_EQ(fx.Call("ShowDisplay").error, ERR_WRONGUSAGE);  // not minimised
  ASSERT_TRUE(fx.Call("HideDisplay").ok());
  EXPECT_EQ(Attr(0, kAttrState), 2);
  ASSERT_TRUE(fx.Call("ShowDisplay").ok());
  EXPECT_EQ(Attr(0, kAttrState), 1);
}

TEST_F(DisplayCommandsTest, SetDisplayAttributesChangesTheWindow) {
  ASSERT_TRUE(fx.Call("CreateDisplay", {1, Arg::Table({{"width", 20}, {"height", 10}})}).ok());
  ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  // Borderless, fill style 1 and a colour are set together on the open display.
  ASSERT_TRUE(fx.Call("SetDisplayAttributes",
                      {Arg::Table({{"borderless", true}, {"fillstyle", 1}, {"color", 0xFF00FF}})})
                  .ok());
  EXPECT_EQ(Attr(0, kAttrBorderless), 1);
  EXPECT_EQ(Attr(0, kAttrBorderTop), 0);
  const WindowHandle w = windows.Windows().back();
  EXPECT_TRUE(windows.WindowFlags(w) & kWindowBorderless);
  HeadlessWindowSystem::ClientPicture shown;
  ASSERT_TRUE(windows.GetClientPicture(w, shown));
  // The mask drops the top byte of the pixel, so only the colour is compared.
  EXPECT_EQ(shown.pixels[0] & 0xFFFFFF, 0xFF00FFu);
  // hidden is accepted, and fill style 9 is refused.
  EXPECT_EQ(fx.Call("SetDisplayAttributes", {Arg::Table({{"hidden", true}})}).ok(), true);
  EXPECT_EQ(fx.Call("SetDisplayAttributes", {Arg::Table({{"fillstyle", 9}})}).error, ERR_WRONGUSAGE);
}

TEST_F(DisplayCommandsTest, DoubleBufferCommands) {
  ASSERT_TRUE(fx.Call("CreateDisplay", {1}).ok());
  ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  // Flip needs double buffering to be active.
  EXPECT_EQ(fx.Call("Flip").error, ERR_NODOUBLEBUFFER);
  ASSERT_TRUE(fx.Call("BeginDoubleBuffer").ok());
  EXPECT_EQ(Attr(0, kAttrDoubleBuffer), 1);
  // While double buffered, the output device reports 38 as its first value, not kDisplay.
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 0, kAttrOutputDevice}).number(0), 38);
  // A second BeginDoubleBuffer gives ERR_ENDDOUBLEBUFFER, and a second EndDoubleBuffer gives
  // ERR_NODOUBLEBUFFER.
  EXPECT_EQ(fx.Call("BeginDoubleBuffer").error, ERR_ENDDOUBLEBUFFER);
  EXPECT_TRUE(fx.Call("Flip", {false}).ok());
  EXPECT_TRUE(fx.Call("EndDoubleBuffer").ok());
  EXPECT_EQ(fx.Call("EndDoubleBuffer").error, ERR_NODOUBLEBUFFER);
}

TEST_F(DisplayCommandsTest, GetAttributeKinds) {
  // Kinds 0 and 57 are refused outright. Kind 45 is accepted but has no width attribute, and it
  // counts no objects.
  EXPECT_EQ(fx.Call("GetAttribute", {0, 1, kAttrWidth}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("GetAttribute", {57, 1, kAttrWidth}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("GetAttribute", {45, 1, kAttrWidth}).error, ERR_UNKNOWNATTR);
  EXPECT_EQ(fx.Call("GetAttribute", {45, kAttrCount}).number(0), 0);
  ASSERT_TRUE(fx.Call("CreateDisplay", {1}).ok());
  // For a known kind and id, an attribute number it does not know gives ERR_UNKNOWNATTR.
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 1, 9999}).error, ERR_UNKNOWNATTR);
}

// No display command crashes on hostile arguments: each either works or returns an error.
TEST_F(DisplayCommandsTest, HostileArgumentsGiveErrorsNotCrashes) {
  // An open 16 x 16 display gives the commands a current display to act on.
  ASSERT_TRUE(fx.Call("CreateDisplay", {1, Arg::Table({{"width", 16}, {"height", 16}})}).ok());
  ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // 17 values: small and large integers, 2147483648 (one past the largest 32-bit int), huge
  // doubles, NaN, both infinities, a non-number string, good and bad percentages, nil and a
  // fraction.
  const std::vector<Arg> values = {-1, 0, 1, -100000, 100000, 2147483648.0, -1e300, 1e300,
                                   nan, inf, -inf, "abc", "50%", "-5%", "1e9%", kNil, 0.5};
  // Each command here gets every ordered pair of values, 17 * 17 = 289 calls per command.
  const char* twoArgs[] = {"ChangeDisplaySize", "MoveDisplay", "ChangeDisplayMode", "GetAttribute"};
  const char* oneArg[] = {"OpenDisplay", "CloseDisplay", "SelectDisplay", "ActivateDisplay",
                          "SetTitle", "FreeDisplay", "Flip", "BeginDoubleBuffer", "CreateDisplay"};
  const char* tableKeys[] = {"width", "height", "scalewidth", "scaleheight", "scalemode", "x", "y",
                             "fillstyle", "gradientangle", "gradientstyle", "title", "bgpic",
                             "dragregion", "color", "gradientcolors"};
  for (const Arg& a : values) {
    // Results are ignored, because only surviving counts; some calls succeed and change which
    // display is current or open.
    for (const char* command : oneArg) fx.Call(command, {a});
    for (const Arg& b : values) {
      for (const char* command : twoArgs) fx.Call(command, {a, b});
    }
    for (const char* key : tableKeys) {
      // Each key is tried with fill style 2 through SetDisplayAttributes, and alone through
      // CreateDisplay with id 9 every round.
      fx.Call("SetDisplayAttributes", {Arg::Table({{key, a}, {"fillstyle", 2}})});
      fx.Call("CreateDisplay", {9, Arg::Table({{key, a}})});
    }
    // Makes display 1 current again after each round, since calls in the round may have selected
    // another id.
    fx.Call("SelectDisplay", {1});
  }
  // Still alive and still answering.
  fx.Call("SelectDisplay", {1});
  // Display 1 must still answer after all the calls.
  EXPECT_TRUE(fx.Call("GetAttribute", {kDisplay, 1, kAttrWidth}).ok());
}

}  // namespace
}  // namespace tembrovia

namespace tembrovia {
namespace {

// The back-fill picture comes from a file or from a brush (copied at start-up); one that is
// not there leaves the back-fill colour. The picture is 4 x 2, left half red, right half green,
// drawn at 10, 20 over blue.
TEST_F(DisplayCommandsTest, BackfillPicturesComeFromFilesAndBrushes) {
  // One back-fill source, a file or a brush (-1 for none), with the colours expected at the
  // picture's left and right halves.
  struct Case {
    const char* name;
    std::string file;
    int32_t brush;
    uint32_t left, right;
  };
  // Brush 3, made below in a single colour, shows yellow in both halves; brush 4 and the file that
  // is not there show the blue back-fill.
  const Case cases[] = {
      {"file", BACKFILL_PICTURE, -1, 0xFF0000, 0x00FF00},
      {"brush", "", 3, 0xFFFF00, 0xFFFF00},
      {"missing file", "no such picture.bmp", -1, 0x0000FF, 0x0000FF},
      {"missing brush", "", 4, 0x0000FF, 0x0000FF},
  };
  // The brush is made once before the loop, and each StartDisplays copies it again.
  ASSERT_TRUE(fx.Call("CreateDisplay", {1}).ok());
  ASSERT_TRUE(fx.Call("CreateBrush", {3, 4, 2, 0xFFFF00}).ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfx::ScreenSettings settings;
    settings.mode = 6;
    settings.backfill.style = gfx::kFillColor;
    settings.backfill.color = 0x0000FF;
    // single draws the picture once at x, y, over the back-fill colour.
    settings.backfillPicture.single = true;
    settings.backfillPicture.file = c.file;
    settings.backfillPicture.brushId = c.brush;
    settings.backfillPicture.x = 10;
    settings.backfillPicture.y = 20;
    // Each round builds a new backdrop from these settings.
    ASSERT_EQ(StartDisplays(fx.state(), settings), ERR_NONE);
    gfx::DisplaySystem& system = Displays(fx.state());
    ASSERT_NE(system.backdrop(), nullptr);
    HeadlessWindowSystem::ClientPicture back;
    ASSERT_TRUE(windows.GetClientPicture(system.backdrop()->window, back));
    // Row-major index y * width + x, keeping only the colour bits.
    const auto at = [&back](int x, int y) {
      return back.pixels[static_cast<size_t>(y) * back.width + x] & 0xFFFFFF;
    };
    // The picture covers x 10 to 13 and y 20 to 21: (10, 20) lies in its left half, (13, 21) in
    // its right half, and (14, 20) is just past it.
    EXPECT_EQ(at(10, 20), c.left);
    EXPECT_EQ(at(13, 21), c.right);
    EXPECT_EQ(at(14, 20), 0x0000FFu);
    // Going back to a window removes the backdrop, so the next case starts without one.
    ASSERT_EQ(system.ChangeMode(gfx::kModeWindowed, 0, 0), ERR_NONE);
  }
}

}  // namespace
}  // namespace tembrovia
