// Displays on the in-memory window system: windows, the refresh, SafeBlt, scaling with
// letterboxes and double buffering, looked at through what the windows show.
#include <gtest/gtest.h>

#include "gfx/bitmap/blit.h"
#include "gfx/display/display_system.h"
#include "platform/headless/headless_window_system.h"

namespace tembrovia::gfx {
namespace {

// Each test gets an 8 x 6 display filled with 0x102030 and registered with the system; TearDown
// takes it out again.
class DisplaySystemTest : public ::testing::Test {
 protected:
  HeadlessWindowSystem windows;
  // Declared after windows so it is built on a window system that already exists and destroyed
  // before it.
  DisplaySystem system{windows};
  Display display;

  void SetUp() override {
    display.width = 8;
    display.height = 6;
    display.fill.color = 0x102030;
    // Gives the display a picture of its current size; tests that change the size call it again
    // before opening.
    ASSERT_EQ(system.MakeOwnBgPic(display), ERR_NONE);
    system.Add(display);
  }
  void TearDown() override { system.Remove(display); }

  // Copies what the display's host window shows, and fails the test if there is no such window.
  HeadlessWindowSystem::ClientPicture Shown() {
    HeadlessWindowSystem::ClientPicture picture;
    EXPECT_TRUE(windows.GetClientPicture(display.window, picture));
    return picture;
  }
  // Row-major pixel at x, y with the top byte masked off.
  static uint32_t Pixel(const HeadlessWindowSystem::ClientPicture& p, int x, int y) {
    return p.pixels[static_cast<size_t>(y) * p.width + x] & 0xFFFFFF;
  }
  // A w x h pixel buffer filled with one colour, used as the source for SafeBlt.
  static std::unique_ptr<PixelBuffer> Solid(int32_t w, int32_t h, uint32_t colour) {
    std::unique_ptr<PixelBuffer> b;
    EXPECT_EQ(CreatePixelBuffer(w, h, b), ERR_NONE);
    FillRectangle(*b, 0, 0, w, h, colour);
    return b;
  }
};

TEST_F(DisplaySystemTest, OpeningShowsTheFillCentredOnTheWorkArea) {
  ASSERT_EQ(system.Open(display, true), ERR_NONE);
  EXPECT_EQ(display.state, kStateOpen);
  // A second Open of the same display is refused.
  EXPECT_EQ(system.Open(display, true), ERR_WRONGUSAGE);
  const auto shown = Shown();
  ASSERT_EQ(shown.width, 8);
  ASSERT_EQ(shown.height, 6);
  EXPECT_EQ(Pixel(shown, 0, 0), 0x102030u);
  EXPECT_EQ(Pixel(shown, 7, 5), 0x102030u);
  WindowInfo info;
  ASSERT_TRUE(windows.GetWindowInfo(display.window, info));
  const PixelRect area = windows.DesktopWorkArea();
  const FrameExtents frame = HeadlessWindowSystem::kFrame;
  // The outer width is the 8-pixel client area plus both side frames. The window is centred on the
  // work area, and the client area starts one left frame further right.
  const int outer = 8 + frame.left + frame.right;
  EXPECT_EQ(info.client.x, area.x + (area.width - outer) / 2 + frame.left);
  // Close sets the state back and destroys the host window.
  system.Close(display);
  EXPECT_EQ(display.state, kStateClosed);
  EXPECT_TRUE(windows.Windows().empty());
}

TEST_F(DisplaySystemTest, AWindowLargerThanTheScreenIsRefused) {
  display.width = 4000;
  ASSERT_EQ(system.MakeOwnBgPic(display), ERR_NONE);
  // A 4000-wide window does not fit, so Open fails and leaves no window behind.
  EXPECT_EQ(system.Open(display, true), ERR_DISPLAYSIZE);
  EXPECT_TRUE(windows.Windows().empty());
}

TEST_F(DisplaySystemTest, SafeBltDrawsClipsAndRefreshes) {
  ASSERT_EQ(system.Open(display, true), ERR_NONE);
  auto red = Solid(4, 4, 0xFF0000);
  // Half of it hangs off the left edge; the source is cut the same amount.
  system.SafeBlt(&display, {red.get()}, 0, 0, nullptr, -2, 1, 4, 4);
  // Drawn at x -2, source columns 2 and 3 land on window columns 0 and 1 in rows 1 to 4, and all
  // else keeps the fill.
  const auto shown = Shown();
  EXPECT_EQ(Pixel(shown, 0, 1), 0xFF0000u);
  EXPECT_EQ(Pixel(shown, 1, 4), 0xFF0000u);
  EXPECT_EQ(Pixel(shown, 2, 1), 0x102030u);
  EXPECT_EQ(Pixel(shown, 0, 0), 0x102030u);
  EXPECT_EQ(Pixel(shown, 0, 5), 0x102030u);
  // A clip region keeps drawing inside it.
  ClipRegion clip{{4, 0, 2, 2}, nullptr};
  // Unclipped, the 4 x 4 block would cover x 3 to 6 and y 0 to 3; the clip keeps only x 4 to 5 and
  // y 0 to 1.
  system.SafeBlt(&display, {red.get()}, 0, 0, nullptr, 3, 0, 4, 4, 0, &clip);
  const auto clipped = Shown();
  EXPECT_EQ(Pixel(clipped, 3, 0), 0x102030u);
  EXPECT_EQ(Pixel(clipped, 4, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(clipped, 5, 1), 0xFF0000u);
  EXPECT_EQ(Pixel(clipped, 6, 0), 0x102030u);
  EXPECT_EQ(Pixel(clipped, 4, 2), 0x102030u);
}

TEST_F(DisplaySystemTest, SafeBltWithoutDisplayDoesNothing) {
  auto red = Solid(2, 2, 0xFF0000);
  // With no display, SafeBlt returns without drawing, so the display's own picture keeps its fill.
  system.SafeBlt(nullptr, {red.get()}, 0, 0, nullptr, 0, 0, 2, 2);
  EXPECT_EQ(display.back->At(0, 0) & 0xFFFFFF, 0x102030u);
}

TEST_F(DisplaySystemTest, SafeBltThroughAMask) {
  ASSERT_EQ(system.Open(display, true), ERR_NONE);
  auto red = Solid(2, 1, 0xFF0000);
  std::unique_ptr<MaskPlane> mask;
  ASSERT_EQ(CreateMaskPlane(2, 1, true, mask), ERR_NONE);
  mask->Set(1, 0, true);
  // Only the mask bit set at column 1 lets red through; column 0 keeps the fill.
  system.SafeBlt(&display, {red.get(), mask.get()}, 0, 0, nullptr, 0, 0, 2, 1);
  const auto shown = Shown();
  EXPECT_EQ(Pixel(shown, 0, 0), 0x102030u);
  EXPECT_EQ(Pixel(shown, 1, 0), 0xFF0000u);
}

TEST_F(DisplaySystemTest, AutoScalingLetterboxesWithBlackMargins) {
  display.flags |= kFlagAutoScale | kFlagKeepProportions;
  display.scaleWidthSetting = 24;  // three times as wide, twice as high: height decides
  display.scaleHeightSetting = 12;
  // Scaling 8 x 6 into 24 x 12 would take factors of 3 and 2; the smaller one keeps proportions,
  // so the picture is 16 x 12 with margins of (24 - 16) / 2 = 4.
  ASSERT_EQ(system.Open(display, true), ERR_NONE);
  auto red = Solid(1, 1, 0xFF0000);
  system.SafeBlt(&display, {red.get()}, 0, 0, nullptr, 0, 0, 1, 1);
  const auto shown = Shown();
  ASSERT_EQ(shown.width, 24);
  ASSERT_EQ(shown.height, 12);
  EXPECT_EQ(display.letterbox.width, 16);
  EXPECT_EQ(display.letterbox.left, 4);
  EXPECT_EQ(Pixel(shown, 3, 5), 0u);        // left margin
  EXPECT_EQ(Pixel(shown, 20, 5), 0u);       // right margin
  // Source pixel 0, 0 becomes the 2 x 2 block at x 4 to 5; (19, 11) is the picture's last pixel, 4
  // + 16 - 1 across.
  EXPECT_EQ(Pixel(shown, 4, 0), 0xFF0000u); // the red pixel, doubled
  EXPECT_EQ(Pixel(shown, 5, 1), 0xFF0000u);
  EXPECT_EQ(Pixel(shown, 6, 0), 0x102030u);
  EXPECT_EQ(Pixel(shown, 19, 11), 0x102030u);
}

TEST_F(DisplaySystemTest, AUserResizeOfAnAutoScaledWindowScalesTheDisplay) {
  display.flags |= kFlagAutoScale | kFlagSizeable;
  ASSERT_EQ(system.Open(display, true), ERR_NONE);
  // A resize made by the host, as a user would make it, not by the display system.
  windows.ResizeWindow(display.window, 16, 12);
  windows.WaitAndPump(0);  // the host's resize event reaches the display system
  // The display is read only after the event has been pumped and Sync has run.
  system.Sync(display);
  EXPECT_EQ(display.ScaleWidth(), 16);
  // The window scales to 16 wide while the picture stays 8 wide.
  EXPECT_EQ(display.width, 8);
  const auto shown = Shown();
  EXPECT_EQ(shown.width, 16);
  EXPECT_EQ(Pixel(shown, 15, 11), 0x102030u);
}

TEST_F(DisplaySystemTest, DoubleBufferingShowsOnlyAfterFlip) {
  ASSERT_EQ(system.Open(display, true), ERR_NONE);
  ASSERT_EQ(system.BeginDoubleBuffer(display), ERR_NONE);
  // Double buffering cannot be begun twice.
  EXPECT_EQ(system.BeginDoubleBuffer(display), ERR_ENDDOUBLEBUFFER);
  auto red = Solid(1, 1, 0xFF0000);
  // SafeBlt now draws into the back buffer.
  system.SafeBlt(&display, {red.get()}, 0, 0, nullptr, 2, 2, 1, 1);
  EXPECT_EQ(Pixel(Shown(), 2, 2), 0x102030u);  // not yet
  ASSERT_EQ(system.Flip(display, false), ERR_NONE);
  const auto flipped = Shown();
  EXPECT_EQ(Pixel(flipped, 2, 2), 0xFF0000u);
  // The back buffer starts black and only the changed rectangle was copied.
  EXPECT_EQ(Pixel(flipped, 0, 0), 0x102030u);
  // Once ended, both Flip and a second EndDoubleBuffer give ERR_NODOUBLEBUFFER.
  ASSERT_EQ(system.EndDoubleBuffer(display), ERR_NONE);
  EXPECT_EQ(system.Flip(display, false), ERR_NODOUBLEBUFFER);
  EXPECT_EQ(system.EndDoubleBuffer(display), ERR_NODOUBLEBUFFER);
  // The back buffer (black but the red pixel) became the display's picture.
  const auto ended = Shown();
  EXPECT_EQ(Pixel(ended, 0, 0), 0u);
  EXPECT_EQ(Pixel(ended, 2, 2), 0xFF0000u);
}

TEST_F(DisplaySystemTest, FlipAfterMoreRectanglesThanTheListHoldsCopiesEverything) {
  ASSERT_EQ(system.Open(display, true), ERR_NONE);
  ASSERT_EQ(system.BeginDoubleBuffer(display), ERR_NONE);
  // Drawing into the back buffer behind SafeBlt's back changes nothing that Flip copies ...
  FillRectangle(*display.Picture(), 0, 0, 8, 6, 0x00FF00);
  // The green fill added no rectangle, so the window still shows 0x102030 at 0, 0 after Flip.
  auto red = Solid(1, 1, 0xFF0000);
  // Exactly kCapacity rectangles fit the list, so Flip copies only those.
  for (size_t i = 0; i < DirtyList::kCapacity; ++i) {
    system.SafeBlt(&display, {red.get()}, 0, 0, nullptr, 7, 5, 1, 1);
  }
  ASSERT_EQ(system.Flip(display, false), ERR_NONE);
  EXPECT_EQ(Pixel(Shown(), 0, 0), 0x102030u);
  EXPECT_EQ(Pixel(Shown(), 7, 5), 0xFF0000u);
  // ... until one rectangle more than the list holds stands for the whole picture.
  for (size_t i = 0; i <= DirtyList::kCapacity; ++i) {
    // kCapacity + 1 rectangles overflow the list, so Flip copies the whole back buffer and the
    // green fill at 0, 0 appears.
    system.SafeBlt(&display, {red.get()}, 0, 0, nullptr, 7, 5, 1, 1);
  }
  ASSERT_EQ(system.Flip(display, false), ERR_NONE);
  EXPECT_EQ(Pixel(Shown(), 0, 0), 0x00FF00u);
}

TEST_F(DisplaySystemTest, DoubleBufferingIsRefusedForOtherOutputs) {
  struct Case {
    int32_t kind;
    ErrorCode expected;
  };
  // Each output kind other than the display is refused with its own error.
  for (const Case& c : {Case{kOutputBgPic, ERR_SELECTBG}, Case{kOutputBrush, ERR_SELECTBRUSH},
                        Case{kOutputAnim, ERR_SELECTANIM}, Case{kOutputMask, ERR_SELECTMASK},
                        Case{kOutputAlpha, ERR_SELECTALPHACHANNEL}}) {
    display.output.kind = c.kind;
    EXPECT_EQ(system.BeginDoubleBuffer(display), c.expected) << c.kind;
  }
  // The output is reset first so the layer and video checks are reached and not stopped by the
  // output check.
  display.output = OutputDevice{};
  display.layersEnabled = true;
  EXPECT_EQ(system.BeginDoubleBuffer(display), ERR_LAYERSOFF);
  display.layersEnabled = false;
  display.videosAttached = 1;
  EXPECT_EQ(system.BeginDoubleBuffer(display), ERR_VIDATTACHED);
}

TEST_F(DisplaySystemTest, FullScreenPutsABackdropBehindTheDisplay) {
  ScreenSettings settings;
  settings.mode = 2;
  settings.backfill.style = kFillColor;
  settings.backfill.color = 0x0000FF;
  ASSERT_EQ(system.StartScreen(display, settings), ERR_NONE);
  ASSERT_NE(system.backdrop(), nullptr);
  EXPECT_EQ(system.List().front(), system.backdrop());
  // Starting the screen with a backdrop puts the backdrop first in the display list and makes the
  // display borderless.
  EXPECT_TRUE(display.flags & kFlagBorderless);
  ASSERT_EQ(system.Open(display, true), ERR_NONE);
  // Opened over a backdrop, the display window stays on top of it, and the backdrop shows the blue
  // back-fill.
  EXPECT_TRUE(windows.WindowFlags(display.window) & kWindowAlwaysOnTop);
  HeadlessWindowSystem::ClientPicture back;
  ASSERT_TRUE(windows.GetClientPicture(system.backdrop()->window, back));
  EXPECT_EQ(back.pixels[0] & 0xFFFFFF, 0x0000FFu);
  // Back to a window: the backdrop goes, the display is reopened with a frame.
  ASSERT_EQ(system.ChangeMode(kModeWindowed, 0, 0), ERR_NONE);
  // Windowed again: there is no backdrop, the frame is back, and the display is open in the only
  // host window.
  EXPECT_EQ(system.backdrop(), nullptr);
  EXPECT_FALSE(display.flags & kFlagBorderless);
  EXPECT_TRUE(display.IsOpen());
  EXPECT_EQ(windows.Windows().size(), 1u);
}

TEST_F(DisplaySystemTest, ABackdropTextureWithoutItsBrushLeavesTheScreenBlack) {
  ScreenSettings settings;
  settings.mode = 6;  // fake full screen: no switch
  settings.backfill.style = kFillTexture;
  // Brush 5 was never made, so the texture back-fill leaves the backdrop black instead of failing.
  settings.backfill.textureBrush = 5;
  ASSERT_EQ(system.StartScreen(display, settings), ERR_NONE);
  ASSERT_NE(system.backdrop(), nullptr);
  EXPECT_TRUE(display.flags & kFlagFakeFullScreen);
  HeadlessWindowSystem::ClientPicture back;
  ASSERT_TRUE(windows.GetClientPicture(system.backdrop()->window, back));
  // The backdrop window carries the fake-full-screen flag as well.
  EXPECT_EQ(back.pixels[0] & 0xFFFFFF, 0u);
  EXPECT_TRUE(windows.WindowFlags(system.backdrop()->window) & kWindowFakeFullScreen);
}

// The picture back-fill over its colour, and a picture tiled as the texture back-fill: a 4 x 2
// picture, left half red, right half green, on a blue back-fill.
TEST_F(DisplaySystemTest, BackdropPicturesArePlacedScaledKeyedAndTiled) {
  constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
  auto picture = std::make_shared<Bitmap>();
  picture->pixels = Solid(4, 2, kRed);
  FillRectangle(*picture->pixels, 2, 0, 2, 2, kGreen);
  const PixelRect screen = windows.DesktopBounds();
  // The top-left corner of the 4 x 2 picture when centred on the desktop, with integer division.
  const int32_t cx = (screen.width - 4) / 2, cy = (screen.height - 2) / 2;
  struct Probe {
    int32_t x, y;
    uint32_t colour;
  };
  struct Case {
    const char* name;
    bool single, scale;
    int32_t x, y, key;
    std::vector<Probe> probes;
  };
  // Keyed: green is left out, so x 12 and 13 show blue. Off screen: x -2 hides the red columns,
  // leaving green at x 0 to 1 on the bottom two rows. Stretched: the picture spans the screen
  // whatever x and y are. Tiled: (4, 2) starts the next tile across and down.
  const Case cases[] = {
      {"centred", true, false, kPosCenter, kPosCenter, -1,
       {{cx, cy, kRed}, {cx + 3, cy + 1, kGreen}, {cx - 1, cy, kBlue}, {cx + 4, cy, kBlue}, {0, 0, kBlue}}},
      {"placed with its key colour left out", true, false, 10, 20, kGreen,
       {{10, 20, kRed}, {11, 21, kRed}, {12, 20, kBlue}, {13, 21, kBlue}, {10, 22, kBlue}}},
      {"partly off the screen", true, false, -2, kPosBottom, -1,
       {{0, screen.height - 1, kGreen}, {1, screen.height - 2, kGreen}, {2, screen.height - 1, kBlue},
        {0, screen.height - 3, kBlue}}},
      {"stretched over the screen", true, true, 10, 20, -1,
       {{0, 0, kRed}, {screen.width / 4, screen.height - 1, kRed},
        {screen.width * 3 / 4, 0, kGreen}, {screen.width - 1, screen.height - 1, kGreen}}},
      {"tiled as the texture", false, false, kPosCenter, kPosCenter, -1,
       {{0, 0, kRed}, {2, 1, kGreen}, {4, 2, kRed}, {7, 3, kGreen}, {screen.width - 1, 0, kGreen}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenSettings settings;
    settings.mode = 6;
    // A single picture lies over the colour fill, while a tiled one is drawn as the texture fill.
    settings.backfill.style = c.single ? kFillColor : kFillTexture;
    settings.backfill.color = kBlue;
    BackfillPicture& shown = settings.backfillPicture;
    shown.single = c.single;
    shown.x = c.x;
    shown.y = c.y;
    shown.transparentColor = c.key;
    shown.scale = c.scale;
    shown.picture = picture;
    ASSERT_EQ(system.StartScreen(display, settings), ERR_NONE);
    ASSERT_NE(system.backdrop(), nullptr);
    HeadlessWindowSystem::ClientPicture back;
    ASSERT_TRUE(windows.GetClientPicture(system.backdrop()->window, back));
    for (const Probe& p : c.probes) {
      EXPECT_EQ(Pixel(back, p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
    }
    // Going back to a window removes the backdrop before the next case.
    ASSERT_EQ(system.ChangeMode(kModeWindowed, 0, 0), ERR_NONE);
  }
}

// The start-up mode question: the first button picks full screen; the second or a closed box
// (all a player without a screen gets) a window.
TEST_F(DisplaySystemTest, TheModeQuestionIsAskedAndAClosedBoxMeansWindowed) {
  // Answer 0, the first button, picks full screen; 1 and -1 (a closed box) pick a window.
  EXPECT_EQ(ScreenModeForAnswer(0), kModeFullScreen);
  EXPECT_EQ(ScreenModeForAnswer(1), kModeWindowed);
  EXPECT_EQ(ScreenModeForAnswer(-1), kModeWindowed);
  ScreenSettings settings;
  // Mode 3 asks the question once, and the headless box's answer leads to a window, so there is no
  // backdrop and the frame stays.
  settings.mode = 3;
  ASSERT_EQ(system.StartScreen(display, settings), ERR_NONE);
  const std::vector<MessageBoxSpec> boxes = windows.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Please select desired display mode!");
  EXPECT_EQ(boxes[0].buttons, (std::vector<std::string>{"Full screen", "Windowed"}));
  EXPECT_EQ(system.screenMode(), kModeWindowed);
  EXPECT_EQ(system.backdrop(), nullptr);
  EXPECT_FALSE(display.flags & kFlagBorderless);
}

// Windows have no per-pixel alpha here: a BGPic with a mask or an alpha channel cuts its
// window to the mask's set bits, or to the pixels that are not fully transparent.
TEST_F(DisplaySystemTest, BgPicTransparencyShapesTheWindow) {
  // Runs once with a mask and once with an alpha channel; both must give the same window shape.
  for (const bool withAlpha : {false, true}) {
    SCOPED_TRACE(withAlpha ? "alpha" : "mask");
    BGPic bgpic;
    bgpic.source.pixels = Solid(4, 2, 0x808080);
    if (withAlpha) {
      ASSERT_EQ(CreateAlphaPlane(4, 2, true, bgpic.source.alpha), ERR_NONE);
      // Alpha 1 counts as inside just as 255 and 128 do, because only 0 is fully transparent.
      bgpic.source.alpha->Row(0)[1] = 1;
      bgpic.source.alpha->Row(0)[2] = 255;
      bgpic.source.alpha->Row(1)[3] = 128;
    } else {
      ASSERT_EQ(CreateMaskPlane(4, 2, true, bgpic.source.mask), ERR_NONE);
      bgpic.source.mask->Set(1, 0, true);
      bgpic.source.mask->Set(2, 0, true);
      bgpic.source.mask->Set(3, 1, true);
    }
    // The BgPic is shown before Open, and the new window is cut to its shape.
    ASSERT_EQ(system.ShowBgPic(display, &bgpic, 7), ERR_NONE);
    ASSERT_EQ(system.Open(display, true), ERR_NONE);
    EXPECT_TRUE(windows.WindowFlags(display.window) & kWindowShaped);
    const bool inside[2][4] = {{false, true, true, false}, {false, false, false, true}};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(windows.InShape(display.window, x, y), inside[y][x]) << x << "," << y;
      }
    }
    // Closed, with the plain picture restored, so the next round and TearDown start as SetUp left
    // them.
    system.Close(display);
    ASSERT_EQ(system.MakeOwnBgPic(display), ERR_NONE);
  }
}

TEST_F(DisplaySystemTest, NoFittingScreenModeIsAnErrorNotAnImpossibleSwitch) {
  ASSERT_EQ(system.Open(display, true), ERR_NONE);
  // No screen mode fits, so the mode change fails with ERR_SCREEN and the screen stays windowed;
  // StartScreen fails the same way for 5000 x 5000.
  EXPECT_EQ(system.ChangeMode(kModeFullScreen, 100000, 100000), ERR_SCREEN);
  EXPECT_EQ(system.screenMode(), kModeWindowed);
  ScreenSettings settings;
  settings.mode = 5;
  settings.screenWidth = 5000;
  settings.screenHeight = 5000;
  EXPECT_EQ(system.StartScreen(display, settings), ERR_SCREEN);
}

TEST_F(DisplaySystemTest, BorderlessWindowsGetDefaultRegions) {
  display.flags |= kFlagBorderless | kFlagSizeable;
  display.width = 100;
  display.height = 80;
  ASSERT_EQ(system.MakeOwnBgPic(display), ERR_NONE);
  ASSERT_EQ(system.Open(display, true), ERR_NONE);
  // A borderless sizeable window gets a drag band: row 14 still drags and row 15 does not. Point
  // 95, 75 near the bottom-right corner resizes.
  EXPECT_EQ(windows.HitTest(display.window, 50, 14), HitKind::kDrag);
  EXPECT_EQ(windows.HitTest(display.window, 50, 15), std::nullopt);
  EXPECT_EQ(windows.HitTest(display.window, 95, 75), HitKind::kResizeBottomRight);
}

TEST_F(DisplaySystemTest, SnapshotsShowWhatTheWindowShowsUnderTheDisplayNumber) {
  std::vector<std::unique_ptr<PixelBuffer>> scratch;
  display.number = 3;
  // A closed display gives no snapshot.
  EXPECT_TRUE(system.SnapshotPictures(scratch).empty());  // closed
  display.flags |= kFlagAutoScale | kFlagKeepProportions;
  display.scaleWidthSetting = 20;  // 16 x 12 picture, margins of 2 left and right
  display.scaleHeightSetting = 12;
  ASSERT_EQ(system.Open(display, true), ERR_NONE);
  // Scaling 8 x 6 into 20 x 12 would take factors of 2.5 and 2; the smaller one gives 16 x 12.
  std::vector<SnapshotPicture> pictures = system.SnapshotPictures(scratch);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].displayNumber, 3);
  const auto shown = Shown();
  ASSERT_EQ(pictures[0].picture.width, shown.width);
  ASSERT_EQ(pictures[0].picture.height, shown.height);
  // The snapshot must match the window pixel for pixel, with rows found through its stride.
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      EXPECT_EQ(pictures[0].picture.pixels[y * pictures[0].picture.stride + x] & 0xFFFFFF,
                Pixel(shown, x, y));
    }
  }
  display.number = 0;  // an automatic display has no file of its own
  EXPECT_TRUE(system.SnapshotPictures(scratch).empty());
}

TEST_F(DisplaySystemTest, RaisingAClosedDisplayIsRefused) {
  // Raise does not open a closed display; it refuses and creates no window.
  EXPECT_EQ(system.Raise(display), ERR_WRONGUSAGE);
  EXPECT_TRUE(windows.Windows().empty());
}

}  // namespace
}  // namespace tembrovia::gfx
