// Windows on the desktop through SDL2 (X11 or Wayland): an SDL_Renderer per window
// (accelerated where the machine has it, software otherwise) shows a streaming texture of
// the presented picture; only the dirty rectangles are uploaded. Every SDL video call runs on
// the window thread; the other threads reach it through the request-and-done calls.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/pointer_cursors.h"
#include "platform/window_system_base.h"

namespace tembrovia {

class X11ClipboardWatch;

class SdlWindowSystem final : public WindowSystemBase, public PointerCursors {
 public:
  // Starts SDL's video subsystem on the calling thread, which becomes the window thread.
  // Null when no display server can be opened; why is in *reason.
  static std::unique_ptr<SdlWindowSystem> Open(std::string* reason);
  ~SdlWindowSystem() override;

  const char* Name() const override { return "sdl"; }
  bool HasScreen() const override { return true; }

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
  bool SupportsWindowShapes() override;

  PixelRect DesktopWorkArea() override;
  PixelRect DesktopBounds() override;
  ScreenMode DesktopMode() override;
  std::vector<ScreenMode> ScreenModes() override;
  int RefreshRate() override;
  bool SetScreenMode(int width, int height) override;
  void RestoreScreenMode() override;

  bool SetDropTarget(WindowHandle window, bool accept) override;
  void WatchClipboard(bool watch) override;

  int ShowMessageBox(const MessageBoxSpec& spec) override;
  bool GrabDesktop(const PixelRect& area, std::vector<uint32_t>& pixels) override;

  // PointerCursors: SDL colour and system cursors, set while the pointer is over the window.
  CursorHandle CreateCursor(const CursorImage& image) override;
  CursorHandle CreateStandardCursor(StandardCursor shape) override;
  void FreeCursor(CursorHandle cursor) override;
  bool SetWindowCursor(WindowHandle window, CursorHandle cursor) override;
  bool WarpPointer(WindowHandle window, int x, int y) override;
  bool GetCursorRecord(WindowHandle window, CursorRecord& record) override;

  struct Window;  // sdl_window_system.cpp

 private:
  explicit SdlWindowSystem(uint32_t wakeEventType);

  Window* Find(WindowHandle window);  // window thread
  template <class F>
  bool WithWindow(WindowHandle handle, F&& operation);
  // Runs the operation on the window thread, or gives failure once the display server is gone.
  template <class R, class F>
  R Host(R failure, F&& operation);
  // Window thread, once: tells the sinks that the display server went away.
  void ReportLost();
  void HandleSdlEvent(const void* sdlEvent);
  void RenderPending();
  void Render(Window& window);
  void MarkShown(Window& window, uint64_t serial);
  // Takes the frame extents from a framed window once the window manager has framed it.
  void MeasureFrame(Window& window);
  // Window thread: the window's cursor, or the default arrow.
  void ShowWindowCursor(const Window& window);
  // Window thread: the drop events of SDL, the files of one drop gathered into one event.
  void HandleDrop(const void* sdlEvent, Window* window);
  // Window thread: SDL's drop events on while any window takes drops, each window marked.
  void ApplyDropTargets();
  // Window thread: starts or stops the clipboard notices as wanted (once a window exists).
  void ApplyClipboardWatch();
  void DeliverClipboardChange();

  const uint32_t wakeEventType_;
  std::atomic<bool> wakePending_{false};

  // The windows: changed on the window thread under windowsMutex_; Present (any thread)
  // looks them up under it. Then each window's own lock guards its staging picture.
  std::mutex windowsMutex_;
  std::map<WindowHandle, std::unique_ptr<Window>> windows_;
  WindowHandle nextHandle_ = 1;
  std::atomic<bool> renderPending_{false};

  std::mutex shownMutex_;
  std::condition_variable shownChanged_;

  // The display server went away: no SDL video call is made any more, and the pump waits on
  // lostWake_ instead of SDL's queue.
  std::atomic<bool> displayLost_{false};
  bool lostReported_ = false;  // window thread
  std::mutex lostMutex_;
  std::condition_variable lostWake_;
  bool lostWoken_ = false;

  std::optional<FrameExtents> measuredFrame_;
  std::optional<ScreenMode> switched_;
  int shapeSupport_ = -1;  // -1 not probed yet, 0 no, 1 yes
  // The cursors made (window thread): the SDL cursor and what it was made from.
  struct Cursor {
    void* sdl = nullptr;  // SDL_Cursor
    CursorRecord record;
  };
  std::map<CursorHandle, Cursor> cursors_;
  CursorHandle nextCursor_ = 1;

  // Window thread: the drop in progress (between SDL's begin and complete events).
  bool dropping_ = false;
  std::string droppedNames_;  // NUL-separated
  // Window thread: whether clipboard notices are wanted, and the X watch when there is one.
  bool clipboardWanted_ = false;
  std::unique_ptr<X11ClipboardWatch> clipboardWatch_;
};

}  // namespace tembrovia
