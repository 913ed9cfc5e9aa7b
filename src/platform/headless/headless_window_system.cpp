/*
 * Emulates the host window system entirely in memory: windows in a map keyed by increasing
 * handles, each with its client rectangle, flags, composed picture, hit regions and shape. State
 * is guarded by mutex_. Changes that a host would announce are queued as events through
 * InjectEvent and delivered by WaitAndPump, which also runs cross-thread calls. Focus moves in a
 * host-like order, and tests read titles, flags, pictures and message boxes back.
 */
#include "platform/headless/headless_window_system.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/window_rules.h"

namespace tembrovia {
namespace {


// The fixed mode list: 800x600 comes at two depths and two rates, as real hosts list it.
constexpr ScreenMode kModes[] = {
    {1920, 1080, 32, 60}, {1680, 1050, 32, 60}, {1600, 900, 32, 60}, {1280, 1024, 32, 60},
    {1280, 720, 32, 60},  {1024, 768, 32, 60},  {800, 600, 32, 75},  {800, 600, 32, 60},
    {800, 600, 16, 60},   {640, 480, 32, 60},
};

}  // namespace

HeadlessWindowSystem::HeadlessWindowSystem() {
  // A call queued from another thread ends a running WaitAndPump early.
  calls_.SetWake([this] { Wake(); });
}

void HeadlessWindowSystem::Wake() {
  {
    std::lock_guard lock(wakeMutex_);
    // Setting the flag under wakeMutex_ before notifying means a wake that arrives before the wait
    // starts is still seen by its predicate.
    woken_ = true;
  }
  wake_.notify_all();
}

void HeadlessWindowSystem::WaitAndPump(int timeoutMs) {
  calls_.BecomeWindowThread();
  {
    std::unique_lock lock(wakeMutex_);
    // A negative timeout becomes 0, which turns the wait into a poll.
    wake_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                   [this] { return woken_ || calls_.HasPending() || HasInjected(); });
    woken_ = false;
  }
  // Calls and events run after wakeMutex_ is released, so they can wake the loop again without
  // deadlocking.
  calls_.RunPending();
  DeliverInjected();
}

// The operation runs with mutex_ held, so it may use Queue and Focus but must not call a method
// that locks mutex_ itself. An unknown handle returns false and skips the operation.
template <class F>
bool HeadlessWindowSystem::WithWindow(WindowHandle window, F&& operation) {
  std::lock_guard lock(mutex_);
  Window* found = Find(window);
  if (!found) return false;
  operation(*found);
  return true;
}

HeadlessWindowSystem::Window* HeadlessWindowSystem::Find(WindowHandle window) {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : &found->second;
}

void HeadlessWindowSystem::Queue(WindowEventKind kind, WindowHandle window,
                                 const PixelRect& client) {
  WindowEvent event;
  event.kind = kind;
  event.window = window;
  event.x = client.x;
  event.y = client.y;
  event.width = client.width;
  event.height = client.height;
  // Reads the clock with PeekUs, so posting an event never steps the virtual clock forward.
  event.timeUs = PlatformClock().PeekUs();
  InjectEvent(event);
}

// Callers hold mutex_. The old window's deactivation is queued before the new window's activation.
// Focusing the window that already has focus queues nothing.
void HeadlessWindowSystem::Focus(WindowHandle window) {
  if (focused_ == window) return;
  if (focused_ != kNoWindow) Queue(WindowEventKind::kDeactivated, focused_);
  focused_ = window;
  Queue(WindowEventKind::kActivated, window);
}

// Focus does not pass to another window, so after this no window is focused.
void HeadlessWindowSystem::DropFocus(WindowHandle window) {
  if (focused_ != window) return;
  Queue(WindowEventKind::kDeactivated, window);
  focused_ = kNoWindow;
}

PixelRect HeadlessWindowSystem::ScreenBounds() const {
  // A width above 0 means SetScreenMode chose a mode, and that mode's size replaces the desktop.
  if (switched_.width > 0) return {0, 0, switched_.width, switched_.height};
  return {0, 0, kDesktopWidth, kDesktopHeight};
}

// Copies the picture into the client picture: 1:1 only the dirty rectangles (and the margins
// when the placement changed), stretched with nearest sampling the whole destination.
void HeadlessWindowSystem::Compose(Window& window, const PresentRequest& request) {
  const PresentPicture& picture = request.picture;
  ClientPicture& shown = window.shown;
  PixelRect destination = request.destination;
  // An empty destination means the picture at its own size at the client's origin.
  if (destination.Empty()) destination = {0, 0, picture.width, picture.height};
  // Margins are repainted only on the first compose after a resize, or when the destination or
  // margin colour changes. Otherwise they keep the colour painted earlier.
  const bool placementChanged = !window.composed || destination != window.lastDestination ||
                                request.marginColour != window.lastMargin;
  window.composed = true;
  window.lastDestination = destination;
  window.lastMargin = request.marginColour;
  const size_t stride = static_cast<size_t>(shown.width);
  const PixelRect client{0, 0, shown.width, shown.height};
  if (placementChanged) {
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        if (!destination.Contains(x, y)) shown.pixels[y * stride + x] = request.marginColour;
      }
    }
  }
  const bool oneToOne = destination.width == picture.width && destination.height == picture.height;
  if (oneToOne) {
    const PixelRect whole{0, 0, picture.width, picture.height};
    // With no dirty list, or after a placement change, the whole picture is copied.
    const std::span<const PixelRect> dirty =
        request.dirty.empty() || placementChanged ? std::span<const PixelRect>(&whole, 1)
                                                  : request.dirty;
    for (const PixelRect& rect : dirty) {
      PixelRect source = Intersect(rect, whole);
      // Where the rectangle lands in the client area, cut to it.
      PixelRect target = Intersect(
          {source.x + destination.x, source.y + destination.y, source.width, source.height}, client);
      for (int y = target.y; y < target.y + target.height; ++y) {
        // The source row and column come back from the clipped target. Example: destination at
        // (100,50) and dirty {10,10,20,20} give target {110,60,20,20}, which reads picture row
        // y-50 from column 10.
        const uint32_t* from = picture.pixels + static_cast<size_t>(y - destination.y) * picture.stride +
                               (target.x - destination.x);
        std::memcpy(&shown.pixels[y * stride + target.x], from, target.width * sizeof(uint32_t));
      }
    }
    return;
  }
  const PixelRect visible = Intersect(destination, client);
  // Source columns are computed once per present rather than per row, and only for the part of the
  // destination inside the client area.
  std::vector<int> columns(static_cast<size_t>(std::max(visible.width, 0)));
  for (int x = 0; x < visible.width; ++x) {
    // Nearest sampling. Example: picture width 320 and destination width 640 map client column
    // destination.x+3 to source column 1. The 64-bit product keeps large sizes from overflowing.
    columns[x] = static_cast<int>((int64_t{visible.x + x} - destination.x) * picture.width /
                                  destination.width);
  }
  for (int y = visible.y; y < visible.y + visible.height; ++y) {
    const int64_t sy = (int64_t{y} - destination.y) * picture.height / destination.height;
    const uint32_t* row = picture.pixels + sy * picture.stride;
    uint32_t* out = &shown.pixels[y * stride + visible.x];
    for (int x = 0; x < visible.width; ++x) out[x] = row[columns[x]];
  }
}

void HeadlessWindowSystem::ResizeShown(Window& window) {
  // Clearing composed makes the next present repaint the margins and copy the whole picture.
  window.composed = false;
  ClientPicture& shown = window.shown;
  shown.width = window.client.width;
  shown.height = window.client.height;
  // The host paints a resized window black until the next present.
  shown.pixels.assign(static_cast<size_t>(shown.width) * static_cast<size_t>(shown.height), 0);
}

WindowHandle HeadlessWindowSystem::CreateWindow(const WindowSpec& spec) {
  if (!ValidWindowSize(spec.width, spec.height)) return kNoWindow;
  std::lock_guard lock(mutex_);
  Window window;
  window.title = spec.title;
  window.flags = spec.flags;
  // Full-screen windows cover the screen bounds, which are the switched mode's size when one is
  // set. Other windows are placed with the frame their flags give.
  if (spec.flags & (kWindowFullScreen | kWindowFakeFullScreen)) {
    window.client = ScreenBounds();
  } else {
    window.client = PlaceClient(spec, ScreenBounds(), FrameFor(spec.flags));
  }
  window.visible = (spec.flags & kWindowHidden) == 0;
  ResizeShown(window);
  const WindowHandle handle = nextHandle_++;
  windows_.emplace(handle, std::move(window));
  // A window gains focus only when it is created visible and without kWindowNoActivate.
  if (windows_[handle].visible && (spec.flags & kWindowNoActivate) == 0) Focus(handle);
  return handle;
}

bool HeadlessWindowSystem::CloseWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  if (!Find(window)) return false;
  // A focused window queues its deactivation before it disappears.
  DropFocus(window);
  windows_.erase(window);
  return true;
}

bool HeadlessWindowSystem::MoveWindow(WindowHandle window, int x, int y) {
  return WithWindow(window, [&](Window& found) {
    found.client.x = x;
    found.client.y = y;
    // The move event is queued even when the position does not change.
    Queue(WindowEventKind::kMoved, window, found.client);
  });
}

bool HeadlessWindowSystem::ResizeWindow(WindowHandle window, int width, int height) {
  if (!ValidWindowSize(width, height)) return false;
  return WithWindow(window, [&](Window& found) {
    // An unchanged size queues no event and keeps the composed picture.
    if (found.client.width == width && found.client.height == height) return;
    found.client.width = width;
    found.client.height = height;
    ResizeShown(found);
    Queue(WindowEventKind::kResized, window, found.client);
  });
}

bool HeadlessWindowSystem::ShowWindow(WindowHandle window) {
  return WithWindow(window, [&](Window& found) {
    if (!found.visible) {
      found.visible = true;
      // Focus is given only when the window goes from hidden to shown.
      if ((found.flags & kWindowNoActivate) == 0) Focus(window);
    }
  });
}

bool HeadlessWindowSystem::HideWindow(WindowHandle window) {
  return WithWindow(window, [&](Window& found) {
    found.visible = false;
    DropFocus(window);
  });
}

bool HeadlessWindowSystem::MinimiseWindow(WindowHandle window) {
  return WithWindow(window, [&](Window& found) {
    if (!found.minimised) {
      found.minimised = true;
      DropFocus(window);
      // The deactivation is queued before the minimise event.
      Queue(WindowEventKind::kMinimised, window);
    }
  });
}

bool HeadlessWindowSystem::RestoreWindow(WindowHandle window) {
  return WithWindow(window, [&](Window& found) {
    if (found.minimised) {
      found.minimised = false;
      // The restore event comes before the activation.
      Queue(WindowEventKind::kRestored, window);
      Focus(window);
    }
  });
}

bool HeadlessWindowSystem::RaiseWindow(WindowHandle window) {
  return WithWindow(window, [&](Window& found) {
    if (found.minimised) {
      found.minimised = false;
      Queue(WindowEventKind::kRestored, window);
    }
    found.visible = true;
    // Focuses even a kWindowNoActivate window. Restore and focus events are queued only for the
    // changes that actually happen.
    Focus(window);
  });
}

bool HeadlessWindowSystem::SetWindowTitle(WindowHandle window, const std::string& title) {
  return WithWindow(window, [&](Window& found) { found.title = title; });
}

bool HeadlessWindowSystem::SetWindowFlags(WindowHandle window, uint32_t flags) {
  constexpr uint32_t kLive = kWindowBorderless | kWindowSizeable | kWindowFixed | kWindowAlwaysOnTop;
  std::lock_guard lock(mutex_);
  Window* found = Find(window);
  // Only the four live bits may differ from the current flags. Example: turning kWindowFullScreen
  // on is rejected and leaves the flags unchanged.
  if (!found || ((flags ^ found->flags) & ~kLive) != 0) return false;
  found->flags = flags;
  return true;
}

bool HeadlessWindowSystem::GetWindowInfo(WindowHandle window, WindowInfo& info) {
  return WithWindow(window, [&](Window& found) {
    info.client = found.client;
    info.visible = found.visible;
    info.minimised = found.minimised;
    info.focused = focused_ == window;
  });
}

FrameExtents HeadlessWindowSystem::FrameFor(uint32_t flags) {
  // Borderless and full-screen windows have no frame, so their client area is the whole window.
  if (flags & (kWindowBorderless | kWindowFullScreen | kWindowFakeFullScreen)) return {};
  return kFrame;
}

bool HeadlessWindowSystem::Present(WindowHandle window, const PresentRequest& request) {
  const PresentPicture& picture = request.picture;
  // The picture is checked before the lock is taken, and an invalid one touches no window.
  if (!ValidPicture(picture)) return false;
  return WithWindow(window, [&](Window& found) { Compose(found, request); });
}

bool HeadlessWindowSystem::WaitPresented(WindowHandle window) {
  std::lock_guard lock(mutex_);
  // Composition finishes inside Present, so there is nothing to wait for beyond the window
  // existing.
  return Find(window) != nullptr;
}

bool HeadlessWindowSystem::SetPointerVisible(WindowHandle window, bool visible) {
  return WithWindow(window, [&](Window& found) { found.pointerVisible = visible; });
}

bool HeadlessWindowSystem::SetDropTarget(WindowHandle window, bool accept) {
  return WithWindow(window, [&](Window& found) { found.acceptsDrops = accept; });
}

void HeadlessWindowSystem::WatchClipboard(bool watch) {
  std::lock_guard lock(mutex_);
  watchesClipboard_ = watch;
}

bool HeadlessWindowSystem::SetHitRegions(WindowHandle window, std::span<const HitRegion> regions) {
  if (regions.size() > kMaxHitRegions) return false;
  return WithWindow(window, [&](Window& found) { found.regions.assign(regions.begin(), regions.end()); });
}

bool HeadlessWindowSystem::SetWindowShape(WindowHandle window, std::span<const uint8_t> bits,
                                          int width, int height, int bytesPerRow) {
  std::lock_guard lock(mutex_);
  Window* found = Find(window);
  // Only windows created with kWindowShaped accept a shape. Empty bits remove the shape, which
  // puts the whole window back inside.
  if (!found || (found->flags & kWindowShaped) == 0) return false;
  if (bits.empty()) {
    found->shape.clear();
    return true;
  }
  if (!ValidMask(bits, width, height, bytesPerRow)) return false;
  // Copies exactly bytesPerRow times height bytes, and any further bits are ignored.
  found->shape.assign(bits.begin(), bits.begin() + static_cast<ptrdiff_t>(bytesPerRow) * height);
  found->shapeWidth = width;
  found->shapeHeight = height;
  found->shapeBytesPerRow = bytesPerRow;
  return true;
}

// The work area is the whole screen, because there are no panels or taskbars.
PixelRect HeadlessWindowSystem::DesktopWorkArea() {
  std::lock_guard lock(mutex_);
  return ScreenBounds();
}

PixelRect HeadlessWindowSystem::DesktopBounds() {
  std::lock_guard lock(mutex_);
  return ScreenBounds();
}

ScreenMode HeadlessWindowSystem::DesktopMode() {
  // Stays at the fixed desktop mode even while a switched mode is set.
  return {kDesktopWidth, kDesktopHeight, kDepth, kRefreshRate};
}

std::vector<ScreenMode> HeadlessWindowSystem::ScreenModes() {
  return {std::begin(kModes), std::end(kModes)};
}

bool HeadlessWindowSystem::SetScreenMode(int width, int height) {
  // The first entry with that width and height wins. For 800x600 that is the 32-bit 75 Hz mode,
  // because depth and rate cannot be chosen.
  const ScreenMode* mode = std::find_if(std::begin(kModes), std::end(kModes),
      [&](const ScreenMode& m) { return m.width == width && m.height == height; });
  if (mode == std::end(kModes)) return false;
  std::lock_guard lock(mutex_);
  switched_ = *mode;
  return true;
}

void HeadlessWindowSystem::RestoreScreenMode() {
  std::lock_guard lock(mutex_);
  switched_ = {};
}

int HeadlessWindowSystem::ShowMessageBox(const MessageBoxSpec& spec) {
  std::lock_guard lock(mutex_);
  messageBoxes_.push_back(spec);
  // Records the box and returns -1 at once. Nothing waits for an answer.
  return -1;
}

bool HeadlessWindowSystem::GetClientPicture(WindowHandle window, ClientPicture& picture) {
  return WithWindow(window, [&](Window& found) { picture = found.shown; });
}

std::vector<WindowHandle> HeadlessWindowSystem::Windows() {
  std::lock_guard lock(mutex_);
  std::vector<WindowHandle> handles;
  for (const auto& entry : windows_) handles.push_back(entry.first);
  return handles;
}

std::string HeadlessWindowSystem::WindowTitle(WindowHandle window) {
  std::lock_guard lock(mutex_);
  Window* found = Find(window);
  return found ? found->title : std::string();
}

uint32_t HeadlessWindowSystem::WindowFlags(WindowHandle window) {
  std::lock_guard lock(mutex_);
  Window* found = Find(window);
  return found ? found->flags : 0;
}

bool HeadlessWindowSystem::CursorWindowExists(WindowHandle window) {
  std::lock_guard lock(mutex_);
  return Find(window) != nullptr;
}

bool HeadlessWindowSystem::PointerVisible(WindowHandle window) {
  std::lock_guard lock(mutex_);
  Window* found = Find(window);
  // An unknown window reads as showing the pointer.
  return found ? found->pointerVisible : true;
}

bool HeadlessWindowSystem::AcceptsDrops(WindowHandle window) {
  std::lock_guard lock(mutex_);
  Window* found = Find(window);
  return found && found->acceptsDrops;
}

bool HeadlessWindowSystem::WatchesClipboard() {
  std::lock_guard lock(mutex_);
  return watchesClipboard_;
}

std::optional<HitKind> HeadlessWindowSystem::HitTest(WindowHandle window, int x, int y) {
  std::lock_guard lock(mutex_);
  Window* found = Find(window);
  if (!found) return std::nullopt;
  return HitTestRegions(found->regions, found->flags, x, y);
}

bool HeadlessWindowSystem::InShape(WindowHandle window, int x, int y) {
  std::lock_guard lock(mutex_);
  Window* found = Find(window);
  // Without a shape every point is inside. With a shape, points outside the mask's size are
  // outside.
  if (!found || found->shape.empty()) return true;
  if (x < 0 || y < 0 || x >= found->shapeWidth || y >= found->shapeHeight) return false;
  const uint8_t byte = found->shape[static_cast<size_t>(y) * found->shapeBytesPerRow + (x >> 3)];
  // The high bit comes first. Example: x 10 reads byte 1 of the row, bit 5 (mask 0x20).
  return (byte >> (7 - (x & 7))) & 1;
}

std::vector<MessageBoxSpec> HeadlessWindowSystem::MessageBoxes() {
  std::lock_guard lock(mutex_);
  return messageBoxes_;
}

// The headless desktop has nothing on it but our own windows, which live in memory only.
bool HeadlessWindowSystem::GrabDesktop(const PixelRect& area, std::vector<uint32_t>& pixels) {
  // DesktopBounds takes mutex_ itself, so it is called here without holding the lock.
  const PixelRect bounds = DesktopBounds();
  // The area must lie wholly within the desktop. Adding in 64 bits keeps x plus width from
  // overflowing at the edges.
  if (area.Empty() || area.x < bounds.x || area.y < bounds.y ||
      int64_t{area.x} + area.width > int64_t{bounds.x} + bounds.width ||
      int64_t{area.y} + area.height > int64_t{bounds.y} + bounds.height) {
    return false;
  }
  // Every pixel is 0, and the in-memory windows are not painted in.
  pixels.assign(size_t(area.width) * size_t(area.height), 0);
  return true;
}

}  // namespace tembrovia
