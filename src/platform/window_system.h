// The host's window system: windows in every style a display needs, presenting 32-bit
// pictures into them, the desktop and its screen modes, the pointer, drag and size regions,
// window shapes, dropped files, clipboard notices and message boxes.
//
// Threads. The main thread is the window thread: it owns the host windows and runs
// WaitAndPump in its loop. Every method here may be called from any thread:
//   - on the window thread it runs directly;
//   - on another thread (the script thread) it is a request: the caller stores the operation,
//     wakes the window thread and waits for the done signal, then reads the result. Callers
//     must not hold a lock that the window thread or a WindowEventSink takes while they wait.
//   - Present is the exception: it copies the dirty rectangles of the picture into the
//     window's staging picture under the window's own lock on the calling thread, marks the
//     window for a repaint, wakes the window thread and returns at once (the caller may
//     overwrite its pixels straight away). The window thread uploads only what changed.
//     WaitPresented waits until everything staged so far is on screen.
// Before WaitAndPump is ever running (start-up, shut-down) the main thread is the window
// thread, so calls made there run directly; a request from another thread while nobody pumps
// waits until somebody does.
//
// Coordinates: window positions are those of the client area's top-left corner on the
// desktop; sizes are client sizes; pointer, region and present coordinates are client pixels.
// A failed operation returns false (or kNoWindow) and changes nothing; an unknown handle is a
// failed operation, never a crash.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/pixel_rect.h"
#include "platform/window_event.h"

namespace tembrovia {

// Window style bits for WindowSpec::flags.
enum WindowFlag : uint32_t {
  kWindowBorderless = 0x1,      // no frame and no title bar (a pop-up)
  kWindowSizeable = 0x2,        // the user may resize it (sizing frame, maximise box)
  kWindowFixed = 0x4,           // the user may not move it (drag regions are ignored)
  kWindowNoMinimise = 0x8,      // no minimise box, where the host lets us say so
  kWindowFullScreen = 0x10,     // covers the screen in the mode chosen with SetScreenMode
  kWindowFakeFullScreen = 0x20, // covers the desktop without switching the mode
  kWindowHidden = 0x40,         // created hidden; ShowWindow shows it
  kWindowAlwaysOnTop = 0x80,
  kWindowNoActivate = 0x100,    // shown without taking the focus
  kWindowNoClose = 0x200,       // no close item, where the host lets us say so
  kWindowShaped = 0x400,        // may take a shape from SetWindowShape (see there)
};

// Centre the window on the desktop's work area (x or y of WindowSpec).
constexpr int kWindowCentered = INT32_MIN;

struct WindowSpec {
  std::string title;  // UTF-8
  int x = kWindowCentered;
  int y = kWindowCentered;
  int width = 640;  // client size, 1..16384
  int height = 480;
  uint32_t flags = 0;  // WindowFlag bits
};

// Extra space the host's frame adds around the client area.
struct FrameExtents {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct WindowInfo {
  PixelRect client;  // position on the desktop and client size
  bool visible = false;
  bool minimised = false;
  bool focused = false;
};

struct ScreenMode {
  int width = 0;
  int height = 0;
  int depth = 0;        // bits per pixel
  int refreshRate = 0;  // Hz, 0 when the host does not say
  bool operator==(const ScreenMode&) const = default;
};

// A picture to show: 32-bit 0x00RRGGBB pixels, rows of stride pixels (stride >= width).
struct PresentPicture {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

struct PresentRequest {
  PresentPicture picture;
  // Where the whole picture goes in the client area. The same size as the picture: 1:1;
  // another size: stretched with nearest-pixel sampling. An empty rectangle means
  // {0, 0, picture width, picture height}.
  PixelRect destination;
  // The client area outside the destination is filled with this 0x00RRGGBB colour.
  uint32_t marginColour = 0;
  // Changed rectangles in picture coordinates, cut to the picture; none means the whole
  // picture. Only these are uploaded (the margins are redrawn whenever the destination or
  // the client size changed).
  std::span<const PixelRect> dirty;
};

// A region in which a left-button drag moves (kDrag) or resizes the window along the named
// edge or corner. Client coordinates.
enum class HitKind : uint8_t {
  kDrag,
  kResizeTopLeft,
  kResizeTop,
  kResizeTopRight,
  kResizeRight,
  kResizeBottomRight,
  kResizeBottom,
  kResizeBottomLeft,
  kResizeLeft,
};
struct HitRegion {
  HitKind kind = HitKind::kDrag;
  PixelRect rect;
};
constexpr size_t kMaxHitRegions = 128;  // 64 drag plus 64 size regions

// The edge or corner that a size region moves, from where its centre lies in a client area of
// the given size: in the left third the left edge, in the right third the right edge, likewise
// top and bottom (both: that corner); in the middle both ways, the bottom-right corner.
HitKind SizeRegionKind(const PixelRect& region, int clientWidth, int clientHeight);

enum class MessageBoxIcon : uint8_t { kNone, kInformation, kError, kWarning, kQuestion };

struct MessageBoxSpec {
  std::string title;  // UTF-8
  std::string text;   // UTF-8, lines split at '\n'
  std::vector<std::string> buttons;  // shown left to right; none gives one "OK"
  MessageBoxIcon icon = MessageBoxIcon::kNone;
  WindowHandle parent = kNoWindow;  // modal over this window when given
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // "sdl" or "headless".
  virtual const char* Name() const = 0;
  // Whether windows are really on a screen (false for the headless backend).
  virtual bool HasScreen() const = 0;

  // --- Window thread ---
  // Waits up to timeoutMs (0: not at all) for host events, requests, presents or Wake, then
  // runs the pending requests, uploads staged pictures and hands host events to the sinks.
  // Only on the window thread; the first call makes the calling thread the window thread.
  virtual void WaitAndPump(int timeoutMs) = 0;
  // From any thread: ends the current or next WaitAndPump wait early.
  virtual void Wake() = 0;

  // Sinks receive every event on the window thread, in the order they were added.
  virtual void AddEventSink(WindowEventSink* sink) = 0;
  virtual void RemoveEventSink(WindowEventSink* sink) = 0;
  // Queues an event as if the host had produced it; sinks get it on the next pump. Used by
  // scripted input and by tests.
  virtual void InjectEvent(const WindowEvent& event) = 0;

  // --- Windows ---
  virtual WindowHandle CreateWindow(const WindowSpec& spec) = 0;
  virtual bool CloseWindow(WindowHandle window) = 0;
  virtual bool MoveWindow(WindowHandle window, int x, int y) = 0;
  virtual bool ResizeWindow(WindowHandle window, int width, int height) = 0;
  virtual bool ShowWindow(WindowHandle window) = 0;      // shows a hidden window
  virtual bool HideWindow(WindowHandle window) = 0;      // hides it (no taskbar entry)
  virtual bool MinimiseWindow(WindowHandle window) = 0;
  virtual bool RestoreWindow(WindowHandle window) = 0;   // from minimised
  virtual bool RaiseWindow(WindowHandle window) = 0;     // to the front, with the focus
  virtual bool SetWindowTitle(WindowHandle window, const std::string& title) = 0;
  // Changes the style bits that can change on a live window (borderless, sizeable,
  // always on top, fixed); false when a new window is needed instead.
  virtual bool SetWindowFlags(WindowHandle window, uint32_t flags) = 0;
  virtual bool GetWindowInfo(WindowHandle window, WindowInfo& info) = 0;
  // The frame that the host puts around a window of these flags (all 0 for borderless and
  // full-screen windows). Measured from a real window where the host allows, else estimated.
  virtual FrameExtents FrameFor(uint32_t flags) = 0;

  // --- Presenting ---
  virtual bool Present(WindowHandle window, const PresentRequest& request) = 0;
  // Waits until every picture presented to the window so far is on the screen.
  virtual bool WaitPresented(WindowHandle window) = 0;

  // --- Pointer, regions, shape ---
  // Hides or shows the pointer while it is over this window.
  virtual bool SetPointerVisible(WindowHandle window, bool visible) = 0;
  // Replaces the window's drag and size regions (at most kMaxHitRegions; more is refused).
  // A drag in a kDrag region moves the window unless it is kWindowFixed; resize regions act
  // on kWindowSizeable windows only. Client coordinates.
  virtual bool SetHitRegions(WindowHandle window, std::span<const HitRegion> regions) = 0;
  // Gives a kWindowShaped window the shape of a 1-bit mask: bit 7 - (x & 7) of byte
  // x >> 3 of row y is pixel (x, y), set = part of the window. An empty span clears the
  // shape. False where the host cannot shape windows; the window then stays rectangular.
  virtual bool SetWindowShape(WindowHandle window, std::span<const uint8_t> bits, int width,
                              int height, int bytesPerRow) = 0;
  virtual bool SupportsWindowShapes() = 0;

  // --- Desktop and screen modes ---
  // The desktop's usable area (without panels) and its whole size, of the first screen.
  virtual PixelRect DesktopWorkArea() = 0;
  virtual PixelRect DesktopBounds() = 0;
  // The desktop's own mode (its depth and refresh rate) while no mode is switched.
  virtual ScreenMode DesktopMode() = 0;
  // Every mode the screen offers, in the host's order (duplicates of size possible).
  virtual std::vector<ScreenMode> ScreenModes() = 0;
  // The refresh rate in Hz, 0 when the host does not report one.
  virtual int RefreshRate() = 0;
  // Switches the screen to width x height (a mode of ScreenModes) for kWindowFullScreen
  // windows; RestoreScreenMode goes back to the desktop mode. While switched,
  // DesktopBounds and DesktopWorkArea are the mode's size.
  virtual bool SetScreenMode(int width, int height) = 0;
  virtual void RestoreScreenMode() = 0;

  // --- Dropped files and the clipboard ---
  // Whether the window takes files dropped on it (kDropFile events); a new window refuses
  // them, and the host shows the refusal to the user where it can.
  virtual bool SetDropTarget(WindowHandle window, bool accept) = 0;
  // Whether the host is to tell us about changes of the clipboard (kClipboardChange); off
  // at start.
  virtual void WatchClipboard(bool watch) = 0;

  // --- Requesters ---
  // A modal message box; returns the index of the pressed button (0 = leftmost), or -1 when
  // it was closed without a button or could not be shown. The headless backend shows
  // nothing and returns -1.
  virtual int ShowMessageBox(const MessageBoxSpec& spec) = 0;

  // --- The desktop's picture ---
  // Copies what the screen shows in `area` (desktop coordinates, inside DesktopBounds) into
  // `pixels` as area.width * area.height words 0x00RRGGBB, rows packed. False where the host
  // does not let us read the screen; the headless desktop is black. May be called from any
  // thread.
  virtual bool GrabDesktop(const PixelRect& area, std::vector<uint32_t>& pixels) = 0;
};

// Every screen size of the list once, sorted by width then height.
std::vector<ScreenMode> DistinctModeSizes(std::span<const ScreenMode> modes);

}  // namespace tembrovia
