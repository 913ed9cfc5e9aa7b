/*
 * Tests for the headless window system, which keeps windows, pictures, hit regions, shapes and
 * screen modes in memory on a fake 1920x1080 desktop. Each test creates its own system, drives it
 * only through its public calls and reads the results back through getters such as GetWindowInfo,
 * GetClientPicture, HitTest and InShape. Window events are queued and reach the sinks only when
 * the window thread calls WaitAndPump. Calls made from another thread run on the pumping thread,
 * so that thread has to keep pumping until they return.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/headless/headless_window_system.h"
#include "platform/window_thread_calls.h"

namespace tembrovia {
namespace {

// Keeps every event it is given, in delivery order, so a test can compare the whole sequence or
// look at single fields by index.
class RecordingSink : public WindowEventSink {
 public:
  void OnWindowEvent(const WindowEvent& event) override { events.push_back(event); }
  // Keeps only the kinds, so a whole sequence can be compared with a single EXPECT_EQ.
  std::vector<WindowEventKind> Kinds() const {
    std::vector<WindowEventKind> kinds;
    for (const WindowEvent& e : events) kinds.push_back(e.kind);
    return kinds;
  }
  std::vector<WindowEvent> events;
};

// A picture whose every pixel is different: 0x00RRGGBB with x in blue, y in green.
std::vector<uint32_t> Pattern(int width, int height, uint32_t red = 0x10) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    // With red 0x10, the pixel at x=3, y=2 becomes 0x00100203. The pattern stays unique only while
    // width and height are below 256.
    for (int x = 0; x < width; ++x) pixels.push_back(red << 16 | uint32_t(y) << 8 | uint32_t(x));
  }
  return pixels;
}

// The stride equals the width, so the rows are packed. Dirty rectangles and destination keep their
// defaults, and the next test relies on that to fill the whole client area.
PresentRequest Request(const std::vector<uint32_t>& pixels, int width, int height) {
  PresentRequest request;
  request.picture = {pixels.data(), width, height, width};
  return request;
}

TEST(HeadlessWindows, PlaceWindowsOfEachStyleOnTheFakeDesktop) {
  HeadlessWindowSystem ws;
  // A new system starts with the fake desktop, a work area that is the full desktop, and a 60 Hz
  // refresh.
  EXPECT_EQ(ws.DesktopBounds(), (PixelRect{0, 0, 1920, 1080}));
  EXPECT_EQ(ws.DesktopWorkArea(), (PixelRect{0, 0, 1920, 1080}));
  EXPECT_EQ(ws.RefreshRate(), 60);

  struct Case {
    WindowSpec spec;
    PixelRect client;
  };
  // For the framed case the outer size is 648x508. (1920-648)/2 + 4 gives x 640 and (1080-508)/2 +
  // 24 gives y 310. The borderless case has no frame, so it gives (1920-640)/2 = 640 and
  // (1080-480)/2 = 300. Fake full screen ignores the given position and size.
  const Case cases[] = {
      // Centred counting the frame (4 left and right, 24 top, 4 bottom).
      {{"framed", kWindowCentered, kWindowCentered, 640, 480, 0}, {640, 310, 640, 480}},
      {{"borderless", kWindowCentered, kWindowCentered, 640, 480, kWindowBorderless},
       {640, 300, 640, 480}},
      {{"placed", 5, 7, 100, 50, kWindowSizeable}, {5, 7, 100, 50}},
      {{"fake", 5, 7, 100, 50, kWindowFakeFullScreen}, {0, 0, 1920, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec.title);
    WindowHandle handle = ws.CreateWindow(c.spec);
    ASSERT_NE(handle, kNoWindow);
    WindowInfo info;
    ASSERT_TRUE(ws.GetWindowInfo(handle, info));
    EXPECT_EQ(info.client, c.client);
    EXPECT_TRUE(info.visible);
    EXPECT_TRUE(info.focused);
    EXPECT_EQ(ws.WindowTitle(handle), c.spec.title);
  }
  // A zero width fails, and so does a width one past 16384. Neither failed creation appears in
  // Windows().
  EXPECT_EQ(ws.CreateWindow({"zero", 0, 0, 0, 10, 0}), kNoWindow);
  EXPECT_EQ(ws.CreateWindow({"huge", 0, 0, 16385, 10, 0}), kNoWindow);

  WindowHandle hidden = ws.CreateWindow({"hidden", 0, 0, 10, 10, kWindowHidden});
  WindowInfo info;
  ASSERT_TRUE(ws.GetWindowInfo(hidden, info));
  EXPECT_FALSE(info.visible);
  EXPECT_FALSE(info.focused);
  // Five windows: the four cases plus the hidden one.
  EXPECT_EQ(ws.Windows().size(), 5u);
}

TEST(HeadlessWindows, UnknownWindowsFailEveryOperation) {
  HeadlessWindowSystem ws;
  const std::vector<uint32_t> pixels = Pattern(2, 2);
  WindowInfo info;
  // A fresh system has issued no handles, so 77 refers to no window.
  const WindowHandle gone = 77;
  EXPECT_FALSE(ws.CloseWindow(gone));
  EXPECT_FALSE(ws.MoveWindow(gone, 1, 1));
  EXPECT_FALSE(ws.ResizeWindow(gone, 1, 1));
  EXPECT_FALSE(ws.ShowWindow(gone));
  EXPECT_FALSE(ws.MinimiseWindow(gone));
  EXPECT_FALSE(ws.RaiseWindow(gone));
  EXPECT_FALSE(ws.GetWindowInfo(gone, info));
  EXPECT_FALSE(ws.Present(gone, Request(pixels, 2, 2)));
  EXPECT_FALSE(ws.SetHitRegions(gone, {}));
  EXPECT_FALSE(ws.SetWindowTitle(gone, "x"));
}

TEST(HeadlessWindows, PresentsOnlyTheDirtyRectangles) {
  HeadlessWindowSystem ws;
  WindowHandle w = ws.CreateWindow({"w", 0, 0, 8, 6, kWindowBorderless});
  std::vector<uint32_t> first = Pattern(8, 6, 0x10);
  ASSERT_TRUE(ws.Present(w, Request(first, 8, 6)));
  std::vector<uint32_t> second = Pattern(8, 6, 0x20);
  PresentRequest request = Request(second, 8, 6);
  // The second rectangle runs from (6,4) for 5x5, but the 8x6 window cuts it to columns 6-7 and
  // rows 4-5. The changed test below checks exactly that.
  const PixelRect dirty[] = {{1, 1, 2, 2}, {6, 4, 5, 5}};  // the second reaches outside
  request.dirty = dirty;
  ASSERT_TRUE(ws.Present(w, request));
  HeadlessWindowSystem::ClientPicture shown;
  ASSERT_TRUE(ws.GetClientPicture(w, shown));
  // 8 x 6 = 48 pixels, which is the client area and not the request.
  ASSERT_EQ(shown.pixels.size(), 48u);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      // A pixel must come from the second picture exactly when it lies inside one of the clipped
      // dirty rectangles. Every other pixel keeps its value from the first present.
      const bool changed = (x >= 1 && x < 3 && y >= 1 && y < 3) || (x >= 6 && y >= 4);
      EXPECT_EQ(shown.pixels[y * 8 + x], (changed ? second : first)[y * 8 + x]) << x << "," << y;
    }
  }
}

TEST(HeadlessWindows, StretchesIntoTheDestinationWithMargins) {
  HeadlessWindowSystem ws;
  WindowHandle w = ws.CreateWindow({"w", 0, 0, 10, 6, kWindowBorderless});
  // A 3x2 picture stretched to 6x4 at (2, 1), margins of 0x00ABCDEF; rows padded to 4.
  const std::vector<uint32_t> pixels = {1, 2, 3, 99, 4, 5, 6, 99};
  PresentRequest request;
  // A stride of 4 makes the reader skip the padding value 99 at the end of each row.
  request.picture = {pixels.data(), 3, 2, 4};
  // Going from 3x2 to 6x4 doubles each axis, so every source pixel becomes a 2x2 block. The client
  // area outside the destination is filled with the margin colour.
  request.destination = {2, 1, 6, 4};
  request.marginColour = 0xabcdef;
  ASSERT_TRUE(ws.Present(w, request));
  HeadlessWindowSystem::ClientPicture shown;
  ASSERT_TRUE(ws.GetClientPicture(w, shown));
  const uint32_t M = 0xabcdef;
  const std::vector<uint32_t> expected = {
      M, M, M, M, M, M, M, M, M, M,  //
      M, M, 1, 1, 2, 2, 3, 3, M, M,  //
      M, M, 1, 1, 2, 2, 3, 3, M, M,  //
      M, M, 4, 4, 5, 5, 6, 6, M, M,  //
      M, M, 4, 4, 5, 5, 6, 6, M, M,  //
      M, M, M, M, M, M, M, M, M, M};
  EXPECT_EQ(shown.pixels, expected);

  // 1:1 at an offset that reaches past the client area is cut, never written outside.
  request.destination = {8, 5, 3, 2};
  // The destination (8,5) with size 3x2 matches the picture, so it is copied 1:1. Only columns 8-9
  // of row 5 fit in the 10x6 client area, which lets source pixels 1 and 2 land and drops the
  // rest.
  ASSERT_TRUE(ws.Present(w, request));
  ASSERT_TRUE(ws.GetClientPicture(w, shown));
  EXPECT_EQ(shown.pixels[5 * 10 + 8], 1u);
  EXPECT_EQ(shown.pixels[5 * 10 + 9], 2u);
  // Pixel 0 lies outside the new destination, so it holds the margin colour.
  EXPECT_EQ(shown.pixels[0], M);

  PresentRequest bad = request;
  bad.picture.stride = 2;  // shorter than a row
  // A stride shorter than the width, or a null pixel pointer, makes Present fail.
  EXPECT_FALSE(ws.Present(w, bad));
  bad.picture.pixels = nullptr;
  EXPECT_FALSE(ws.Present(w, bad));
}

TEST(HeadlessWindows, TellsTheSinksWhatAHostWouldTell) {
  HeadlessWindowSystem ws;
  RecordingSink sink;
  ws.AddEventSink(&sink);
  WindowHandle a = ws.CreateWindow({"a", 0, 0, 10, 10, 0});
  WindowHandle b = ws.CreateWindow({"b", 0, 0, 10, 10, 0});
  // A window created with kWindowNoActivate takes no focus, so no activation events appear for it.
  WindowHandle quiet = ws.CreateWindow({"c", 0, 0, 10, 10, kWindowNoActivate});
  ASSERT_TRUE(ws.MoveWindow(a, 30, 40));
  ASSERT_TRUE(ws.ResizeWindow(a, 20, 25));
  ASSERT_TRUE(ws.ResizeWindow(a, 20, 25));  // no change, no event
  ASSERT_TRUE(ws.MinimiseWindow(b));
  ASSERT_TRUE(ws.RestoreWindow(b));
  ASSERT_TRUE(ws.CloseWindow(quiet));
  EXPECT_TRUE(sink.events.empty());  // nothing before the window thread pumps
  ws.WaitAndPump(0);
  using K = WindowEventKind;
  // The order follows the calls. Creating a activates it. Creating b deactivates one window and
  // activates another. Then come the move and the one real resize of a. Minimising b brings a
  // deactivation before kMinimised, and restoring it brings kRestored followed by an activation.
  // Closing the quiet window adds nothing to this list.
  const std::vector<K> expected = {K::kActivated, K::kDeactivated, K::kActivated, K::kMoved,
                                   K::kResized,   K::kDeactivated, K::kMinimised,   K::kRestored,
                                   K::kActivated};
  EXPECT_EQ(sink.Kinds(), expected);
  EXPECT_EQ(sink.events[3].window, a);
  EXPECT_EQ(sink.events[3].x, 30);
  EXPECT_EQ(sink.events[4].width, 20);
  EXPECT_EQ(sink.events[4].height, 25);

  WindowEvent injected;
  injected.kind = WindowEventKind::kCloseRequest;
  injected.window = b;
  ws.InjectEvent(injected);
  // The injected event is only queued. Because the sink is removed before the pump, it is never
  // delivered and the count stays the same.
  ws.RemoveEventSink(&sink);
  ws.WaitAndPump(0);
  EXPECT_EQ(sink.events.size(), expected.size());
}

TEST(HeadlessWindows, AnotherThreadsCallsRunOnTheWindowThread) {
  HeadlessWindowSystem ws;
  RecordingSink sink;
  std::atomic<bool> added{false};
  std::thread script([&] {
    // The call blocks until the main thread runs it inside WaitAndPump.
    ws.AddEventSink(&sink);  // waits until the window thread has run it
    added = true;
    WindowEvent event;
    event.kind = WindowEventKind::kModeSwitch;
    ws.InjectEvent(event);
  });
  while (!added) ws.WaitAndPump(5);
  script.join();
  // This final pump delivers the event the script thread injected after its sink was added.
  ws.WaitAndPump(0);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].kind, WindowEventKind::kModeSwitch);
}

TEST(WindowThreadCalls, ARequestWaitsForTheWindowThreadAndReturnsItsResult) {
  WindowThreadCalls calls;
  std::atomic<int> wakes{0};
  calls.SetWake([&wakes] { ++wakes; });
  const std::thread::id windowThread = std::this_thread::get_id();
  // The test's own thread acts as the window thread. A Call made on it runs at once and never
  // triggers the wake callback.
  EXPECT_EQ(calls.Call([] { return 5; }), 5);  // directly on the window thread
  EXPECT_EQ(wakes, 0);
  std::thread::id ranOn;
  std::atomic<bool> finished{false};
  int result = 0;
  std::thread other([&] {
    // From another thread, Call queues the function, invokes the wake callback and blocks until
    // RunPending on the window thread has run it. Only then does it return the function's result.
    result = calls.Call([&] {
      ranOn = std::this_thread::get_id();
      return 42;
    });
    finished = true;
  });
  // RunPending is polled until the other thread reports that its Call has returned.
  while (!finished) {
    calls.RunPending();
    std::this_thread::yield();
  }
  other.join();
  EXPECT_EQ(result, 42);
  EXPECT_EQ(ranOn, windowThread);
  EXPECT_GE(wakes, 1);
}

TEST(HeadlessWindows, HitRegionsFollowTheWindowStyle) {
  HeadlessWindowSystem ws;
  WindowHandle plain = ws.CreateWindow({"plain", 0, 0, 100, 100, kWindowBorderless});
  WindowHandle sizeable =
      ws.CreateWindow({"sizeable", 0, 0, 100, 100, kWindowBorderless | kWindowSizeable});
  WindowHandle fixed = ws.CreateWindow({"fixed", 0, 0, 100, 100, kWindowBorderless | kWindowFixed});
  // SizeRegionKind turns the 10x10 corner region of a 100x100 window into kResizeBottomRight.
  const HitRegion regions[] = {{HitKind::kDrag, {0, 0, 100, 15}},
                               {SizeRegionKind({90, 90, 10, 10}, 100, 100), {90, 90, 10, 10}}};
  for (WindowHandle w : {plain, sizeable, fixed}) ASSERT_TRUE(ws.SetHitRegions(w, regions));
  EXPECT_EQ(ws.HitTest(plain, 5, 5), HitKind::kDrag);
  // The drag region covers rows 0-14, so y=15 is outside it.
  EXPECT_EQ(ws.HitTest(plain, 5, 15), std::nullopt);
  // Resize regions only count on a sizeable window, and a window with kWindowFixed answers no
  // region at all, not even the drag region.
  EXPECT_EQ(ws.HitTest(plain, 95, 95), std::nullopt);  // not sizeable
  EXPECT_EQ(ws.HitTest(sizeable, 95, 95), HitKind::kResizeBottomRight);
  EXPECT_EQ(ws.HitTest(fixed, 5, 5), std::nullopt);
  // A list longer than kMaxHitRegions is refused, and the regions set before it stay in effect.
  std::vector<HitRegion> tooMany(kMaxHitRegions + 1);
  EXPECT_FALSE(ws.SetHitRegions(plain, tooMany));
  EXPECT_EQ(ws.HitTest(plain, 5, 5), HitKind::kDrag);  // unchanged
}

TEST(SizeRegionKind, FollowsWhereTheRegionLies) {
  struct Case {
    PixelRect region;
    HitKind kind;
  };
  // A region that touches no edge, like the last case, falls back to kResizeBottomRight.
  const Case cases[] = {
      {{0, 0, 10, 10}, HitKind::kResizeTopLeft},    {{45, 0, 10, 5}, HitKind::kResizeTop},
      {{90, 0, 10, 10}, HitKind::kResizeTopRight},  {{95, 40, 5, 20}, HitKind::kResizeRight},
      {{90, 90, 10, 10}, HitKind::kResizeBottomRight}, {{40, 95, 20, 5}, HitKind::kResizeBottom},
      {{0, 90, 10, 10}, HitKind::kResizeBottomLeft}, {{0, 40, 5, 20}, HitKind::kResizeLeft},
      {{40, 40, 20, 20}, HitKind::kResizeBottomRight},
  };
  for (const Case& c : cases) EXPECT_EQ(SizeRegionKind(c.region, 100, 100), c.kind);
}

TEST(HeadlessWindows, ShapesComeFromTheMaskBits) {
  HeadlessWindowSystem ws;
  WindowHandle shaped = ws.CreateWindow({"s", 0, 0, 10, 2, kWindowBorderless | kWindowShaped});
  WindowHandle plain = ws.CreateWindow({"p", 0, 0, 10, 2, kWindowBorderless});
  // Rows of 10 / 8 + 1 = 2 bytes: row 0 pixels 0 and 9, row 1 pixel 7.
  const uint8_t bits[] = {0x80, 0x40, 0x01, 0x00};
  // Only a window created with kWindowShaped accepts a shape.
  EXPECT_FALSE(ws.SetWindowShape(plain, bits, 10, 2, 2));
  // The mask needs stride x height = 4 bytes, and here it gets only 3.
  EXPECT_FALSE(ws.SetWindowShape(shaped, std::span(bits, 3), 10, 2, 2));  // too short
  ASSERT_TRUE(ws.SetWindowShape(shaped, bits, 10, 2, 2));
  EXPECT_TRUE(ws.InShape(shaped, 0, 0));
  EXPECT_FALSE(ws.InShape(shaped, 1, 0));
  EXPECT_TRUE(ws.InShape(shaped, 9, 0));
  EXPECT_TRUE(ws.InShape(shaped, 7, 1));
  EXPECT_FALSE(ws.InShape(shaped, 8, 1));
  // A point past the mask width is outside the shape.
  EXPECT_FALSE(ws.InShape(shaped, 10, 0));
  // An empty mask removes the shape, so every pixel counts as inside again.
  ASSERT_TRUE(ws.SetWindowShape(shaped, {}, 0, 0, 0));
  EXPECT_TRUE(ws.InShape(shaped, 1, 0));
}

TEST(HeadlessWindows, ModesAreListedOncePerSizeAndCanBeSwitched) {
  HeadlessWindowSystem ws;
  std::vector<ScreenMode> all = ws.ScreenModes();
  // DistinctModeSizes keeps one entry per width and height and sorts them by width and then
  // height. The loop below checks that order.
  std::vector<ScreenMode> sizes = DistinctModeSizes(all);
  EXPECT_GT(all.size(), sizes.size());
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.front().width, 640);
  EXPECT_EQ(std::count_if(sizes.begin(), sizes.end(),
                          [](const ScreenMode& m) { return m.width == 800 && m.height == 600; }),
            1);
  for (size_t i = 1; i < sizes.size(); ++i) {
    EXPECT_TRUE(sizes[i - 1].width < sizes[i].width ||
                (sizes[i - 1].width == sizes[i].width && sizes[i - 1].height < sizes[i].height));
  }
  // Only listed sizes are accepted, and 801x600 is not one of them.
  EXPECT_FALSE(ws.SetScreenMode(801, 600));
  ASSERT_TRUE(ws.SetScreenMode(800, 600));
  EXPECT_EQ(ws.DesktopBounds(), (PixelRect{0, 0, 800, 600}));
  // A full-screen window ignores its requested position and size and takes the new desktop.
  WindowHandle full = ws.CreateWindow({"full", 0, 0, 10, 10, kWindowFullScreen});
  WindowInfo info;
  ASSERT_TRUE(ws.GetWindowInfo(full, info));
  EXPECT_EQ(info.client, (PixelRect{0, 0, 800, 600}));
  ws.RestoreScreenMode();
  EXPECT_EQ(ws.DesktopBounds(), (PixelRect{0, 0, 1920, 1080}));
}

TEST(HeadlessWindows, MessageBoxesAreRecordedAndAnswerClosed) {
  HeadlessWindowSystem ws;
  MessageBoxSpec spec{"TembroviaPlayer", "Something failed", {"OK"}, MessageBoxIcon::kError};
  // The headless system shows nothing. It records the box and answers -1, as if it had been closed
  // without a choice.
  EXPECT_EQ(ws.ShowMessageBox(spec), -1);
  ASSERT_EQ(ws.MessageBoxes().size(), 1u);
  EXPECT_EQ(ws.MessageBoxes()[0].text, "Something failed");
}

TEST(HeadlessWindows, LiveStyleChangesOnlyForTheLiveBits) {
  HeadlessWindowSystem ws;
  WindowHandle w = ws.CreateWindow({"w", 0, 0, 10, 10, 0});
  // Borderless and always-on-top can be changed on a live window, while a switch to full screen is
  // refused.
  EXPECT_TRUE(ws.SetWindowFlags(w, kWindowBorderless | kWindowAlwaysOnTop));
  EXPECT_EQ(ws.WindowFlags(w), kWindowBorderless | kWindowAlwaysOnTop);
  EXPECT_FALSE(ws.SetWindowFlags(w, kWindowFullScreen));
  EXPECT_TRUE(ws.SetPointerVisible(w, false));
  EXPECT_FALSE(ws.PointerVisible(w));
}

}  // namespace
}  // namespace tembrovia
