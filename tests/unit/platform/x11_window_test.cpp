// The SDL backend on a real X server: the test runs under xvfb-run (see CMakeLists.txt), opens
// windows, presents known pictures and reads them back from the server with ImageMagick's
// import (netpbm's xwdtopnm misreads this server's 32-bit pixels), checks the
// window styles by their X properties, and feeds real input through xdotool.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/headless/headless_window_system.h"
#include "platform/pointer_cursors.h"
#include "platform/sdl/sdl_window_system.h"

namespace tembrovia {
namespace {

std::string Shell(const std::string& command) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return output;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, got);
  return output;
}

// The X window id of the window with this exact name, or "".
std::string XIdOf(const std::string& title) {
  std::string id = Shell("xwininfo -name '" + title +
                         "' 2>/dev/null | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p'");
  while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
  return id;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const Picture&) const = default;
};

// The window's contents as the X server has them.
Picture Grab(const std::string& id) {
  const std::string ppm = Shell("import -window " + id + " -depth 8 ppm:- 2>/dev/null");
  Picture picture;
  int maxValue = 0, consumed = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &picture.width, &picture.height, &maxValue,
                  &consumed) != 3 || maxValue != 255) {
    return {};
  }
  const size_t start = static_cast<size_t>(consumed) + 1;
  if (ppm.size() < start + size_t(picture.width) * picture.height * 3) return {};
  for (int i = 0; i < picture.width * picture.height; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + start + 3 * i);
    picture.pixels.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
  }
  return picture;
}

std::vector<uint32_t> Pattern(int width, int height, uint32_t red) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(red << 16 | uint32_t(y * 5) << 8 | uint32_t(x * 3));
  }
  return pixels;
}

class RecordingSink : public WindowEventSink {
 public:
  void OnWindowEvent(const WindowEvent& event) override { events.push_back(event); }
  std::vector<WindowEvent> events;
};

class X11Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X server (xvfb-run)";
    std::string reason;
    windows_ = SdlWindowSystem::Open(&reason);
    ASSERT_NE(windows_, nullptr) << reason;
    // SDL writes the decoration hint only when a window manager has made its atom; make it
    // as one would, so the property shows on this bare server (while SDL is connected: a
    // server without clients forgets its atoms).
    Shell("xprop -root -f _MOTIF_WM_HINTS 32c -set _MOTIF_WM_HINTS 0");
  }

  void Pump(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) windows_->WaitAndPump(10);
  }

  // The X window id of the window with this exact title.
  std::string XId(const std::string& title) {
    std::string id;
    for (int attempt = 0; attempt < 50 && id.empty(); ++attempt) {
      Pump(1);
      id = XIdOf(title);
    }
    return id;
  }

  // Grabs until the server shows what is expected (the server draws a moment later).
  Picture GrabWhenShown(const std::string& id, const Picture& expected) {
    Picture grabbed;
    for (int attempt = 0; attempt < 40; ++attempt) {
      Pump(2);
      grabbed = Grab(id);
      if (grabbed == expected) break;
    }
    return grabbed;
  }

  Picture HeadlessPicture(int width, int height, const PresentRequest& first,
                          const PresentRequest* second = nullptr) {
    HeadlessWindowSystem headless;
    WindowHandle w = headless.CreateWindow({"h", 0, 0, width, height, kWindowBorderless});
    headless.Present(w, first);
    if (second) headless.Present(w, *second);
    HeadlessWindowSystem::ClientPicture shown;
    headless.GetClientPicture(w, shown);
    return {shown.width, shown.height, shown.pixels};
  }

  std::unique_ptr<SdlWindowSystem> windows_;
};

TEST_F(X11Windows, ShowsAPresentedPictureExactly) {
  const int width = 64, height = 48;
  WindowHandle w = windows_->CreateWindow({"tembrovia-x11-exact", 40, 30, width, height, 0});
  ASSERT_NE(w, kNoWindow);
  std::vector<uint32_t> pixels = Pattern(width, height, 0x40);
  PresentRequest request;
  request.picture = {pixels.data(), width, height, width};
  ASSERT_TRUE(windows_->Present(w, request));
  ASSERT_TRUE(windows_->WaitPresented(w));
  const std::string id = XId("tembrovia-x11-exact");
  ASSERT_FALSE(id.empty());
  const Picture expected{width, height, pixels};
  EXPECT_EQ(GrabWhenShown(id, expected), expected);

  // Only a dirty rectangle of a new picture: the rest stays as it was, as headless shows it.
  std::vector<uint32_t> second = Pattern(width, height, 0xc0);
  PresentRequest update;
  update.picture = {second.data(), width, height, width};
  const PixelRect dirty[] = {{10, 5, 20, 7}};
  update.dirty = dirty;
  ASSERT_TRUE(windows_->Present(w, update));
  ASSERT_TRUE(windows_->WaitPresented(w));
  const Picture mixed = HeadlessPicture(width, height, request, &update);
  EXPECT_EQ(mixed.pixels[5 * width + 10], second[5 * width + 10]);
  EXPECT_EQ(mixed.pixels[4 * width + 10], pixels[4 * width + 10]);
  EXPECT_EQ(GrabWhenShown(id, mixed), mixed);
  EXPECT_TRUE(windows_->CloseWindow(w));
}

TEST_F(X11Windows, TheDesktopGrabShowsAWindowWhereItIs) {
  const int width = 32, height = 24;
  WindowHandle w = windows_->CreateWindow({"tembrovia-x11-grab", 50, 60, width, height,
                                           kWindowBorderless});
  ASSERT_NE(w, kNoWindow);
  std::vector<uint32_t> pixels = Pattern(width, height, 0x20);
  PresentRequest request;
  request.picture = {pixels.data(), width, height, width};
  ASSERT_TRUE(windows_->Present(w, request));
  ASSERT_TRUE(windows_->WaitPresented(w));
  const std::string id = XId("tembrovia-x11-grab");
  ASSERT_FALSE(id.empty());
  const Picture expected{width, height, pixels};
  ASSERT_EQ(GrabWhenShown(id, expected), expected);
  WindowInfo info;
  ASSERT_TRUE(windows_->GetWindowInfo(w, info));
  std::vector<uint32_t> grabbed;
  ASSERT_TRUE(windows_->GrabDesktop(info.client, grabbed));
  EXPECT_EQ(grabbed, pixels);
  // Off the screen: nothing to read.
  const PixelRect bounds = windows_->DesktopBounds();
  EXPECT_FALSE(windows_->GrabDesktop({bounds.width - 4, 0, 8, 8}, grabbed));
  EXPECT_TRUE(windows_->CloseWindow(w));
}

TEST_F(X11Windows, StretchesWithLetterboxMarginsAsHeadlessDoes) {
  const int width = 100, height = 60;
  WindowHandle w =
      windows_->CreateWindow({"tembrovia-x11-stretch", 10, 10, width, height, kWindowBorderless});
  ASSERT_NE(w, kNoWindow);
  std::vector<uint32_t> pixels = Pattern(20, 10, 0x80);
  PresentRequest request;
  request.picture = {pixels.data(), 20, 10, 20};
  request.destination = {10, 10, 80, 40};  // four times, whole pixels
  request.marginColour = 0x204060;
  ASSERT_TRUE(windows_->Present(w, request));
  const std::string id = XId("tembrovia-x11-stretch");
  ASSERT_FALSE(id.empty());
  const Picture expected = HeadlessPicture(width, height, request);
  EXPECT_EQ(GrabWhenShown(id, expected), expected);
}

TEST_F(X11Windows, StylesShowInTheWindowProperties) {
  struct Case {
    const char* title;
    uint32_t flags;
    const char* decorations;  // the third word of _MOTIF_WM_HINTS
    bool fixedSize;
    bool above;
  };
  const Case cases[] = {
      {"tembrovia-x11-framed", 0, "0x1", true, false},
      {"tembrovia-x11-borderless", kWindowBorderless, "0x0", true, false},
      {"tembrovia-x11-sizeable", kWindowSizeable, "0x1", false, false},
      {"tembrovia-x11-ontop", kWindowBorderless | kWindowAlwaysOnTop, "0x0", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WindowHandle w = windows_->CreateWindow({c.title, 20, 20, 70, 50, c.flags});
    ASSERT_NE(w, kNoWindow);
    const std::string id = XId(c.title);
    ASSERT_FALSE(id.empty());
    const std::string motif = Shell("xprop -id " + id + " _MOTIF_WM_HINTS");
    EXPECT_NE(motif.find(std::string("= 0x2, 0x0, ") + c.decorations + ","), std::string::npos)
        << motif;
    const std::string hints = Shell("xprop -id " + id + " WM_NORMAL_HINTS");
    const bool fixedSize = hints.find("program specified maximum size: 70 by 50") != std::string::npos &&
                           hints.find("program specified minimum size: 70 by 50") != std::string::npos;
    EXPECT_EQ(fixedSize, c.fixedSize) << hints;
    const std::string state = Shell("xprop -id " + id + " _NET_WM_STATE");
    EXPECT_EQ(state.find("_NET_WM_STATE_ABOVE") != std::string::npos, c.above) << state;
    EXPECT_NE(Shell("xprop -id " + id + " _NET_WM_NAME").find(c.title), std::string::npos);
    EXPECT_TRUE(windows_->CloseWindow(w));
  }
}

TEST_F(X11Windows, RealPointerAndKeyInputReachTheSinks) {
  RecordingSink sink;
  windows_->AddEventSink(&sink);
  WindowHandle w = windows_->CreateWindow({"tembrovia-x11-input", 50, 50, 80, 60, kWindowBorderless});
  ASSERT_NE(w, kNoWindow);
  const std::string id = XId("tembrovia-x11-input");
  ASSERT_FALSE(id.empty());
  Shell("xdotool windowfocus --sync " + id + " mousemove --window " + id +
      " 11 13 click 1 key Escape");
  const auto has = [&sink](auto predicate) {
    return std::any_of(sink.events.begin(), sink.events.end(), predicate);
  };
  const auto pressedAt = [](const WindowEvent& e) {
    return e.kind == WindowEventKind::kButton && e.button == PointerButton::kLeft && e.pressed &&
           e.x == 11 && e.y == 13;
  };
  const auto escape = [](const WindowEvent& e) {
    return e.kind == WindowEventKind::kKey && e.key == 275 && e.pressed;
  };
  for (int i = 0; i < 100 && !(has(pressedAt) && has(escape)); ++i) Pump(1);
  EXPECT_TRUE(has(pressedAt));
  EXPECT_TRUE(has(escape));
  EXPECT_TRUE(has([w](const WindowEvent& e) { return e.kind == WindowEventKind::kPointerMove && e.window == w; }));
  windows_->RemoveEventSink(&sink);
}

// SDL reports a drop as begin, one event per file, complete: the files of one drop become one
// event, and only for a window that takes drops, which alone carries XdndAware for drag
// sources. (The drop events are pushed as SDL's X driver would send them: nothing on this bare
// server can drag files.)
TEST_F(X11Windows, TheFilesOfOneDropBecomeOneEventForAWindowThatTakesThem) {
  RecordingSink sink;
  windows_->AddEventSink(&sink);
  const WindowHandle w = windows_->CreateWindow({"tembrovia-x11-drop", 60, 60, 80, 60, 0});
  ASSERT_NE(w, kNoWindow);
  const std::string id = XId("tembrovia-x11-drop");
  ASSERT_FALSE(id.empty());
  SDL_Window* sdlWindow = nullptr;
  for (Uint32 sdlId = 1; sdlId < 64 && !sdlWindow; ++sdlId) {
    SDL_Window* candidate = SDL_GetWindowFromID(sdlId);
    if (candidate && std::string(SDL_GetWindowTitle(candidate)) == "tembrovia-x11-drop") sdlWindow = candidate;
  }
  ASSERT_NE(sdlWindow, nullptr);
  const auto drop = [&](std::initializer_list<const char*> files) {
    const auto push = [&](Uint32 type, const char* file) {
      SDL_Event event{};
      event.type = type;
      event.drop.windowID = SDL_GetWindowID(sdlWindow);
      event.drop.file = file ? SDL_strdup(file) : nullptr;
      SDL_PushEvent(&event);
    };
    push(SDL_DROPBEGIN, nullptr);
    for (const char* file : files) push(SDL_DROPFILE, file);
    push(SDL_DROPCOMPLETE, nullptr);
    Pump(3);
  };
  const auto drops = [&sink] {
    std::vector<std::string> texts;
    for (const WindowEvent& e : sink.events) {
      if (e.kind == WindowEventKind::kDropFile) texts.push_back(e.text);
    }
    return texts;
  };
  const auto aware = [&id] { return Shell("xprop -id " + id + " XdndAware").find("XdndAware(ATOM)") != std::string::npos; };

  EXPECT_FALSE(aware());
  drop({"/tmp/refused.png"});
  EXPECT_TRUE(drops().empty());

  ASSERT_TRUE(windows_->SetDropTarget(w, true));
  EXPECT_TRUE(aware());
  drop({"/tmp/a.png", "/tmp/with space.txt"});
  ASSERT_EQ(drops().size(), 1u);
  EXPECT_EQ(drops()[0], std::string("/tmp/a.png\0/tmp/with space.txt", 30));

  ASSERT_TRUE(windows_->SetDropTarget(w, false));
  EXPECT_FALSE(aware());
  drop({"/tmp/late.png"});
  EXPECT_EQ(drops().size(), 1u);
  EXPECT_FALSE(windows_->SetDropTarget(w + 100, true));
  windows_->RemoveEventSink(&sink);
}

TEST_F(X11Windows, ColourCursorsAndPointerWarps) {
  WindowHandle w = windows_->CreateWindow({"tembrovia-x11-cursor", 60, 70, 80, 60, kWindowBorderless});
  ASSERT_NE(w, kNoWindow);
  ASSERT_FALSE(XId("tembrovia-x11-cursor").empty());
  PointerCursors* cursors = CursorsOf(*windows_);
  ASSERT_NE(cursors, nullptr);
  CursorImage image;
  image.width = 16;
  image.height = 8;
  image.pixels.assign(16 * 8, 0xFFFF0000u);
  image.hotX = 3;
  image.hotY = 2;
  const CursorHandle colour = cursors->CreateCursor(image);
  ASSERT_NE(colour, kNoCursor);
  const CursorHandle busy = cursors->CreateStandardCursor(StandardCursor::kBusy);
  ASSERT_NE(busy, kNoCursor);
  image.width = image.height = kMaxCursorSide + 1;
  image.pixels.assign(size_t(image.width) * image.height, 0);
  EXPECT_EQ(cursors->CreateCursor(image), kNoCursor);
  EXPECT_FALSE(cursors->SetWindowCursor(w, 999));
  ASSERT_TRUE(cursors->SetWindowCursor(w, colour));
  ASSERT_TRUE(cursors->WarpPointer(w, 7, 9));
  Pump();
  // The server's pointer is where the window's client pixel (7, 9) is.
  EXPECT_EQ(Shell("xdotool getmouselocation --shell | head -2 | tr '\\n' ' '"), "X=67 Y=79 ");
  CursorRecord record;
  ASSERT_TRUE(cursors->GetCursorRecord(w, record));
  EXPECT_EQ(record.cursor, colour);
  EXPECT_EQ(record.width, 16);
  EXPECT_EQ(record.hotX, 3);
  EXPECT_EQ(record.warpX, 7);
  cursors->FreeCursor(colour);  // the window goes back to the default arrow
  ASSERT_TRUE(cursors->GetCursorRecord(w, record));
  EXPECT_EQ(record.cursor, kNoCursor);
  cursors->FreeCursor(busy);
}

TEST_F(X11Windows, AShapedWindowTakesTheShapeOfItsMask) {
  ASSERT_TRUE(windows_->SupportsWindowShapes());  // the server has the SHAPE extension
  WindowHandle w =
      windows_->CreateWindow({"tembrovia-x11-shaped", 60, 70, 16, 8, kWindowBorderless | kWindowShaped});
  ASSERT_NE(w, kNoWindow);
  // Rows of 16 / 8 + 1 = 3 bytes; the left 8 columns are set, the right 8 are not.
  std::vector<uint8_t> bits(3 * 8, 0);
  for (int y = 0; y < 8; ++y) bits[y * 3] = 0xff;
  ASSERT_TRUE(windows_->SetWindowShape(w, bits, 16, 8, 3));
  const std::string id = XId("tembrovia-x11-shaped");
  ASSERT_FALSE(id.empty());
  Pump();
  const std::string shape = Shell("xwininfo -shape -id " + id);
  EXPECT_NE(shape.find("Window shape extents:  8x8+0+0"), std::string::npos) << shape;
  WindowInfo info;
  ASSERT_TRUE(windows_->GetWindowInfo(w, info));
  EXPECT_EQ(info.client, (PixelRect{60, 70, 16, 8}));  // placed where it was asked for
  // A mask shorter than its rows is refused.
  EXPECT_FALSE(windows_->SetWindowShape(w, std::span(bits.data(), 2), 16, 8, 3));
}

TEST_F(X11Windows, MessageBoxReturnsThePressedButton) {
  // Return on the box until it has gone (SDL shows it from a child process). On a busy
  // machine the box may take seconds to appear, and a key sent before it takes input is lost,
  // so the key is sent again until the box answers.
  std::atomic<bool> answered{false};
  std::thread answer([&answered] {
    for (int attempt = 0; attempt < 600 && !answered.load(); ++attempt) {
      const std::string id = XIdOf("tembrovia-x11-question");
      if (!id.empty()) Shell("xdotool key --window " + id + " Return");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  MessageBoxSpec spec{"tembrovia-x11-question", "Carry on?", {"OK"}, MessageBoxIcon::kQuestion};
  EXPECT_EQ(windows_->ShowMessageBox(spec), 0);
  answered.store(true);
  answer.join();
}

TEST_F(X11Windows, TheDesktopAndItsModesAreReported) {
  const PixelRect bounds = windows_->DesktopBounds();
  EXPECT_EQ(bounds, (PixelRect{0, 0, 1280, 1024}));  // the screen xvfb-run was given
  const PixelRect work = windows_->DesktopWorkArea();
  EXPECT_FALSE(work.Empty());
  std::vector<ScreenMode> sizes = DistinctModeSizes(windows_->ScreenModes());
  ASSERT_FALSE(sizes.empty());
  EXPECT_TRUE(std::any_of(sizes.begin(), sizes.end(),
                          [](const ScreenMode& m) { return m.width == 1280 && m.height == 1024; }));
  EXPECT_GE(windows_->DesktopMode().depth, 24);

  // Full screen in the server's one mode: the window covers the screen.
  EXPECT_FALSE(windows_->SetScreenMode(1281, 1024));
  ASSERT_TRUE(windows_->SetScreenMode(1280, 1024));
  WindowHandle full = windows_->CreateWindow({"tembrovia-x11-full", 5, 5, 100, 100, kWindowFullScreen});
  ASSERT_NE(full, kNoWindow);
  Pump();
  WindowInfo info;
  ASSERT_TRUE(windows_->GetWindowInfo(full, info));
  EXPECT_EQ(info.client, (PixelRect{0, 0, 1280, 1024}));
  EXPECT_TRUE(windows_->CloseWindow(full));
  windows_->RestoreScreenMode();
}

TEST_F(X11Windows, RequestsFromAnotherThreadRunOnTheWindowThread) {
  std::atomic<bool> done{false};
  WindowHandle created = kNoWindow;
  WindowInfo info;
  std::thread script([&] {
    created = windows_->CreateWindow({"tembrovia-x11-thread", 30, 40, 50, 40, kWindowBorderless});
    windows_->GetWindowInfo(created, info);
    std::vector<uint32_t> pixels(50 * 40, 0x00ff00);
    PresentRequest request;
    request.picture = {pixels.data(), 50, 40, 50};
    windows_->Present(created, request);
    windows_->WaitPresented(created);
    done = true;
  });
  while (!done) windows_->WaitAndPump(10);
  script.join();
  ASSERT_NE(created, kNoWindow);
  EXPECT_EQ(info.client.width, 50);
  EXPECT_EQ(info.client.height, 40);
  const std::string id = XId("tembrovia-x11-thread");
  const Picture green{50, 40, std::vector<uint32_t>(50 * 40, 0x00ff00)};
  EXPECT_EQ(GrabWhenShown(id, green), green);
}

}  // namespace
}  // namespace tembrovia
