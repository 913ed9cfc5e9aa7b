// Windows of displays: creation in the style the flags ask for, placement on the desktop,
// the regions of borderless windows, and what the window thread reports back.
#include <algorithm>
#include <cstdio>

#include "common/error_state.h"
#include "gfx/display/display_system.h"

namespace tembrovia::gfx {
namespace {

// The host's limit of a client side.
constexpr int32_t kMaxClientSide = 16384;

// Where the default regions of a borderless window go when the script gave none.
constexpr int32_t kDefaultDragHeight = 15;
constexpr int32_t kDefaultSizeCorner = 10;

// Window positions are kept within this distance of the desktop's origin.
constexpr int32_t kFarPosition = 1 << 28;

// The shape a BGPic gives its window: its mask, or, for a picture with an alpha channel, every
// pixel that is not fully transparent. Windows here have no per-pixel alpha, so a picture that
// would be blended into the desktop is cut out instead, its pixels shown opaque. Null when
// the window keeps its rectangle (also under auto scaling, where the shape would not fit).
const MaskPlane* WindowShape(const Display& display, std::unique_ptr<MaskPlane>& scratch) {
  if (!display.bgpic || display.scaleMode() == ScaleMode::kAuto) return nullptr;
  const Bitmap& picture = display.bgpic->Current();
  if (picture.mask) return picture.mask.get();
  const AlphaPlane* alpha = picture.alpha.get();
  // A nonzero result from CreateMaskPlane counts as failure, and the window then keeps its
  // rectangle instead of failing Open. Only the bits under nonzero alpha bytes are set here; all
  // other bits stay as CreateMaskPlane left them.
  if (!alpha || CreateMaskPlane(alpha->width, alpha->height, true, scratch)) return nullptr;
  for (int32_t y = 0; y < alpha->height; ++y) {
    const uint8_t* row = alpha->Row(y);
    for (int32_t x = 0; x < alpha->width; ++x) {
      if (row[x]) scratch->Set(x, y, true);
    }
  }
  // The returned plane is owned by scratch, so the caller must keep scratch alive for as long as
  // it uses the shape.
  return scratch.get();
}

}  // namespace

// Maps the display's flags to window flags through the table. It then adds always-on-top in full
// screen mode, while backdrop_ is set, or when the display asks for it. A backdrop display gets
// real or fake full screen. The window is marked shaped when the BGPic has a mask or alpha, even
// under auto scaling, where WindowShape then supplies no shape.
uint32_t DisplaySystem::WindowFlagsFor(const Display& display) const {
  struct Mapping {
    uint32_t flag;
    uint32_t window;
  };
  static constexpr Mapping kMappings[] = {
      {kFlagBorderless, kWindowBorderless}, {kFlagSizeable, kWindowSizeable},
      {kFlagFixed, kWindowFixed},           {kFlagNoHide, kWindowNoMinimise},
      {kFlagNoClose, kWindowNoClose},
  };
  uint32_t flags = 0;
  for (const Mapping& m : kMappings) {
    if (display.flags & m.flag) flags |= m.window;
  }
  if (screenMode_ == kModeFullScreen || backdrop_ || display.onTop) flags |= kWindowAlwaysOnTop;
  if (display.backdrop) flags |= fakeFullScreen_ ? kWindowFakeFullScreen : kWindowFullScreen;
  if (display.bgpic && (display.bgpic->Current().mask || display.bgpic->Current().alpha)) {
    flags |= kWindowShaped;
  }
  return flags;
}

// Resolves x and y against the whole desktop for backdrops and full screen, and against the work
// area otherwise. It uses the outer size including the frame, so centring covers the frame too. It
// returns the client rectangle, which is the outer corner moved in by the left and top border;
// display.border must already be current.
PixelRect DisplaySystem::WindowPlacement(const Display& display) {
  const PixelRect area = display.backdrop || screenMode_ == kModeFullScreen
                             ? windows_.DesktopBounds()
                             : windows_.DesktopWorkArea();
  const int32_t outerW = display.clientWidth + display.border.left + display.border.right;
  const int32_t outerH = display.clientHeight + display.border.top + display.border.bottom;
  // Far-off positions stay far off, with room for the frame on either side.
  auto keep = [](int32_t v) { return std::clamp(v, -kFarPosition, kFarPosition); };
  const int32_t x = keep(ResolvePosition(display.x, outerW, area.width, area.x, Axis::kHorizontal));
  const int32_t y = keep(ResolvePosition(display.y, outerH, area.height, area.y, Axis::kVertical));
  return {x + display.border.left, y + display.border.top, display.clientWidth,
          display.clientHeight};
}

// Only borderless windows get drag and sizing regions. Any other window is still given the empty
// list, which replaces any regions it had.
void DisplaySystem::ApplyRegions(Display& display) {
  if (!display.IsOpen()) return;
  std::vector<HitRegion> regions;
  if (display.flags & kFlagBorderless) {
    const int32_t w = display.clientWidth, h = display.clientHeight;
    // These are copies, so the defaults below are never stored in the display and are recomputed
    // for each client size. For an 800x600 client the defaults are drag {0,0,800,15} and size
    // {790,590,10,10}; for a 6x6 client the size region is {0,0,6,6}.
    std::vector<PixelRect> drag = display.dragRegions, size = display.sizeRegions;
    if (drag.empty()) drag.push_back({0, 0, w, std::min(kDefaultDragHeight, h)});
    if (size.empty()) {
      size.push_back({std::max(w - kDefaultSizeCorner, 0), std::max(h - kDefaultSizeCorner, 0),
                      std::min(kDefaultSizeCorner, w), std::min(kDefaultSizeCorner, h)});
    }
    for (const PixelRect& r : drag) regions.push_back({HitKind::kDrag, r});
    for (const PixelRect& r : size) regions.push_back({SizeRegionKind(r, w, h), r});
  }
  windows_.SetHitRegions(display.window, regions);
}

ErrorCode DisplaySystem::Open(Display& display, bool activate) {
  if (display.IsOpen()) return ERR_WRONGUSAGE;
  if (!display.back) {
    if (ErrorCode e = MakeOwnBgPic(display)) return e;
  }
  if (ErrorCode e = ApplyScale(display, true)) return e;
  // kWindowNoActivate is used only at creation. Later style changes use WindowFlagsFor without it.
  const uint32_t flags = WindowFlagsFor(display) | (activate ? 0u : uint32_t{kWindowNoActivate});
  const FrameExtents frame = windows_.FrameFor(flags);
  display.border = frame;
  const PixelRect bounds = windows_.DesktopBounds();
  // The sums are taken in 64 bits so that a huge client size cannot overflow before it is
  // compared.
  const int64_t outerW = int64_t{display.clientWidth} + frame.left + frame.right;
  const int64_t outerH = int64_t{display.clientHeight} + frame.top + frame.bottom;
  if (outerW > bounds.width || outerH > bounds.height || display.clientWidth > kMaxClientSide ||
      display.clientHeight > kMaxClientSide) {
    // The text "WxH" of two int32 values needs at most 24 characters including the terminator.
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", display.clientWidth, display.clientHeight);
    SetErrorText(size);
    return ERR_DISPLAYSIZE;
  }
  const PixelRect place = WindowPlacement(display);
  WindowSpec spec;
  spec.title = display.title;
  spec.x = place.x;
  spec.y = place.y;
  spec.width = display.clientWidth;
  spec.height = display.clientHeight;
  spec.flags = flags;
  const WindowHandle window = windows_.CreateWindow(spec);
  if (window == kNoWindow) return ERR_WINDOW;
  {
    // The window thread matches events against display.window and writes display.report under this
    // lock. Resetting the report also drops anything left over from an earlier window.
    std::lock_guard<std::mutex> lock(display.windowLock);
    display.report = WindowReport{};
    display.window = window;
  }
  display.state = kStateOpen;
  display.active = activate;
  if (hooks_.windowOpened) hooks_.windowOpened(display);
  ApplyRegions(display);
  std::unique_ptr<MaskPlane> fromAlpha;
  // fromAlpha stays in scope until SetWindowShape returns, so a shape built from alpha outlives
  // the call. The byte count is bytesPerRow times height.
  if (const MaskPlane* mask = WindowShape(display, fromAlpha)) {
    windows_.SetWindowShape(window,
                            {mask->bits, static_cast<size_t>(mask->bytesPerRow) * mask->height},
                            mask->width, mask->height, mask->bytesPerRow);
  }
  if ((display.flags & kFlagHidePointer) && (screenMode_ == kModeFullScreen || fakeFullScreen_)) {
    windows_.SetPointerVisible(window, false);
  }
  // The pointer image and visibility the script chose while the window was closed.
  PointerCursors* cursors = CursorsOf(windows_);
  if (cursors && display.pointerCursor != kNoCursor)
    cursors->SetWindowCursor(window, display.pointerCursor);
  if (display.pointerHidden) windows_.SetPointerVisible(window, false);
  RefreshAll(display);
  return ERR_NONE;
}

// Clearing display.window under the lock stops OnWindowEvent from matching events for the closed
// window. The state becomes closed even when there was no window.
void DisplaySystem::Close(Display& display) {
  if (display.window != kNoWindow) {
    windows_.CloseWindow(display.window);
    std::lock_guard<std::mutex> lock(display.windowLock);
    display.window = kNoWindow;
  }
  display.state = kStateClosed;
  display.active = false;
}

// First tries to change the style of the existing window in place. If the host refuses, the window
// is closed and reopened with its earlier activation. A failing Open, for example ERR_DISPLAYSIZE
// after a larger frame, leaves the display closed.
ErrorCode DisplaySystem::ApplyWindowStyle(Display& display) {
  if (!display.IsOpen()) return ERR_NONE;
  if (windows_.SetWindowFlags(display.window, WindowFlagsFor(display))) {
    display.border = windows_.FrameFor(WindowFlagsFor(display));
    ApplyRegions(display);
    return ERR_NONE;
  }
  const bool wasActive = display.active;
  Close(display);
  return Open(display, wasActive);
}

ErrorCode DisplaySystem::Move(Display& display, int32_t x, int32_t y) {
  // The position is stored even while the display is closed, so the next Open places the window
  // there.
  display.x = x;
  display.y = y;
  if (!display.IsOpen()) return ERR_NONE;
  const PixelRect place = WindowPlacement(display);
  windows_.MoveWindow(display.window, place.x, place.y);
  return ERR_NONE;
}

ErrorCode DisplaySystem::SetTitle(Display& display, const std::string& title) {
  // A title that is too long is rejected, and the display keeps its old title.
  if (title.size() > static_cast<size_t>(kMaxTitleLength)) return ERR_WRONGUSAGE;
  display.title = title;
  if (display.IsOpen()) windows_.SetWindowTitle(display.window, title);
  return ERR_NONE;
}

ErrorCode DisplaySystem::Minimise(Display& display) {
  // Only an open, not minimised display can be minimised; Restore only accepts the minimised
  // state.
  if (display.state != kStateOpen || !display.IsOpen()) return ERR_WRONGUSAGE;
  windows_.MinimiseWindow(display.window);
  display.state = kStateMinimized;
  return ERR_NONE;
}

ErrorCode DisplaySystem::Restore(Display& display) {
  if (display.state != kStateMinimized || !display.IsOpen()) return ERR_WRONGUSAGE;
  windows_.RestoreWindow(display.window);
  display.state = kStateOpen;
  return ERR_NONE;
}

ErrorCode DisplaySystem::Raise(Display& display) {
  // A closed display has no window to raise.
  if (!display.IsOpen()) return ERR_WRONGUSAGE;
  windows_.RaiseWindow(display.window);
  display.active = true;
  return ERR_NONE;
}

// Takes a snapshot of the report and clears its three change flags under the lock, then applies it
// without the lock. The flags are cleared even for a closed display, so its pending changes are
// discarded.
void DisplaySystem::Sync(Display& display) {
  WindowReport report;
  {
    std::lock_guard<std::mutex> lock(display.windowLock);
    report = display.report;
    display.report.moved = display.report.resized = display.report.stateChanged = false;
  }
  if (!display.IsOpen()) return;
  if (report.moved) {
    // The report gives the client corner; subtracting the border gives the outer corner, the
    // inverse of WindowPlacement. Client x 560 with border.left 4 stores x 556. A position
    // constant such as centring is replaced by the plain number.
    display.x = report.x - display.border.left;
    display.y = report.y - display.border.top;
  }
  if (report.stateChanged) {
    display.state = report.minimised ? kStateMinimized : kStateOpen;
    display.active = report.focused;
  }
  // Zero or negative sizes and an unchanged size are ignored, so scaling, regions and a full
  // refresh happen only on a real resize.
  if (report.resized && report.clientWidth > 0 && report.clientHeight > 0 &&
      (report.clientWidth != display.clientWidth || report.clientHeight != display.clientHeight)) {
    display.clientWidth = report.clientWidth;
    display.clientHeight = report.clientHeight;
    // A sizeable auto-scaled window scales to whatever the user made of it.
    if (display.scaleMode() == ScaleMode::kAuto) {
      display.scaleWidthSetting = report.clientWidth;
      display.scaleHeightSetting = report.clientHeight;
    }
    ApplyScale(display, false);
    ApplyRegions(display);
    RefreshAll(display);
  }
}

// Runs for events from the window thread. It takes listLock_ and then each display's windowLock,
// always in that order. Only the first display whose window matches is updated. Events for
// kNoWindow never match. Event kinds not listed leave the report as it is.
void DisplaySystem::OnWindowEvent(const WindowEvent& event) {
  std::lock_guard<std::mutex> listLock(listLock_);
  for (Display* display : list_) {
    std::lock_guard<std::mutex> lock(display->windowLock);
    if (display->window != event.window || event.window == kNoWindow) continue;
    WindowReport& report = display->report;
    switch (event.kind) {
      case WindowEventKind::kMoved:
        report.moved = true;
        report.x = event.x;
        report.y = event.y;
        break;
      case WindowEventKind::kResized:
        report.resized = true;
        report.clientWidth = event.width;
        report.clientHeight = event.height;
        break;
      case WindowEventKind::kMinimised:
      case WindowEventKind::kRestored:
        report.minimised = event.kind == WindowEventKind::kMinimised;
        report.stateChanged = true;
        break;
      case WindowEventKind::kActivated:
      case WindowEventKind::kDeactivated:
        report.focused = event.kind == WindowEventKind::kActivated;
        report.stateChanged = true;
        break;
      default:
        break;
    }
    return;
  }
}

}  // namespace tembrovia::gfx
