// Windows in memory on a fake desktop: 1920x1080 at 60 Hz, 32 bits, with a fixed list of
// screen modes. Every window keeps the picture its client area would show, so tests can look
// at it. Operations run directly on the calling thread under one lock; the events a real host
// would send back (moved, resized, focus, minimised, restored) are queued and handed to the
// sinks by WaitAndPump on the window thread, as on a real desktop.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_cursors.h"
#include "platform/window_system_base.h"

namespace tembrovia {

class HeadlessWindowSystem final : public WindowSystemBase, public HeadlessCursors {
 public:
  static constexpr int kDesktopWidth = 1920;
  static constexpr int kDesktopHeight = 1080;
  static constexpr int kRefreshRate = 60;
  static constexpr int kDepth = 32;
  // The frame of a window with a border: a title bar of 24 pixels and edges of 4.
  static constexpr FrameExtents kFrame{4, 24, 4, 4};

  HeadlessWindowSystem();

  const char* Name() const override { return "headless"; }
  bool HasScreen() const override { return false; }

  void WaitAndPump(int timeoutMs) override;
  void Wake() override;

  WindowHandle CreateWindow(const WindowSpec& spec) override;
  bool CloseWindow(WindowHandle window) override;
  bool MoveWindow(WindowHandle window, int x, int y) override;
  bool ResizeWindow(WindowHandle window, int width, int height) override;
  bool ShowWindow(WindowHandle window) override;
  bool HideWindow(WindowHandle window) override;
  bool MinimiseWindow(WindowHandle window) override;
  bool RestoreWindow(WindowHandle window) override;
  bool RaiseWindow(WindowHandle window) override;
  bool SetWindowTitle(WindowHandle window, const std::string& title) override;
  bool SetWindowFlags(WindowHandle window, uint32_t flags) override;
  bool GetWindowInfo(WindowHandle window, WindowInfo& info) override;
  FrameExtents FrameFor(uint32_t flags) override;

  bool Present(WindowHandle window, const PresentRequest& request) override;
  bool WaitPresented(WindowHandle window) override;

  bool SetPointerVisible(WindowHandle window, bool visible) override;
  bool SetHitRegions(WindowHandle window, std::span<const HitRegion> regions) override;
  bool SetWindowShape(WindowHandle window, std::span<const uint8_t> bits, int width, int height,
                      int bytesPerRow) override;
  bool SupportsWindowShapes() override { return true; }

  PixelRect DesktopWorkArea() override;
  PixelRect DesktopBounds() override;
  ScreenMode DesktopMode() override;
  std::vector<ScreenMode> ScreenModes() override;
  int RefreshRate() override { return kRefreshRate; }
  bool SetScreenMode(int width, int height) override;
  void RestoreScreenMode() override;

  bool SetDropTarget(WindowHandle window, bool accept) override;
  void WatchClipboard(bool watch) override;

  int ShowMessageBox(const MessageBoxSpec& spec) override;
  bool GrabDesktop(const PixelRect& area, std::vector<uint32_t>& pixels) override;

  // --- For tests and snapshots ---
  // What the client area shows now (margins, stretched picture): width * height pixels.
  struct ClientPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
  };
  bool GetClientPicture(WindowHandle window, ClientPicture& picture);
  std::vector<WindowHandle> Windows();
  std::string WindowTitle(WindowHandle window);
  uint32_t WindowFlags(WindowHandle window);
  bool PointerVisible(WindowHandle window);
  // Where a press at (x, y) would go: a drag or size region, or none.
  std::optional<HitKind> HitTest(WindowHandle window, int x, int y);
  // The shape mask bit at (x, y): true inside (and for windows without a shape).
  bool InShape(WindowHandle window, int x, int y);
  bool AcceptsDrops(WindowHandle window);
  bool WatchesClipboard();
  // Every message box asked for so far.
  std::vector<MessageBoxSpec> MessageBoxes();

 private:
  bool CursorWindowExists(WindowHandle window) override;

  struct Window {
    std::string title;
    uint32_t flags = 0;
    PixelRect client;
    bool visible = false;
    bool minimised = false;
    bool pointerVisible = true;
    bool acceptsDrops = false;
    std::vector<HitRegion> regions;
    std::vector<uint8_t> shape;
    int shapeWidth = 0;
    int shapeHeight = 0;
    int shapeBytesPerRow = 0;
    ClientPicture shown;
    bool composed = false;  // shown holds a present of lastDestination and lastMargin
    PixelRect lastDestination;
    uint32_t lastMargin = 0;
  };
  void Compose(Window& window, const PresentRequest& request);

  Window* Find(WindowHandle window);
  // Runs the operation on the window under the lock; false for an unknown handle.
  template <class F>
  bool WithWindow(WindowHandle window, F&& operation);
  void Queue(WindowEventKind kind, WindowHandle window, const PixelRect& client = {});
  void Focus(WindowHandle window);
  void DropFocus(WindowHandle window);
  PixelRect ScreenBounds() const;
  void ResizeShown(Window& window);

  std::mutex mutex_;  // the windows and the desktop
  // The pump's wait, on its own lock: Wake may come while mutex_ is held.
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  std::map<WindowHandle, Window> windows_;
  WindowHandle nextHandle_ = 1;
  WindowHandle focused_ = kNoWindow;
  ScreenMode switched_{};  // width 0: the desktop mode
  std::vector<MessageBoxSpec> messageBoxes_;
  bool watchesClipboard_ = false;
};

}  // namespace tembrovia
