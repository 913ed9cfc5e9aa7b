/*
 * Runs the window system on SDL2, providing windows drawn by a renderer and a streaming texture,
 * cursors, hit-test regions, window shapes, screen modes, message boxes, file drops and clipboard
 * notices. Requests from other threads go through calls_, which the window thread runs in
 * WaitAndPump; Host makes them return a failure value once displayLost_ is set. Present copies
 * pictures into each window's staging buffer under its lock and sets renderPending_. The window
 * thread then uploads and shows them, and raises the shown serial that WaitPresented waits for.
 * SDL events become WindowEvents passed to Deliver, and an SDL quit marks the display as lost.
 */
#include "platform/sdl/sdl_window_system.h"

#include <SDL.h>
#include <SDL_shape.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/debug_output.h"
#include "platform/clock.h"
#include "platform/window_rules.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/x11_clipboard_watch.h"
#include "platform/sdl/x11_drop_target.h"
#include "platform/sdl/x11_connection.h"
#include "platform/sdl/x11_desktop_grab.h"

namespace tembrovia {

// More dirty rectangles than this are uploaded as one whole picture.
constexpr size_t kMaxDirtyRects = 256;

// One record per window handle, owned by windows_. Fields above lock are used on the window thread
// only. Fields from lock down are shared with Present and with the hit-test callback under lock,
// and shown is guarded by shownMutex_ instead.
struct SdlWindowSystem::Window {
  WindowHandle handle = kNoWindow;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // window thread only
  int textureWidth = 0;
  int textureHeight = 0;
  uint32_t flags = 0;
  bool minimised = false;
  bool pointerVisible = true;
  CursorHandle cursor = kNoCursor;  // window thread
  int warpX = -1;
  int warpY = -1;
  bool repaint = true;  // window thread: the host lost the contents
  bool acceptsDrops = false;  // window thread

  // Shared with Present and the hit-test callback, under lock.
  std::mutex lock;
  // A copy of the last picture with packed rows (stride equals stagingWidth). It is reallocated
  // and zero-filled whenever the picture size changes.
  std::vector<uint32_t> staging;
  int stagingWidth = 0;
  int stagingHeight = 0;
  // Rectangles of staging not yet uploaded to the texture. allDirty overrides them with the whole
  // picture; it starts true so that the first picture is uploaded whole.
  std::vector<PixelRect> dirty;
  bool allDirty = true;
  bool hasPicture = false;
  PixelRect destination;
  uint32_t margin = 0;
  // Present increments this counter, and Render copies the value it drew into shown. A waiter that
  // read presented as n is released once shown >= n, and UINT64_MAX releases every waiter.
  uint64_t presented = 0;  // serial of the last Present
  std::vector<HitRegion> regions;
  uint32_t hitFlags = 0;

  uint64_t shown = 0;  // serial on screen, under shownMutex_

  // After the display server went away nothing may talk to it: the handles are dropped.
  void Abandon() {
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
  }

  // Destroyed in dependency order: the texture belongs to the renderer, and the renderer to the
  // window.
  ~Window() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

namespace {

// Called by SDL for a pointer press in the window. It takes the window's lock because
// SetHitRegions and SetWindowFlags change regions and hitFlags from the window thread.
SDL_HitTestResult HitTestCallback(SDL_Window*, const SDL_Point* point, void* data) {
  auto* window = static_cast<SdlWindowSystem::Window*>(data);
  std::lock_guard lock(window->lock);
  std::optional<HitKind> kind =
      HitTestRegions(window->regions, window->hitFlags, point->x, point->y);
  if (!kind) return SDL_HITTEST_NORMAL;
  // Indexed by the HitKind value: 0 is the draggable area, then the eight resize edges clockwise
  // from top-left.
  static constexpr SDL_HitTestResult kResults[] = {
      SDL_HITTEST_DRAGGABLE,          SDL_HITTEST_RESIZE_TOPLEFT,  SDL_HITTEST_RESIZE_TOP,
      SDL_HITTEST_RESIZE_TOPRIGHT,    SDL_HITTEST_RESIZE_RIGHT,    SDL_HITTEST_RESIZE_BOTTOMRIGHT,
      SDL_HITTEST_RESIZE_BOTTOM,      SDL_HITTEST_RESIZE_BOTTOMLEFT, SDL_HITTEST_RESIZE_LEFT};
  return kResults[static_cast<int>(*kind)];
}

// Windows are always created hidden and shown only after CreateWindow has finished setting them
// up. Fake full screen is just a borderless window, which CreateWindow sizes to the desktop.
Uint32 SdlFlags(uint32_t flags) {
  Uint32 sdl = SDL_WINDOW_HIDDEN;
  if (flags & (kWindowBorderless | kWindowFakeFullScreen)) sdl |= SDL_WINDOW_BORDERLESS;
  if (flags & kWindowSizeable) sdl |= SDL_WINDOW_RESIZABLE;
  if (flags & kWindowAlwaysOnTop) sdl |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (flags & kWindowFullScreen) sdl |= SDL_WINDOW_FULLSCREEN;
  return sdl;
}

int DepthOf(Uint32 format) {
  // Formats stored in 4 bytes count as depth 32 even when fewer bits are used;
  // SDL_PIXELFORMAT_RGB888, for example, has 24 bits in 4 bytes.
  return SDL_BYTESPERPIXEL(format) == 4 ? 32 : SDL_BITSPERPIXEL(format);
}

ScreenMode ToScreenMode(const SDL_DisplayMode& mode) {
  return {mode.w, mode.h, DepthOf(mode.format), mode.refresh_rate};
}

// Fills the renderer black and shows it, so a new window never shows old screen contents.
void ClearRenderer(SDL_Renderer* renderer, uint32_t colour) {
  // colour is 0x00RRGGBB: 0x336699 gives red 0x33, green 0x66 and blue 0x99, because each cast
  // keeps the low byte. Nothing is shown until the caller calls SDL_RenderPresent.
  SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                         static_cast<Uint8>(colour), 255);
  SDL_RenderClear(renderer);
}

}  // namespace

// Returns null with a reason when no usable display server is found, so that the caller can fall
// back to headless mode. Hints are set before the video subsystem starts, because SDL reads them
// at that point.
std::unique_ptr<SdlWindowSystem> SdlWindowSystem::Open(std::string* reason) {
  // Without any display server named there is nothing to try (and the attempt would only
  // print the connection libraries' complaints).
  const auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
  };
  if (!named("DISPLAY") && !named("WAYLAND_DISPLAY") && !named("SDL_VIDEODRIVER")) {
    if (reason) *reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  // Only the servers that are named, Wayland first where it runs.
  if (!named("SDL_VIDEODRIVER")) {
    // With both variables set, SDL gets "wayland,x11" and tries Wayland first, then X11. A user's
    // own SDL_VIDEODRIVER is left alone.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, named("WAYLAND_DISPLAY")
                                          ? (named("DISPLAY") ? "wayland,x11" : "wayland")
                                          : "x11");
  }
  // The player handles interrupts itself, and closing the last window is a close request of
  // that window, not a quit of the process.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Scaled pictures keep hard pixel edges.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A full-screen window is not minimised when it loses focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // A click that activates a window is also delivered to it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The software renderer draws straight into the window (an accelerated one behind it
  // would make the window again and lose its shape).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (reason) *reason = SDL_GetError();
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // These drivers start without a display, so they count as failure and the caller runs headless
  // instead.
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
    if (reason) *reason = std::string("video driver ") + driver + " has no screen";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Dropping onto a window is switched on per window (SetDropTarget); text drops never.
  SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
  SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
  // A private event type that Wake pushes to end SDL_WaitEventTimeout early. (Uint32)-1 is SDL's
  // answer when no event types are left.
  const Uint32 wakeType = SDL_RegisterEvents(1);
  if (wakeType == static_cast<Uint32>(-1)) {
    if (reason) *reason = "no SDL event type left";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::unique_ptr<SdlWindowSystem>(new SdlWindowSystem(wakeType));
}

SdlWindowSystem::SdlWindowSystem(uint32_t wakeEventType)
    : wakeEventType_(wakeEventType), clipboardWatch_(std::make_unique<X11ClipboardWatch>()) {
  // Queued calls wake the window thread out of its wait, so they run without waiting for the
  // timeout.
  calls_.SetWake([this] { Wake(); });
}

// With the display lost, the windows are abandoned and no further SDL call is made. Otherwise, the
// default cursor is set before the custom cursors are freed, so SDL never keeps a freed one
// current.
SdlWindowSystem::~SdlWindowSystem() {
  // Nobody calls in any more: the windows go directly.
  const bool lost = displayLost_.load();
  {
    std::lock_guard lock(windowsMutex_);
    if (lost) {
      for (auto& entry : windows_) entry.second->Abandon();
    }
    windows_.clear();
  }
  if (lost) return;
  clipboardWatch_->Stop();
  SDL_SetCursor(SDL_GetDefaultCursor());
  for (auto& [handle, cursor] : cursors_) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor.sdl));
  cursors_.clear();
  SDL_ShowCursor(SDL_ENABLE);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

template <class R, class F>
R SdlWindowSystem::Host(R failure, F&& operation) {
  // The lost flag is checked when the operation runs on the window thread, so a request queued
  // before the loss also gets failure.
  return calls_.Call([&]() -> R { return displayLost_.load() ? failure : R(operation()); });
}

void SdlWindowSystem::ReportLost() {
  // Runs only once per system: waiters for frames are released, the notice is written, and one
  // kDisplayLost event is delivered.
  if (lostReported_) return;
  lostReported_ = true;
  {
    // Nobody waits for pictures that will never be shown.
    std::lock_guard lock(shownMutex_);
    for (auto& entry : windows_) entry.second->shown = UINT64_MAX;
  }
  shownChanged_.notify_all();
  DebugWrite("The display server went away: the run ends.\n");
  WindowEvent event;
  event.kind = WindowEventKind::kDisplayLost;
  event.timeUs = PlatformClock().PeekUs();
  Deliver(event);
}

// Wakes both kinds of wait. lostWoken_ serves the condition-variable wait used after a loss.
// wakePending_ lets only one wake event be queued until HandleSdlEvent consumes it, and it is
// cleared again if the push fails, so the next Wake retries.
void SdlWindowSystem::Wake() {
  {
    std::lock_guard lock(lostMutex_);
    lostWoken_ = true;
  }
  lostWake_.notify_all();
  if (wakePending_.exchange(true)) return;
  SDL_Event event{};
  event.type = wakeEventType_;
  if (SDL_PushEvent(&event) != 1) wakePending_.store(false);
}

// One pass of the window thread: wait, then run queued calls, SDL events, injected events and
// rendering. A negative timeout counts as 0. It waits only when nothing is queued, injected or
// waiting to render, because waiting would delay that work by up to timeoutMs.
void SdlWindowSystem::WaitAndPump(int timeoutMs) {
  calls_.BecomeWindowThread();
  if (displayLost_.load()) {
    // Without a display server only the requests (which now fail) and injected events remain.
    ReportLost();
    {
      std::unique_lock lock(lostMutex_);
      lostWake_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                         [this] { return lostWoken_; });
      lostWoken_ = false;
    }
    calls_.RunPending();
    DeliverInjected();
    return;
  }
  SDL_Event event;
  const bool busy = calls_.HasPending() || HasInjected() || renderPending_.load();
  if (!busy && SDL_WaitEventTimeout(&event, std::max(timeoutMs, 0)) == 1) HandleSdlEvent(&event);
  calls_.RunPending();
  while (!displayLost_.load() && SDL_PollEvent(&event) == 1) HandleSdlEvent(&event);
  DeliverInjected();
  RenderPending();
  if (displayLost_.load()) ReportLost();
}

// No lock is taken: windows_ changes only inside operations run on the window thread, while other
// threads read it under windowsMutex_.
SdlWindowSystem::Window* SdlWindowSystem::Find(WindowHandle window) {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : found->second.get();
}

// Each event goes to the window whose SDL ID it carries. Events for no known window are dropped,
// except drops, which still have to reset the drop state.
void SdlWindowSystem::HandleSdlEvent(const void* sdlEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  if (e.type == wakeEventType_) {
    wakePending_.store(false);
    return;
  }
  // Closing the last window quits nothing here (a hint says so): a quit is the video
  // driver telling that its display server went away.
  if (e.type == SDL_QUIT) {
    displayLost_.store(true);
    return;
  }
  // The window the event belongs to.
  Uint32 windowId = 0;
  switch (e.type) {
    case SDL_WINDOWEVENT: windowId = e.window.windowID; break;
    case SDL_MOUSEMOTION: windowId = e.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: windowId = e.button.windowID; break;
    case SDL_MOUSEWHEEL: windowId = e.wheel.windowID; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: windowId = e.key.windowID; break;
    case SDL_TEXTINPUT: windowId = e.text.windowID; break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE: windowId = e.drop.windowID; break;
    case SDL_CLIPBOARDUPDATE:
      // With the X watch running its notices say the same (and more): one is enough.
      if (clipboardWanted_ && !clipboardWatch_->active()) DeliverClipboardChange();
      return;
    case SDL_SYSWMEVENT:
      if (clipboardWatch_->IsNotice(e)) DeliverClipboardChange();
      return;
    default: break;
  }
  Window* window = nullptr;
  // A linear scan over all windows. Each event's SDL window ID is compared with every window's ID.
  for (auto& entry : windows_) {
    if (SDL_GetWindowID(entry.second->window) == windowId) window = entry.second.get();
  }
  if (e.type == SDL_DROPBEGIN || e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT ||
      e.type == SDL_DROPCOMPLETE) {
    HandleDrop(&e, window);
    return;
  }
  if (!window) return;

  WindowEvent out;
  out.window = window->handle;
  out.timeUs = PlatformClock().PeekUs();
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.kind = WindowEventKind::kCloseRequest; break;
        case SDL_WINDOWEVENT_MOVED:
          // A move is often the first moment the window manager's frame can be measured.
          MeasureFrame(*window);
          out.kind = WindowEventKind::kMoved;
          out.x = e.window.data1;
          out.y = e.window.data2;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          out.kind = WindowEventKind::kResized;
          out.width = e.window.data1;
          out.height = e.window.data2;
          // The host may have discarded or scaled the contents, so the window is redrawn on the
          // next pass.
          window->repaint = true;
          renderPending_.store(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = WindowEventKind::kActivated; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = WindowEventKind::kDeactivated; break;
        case SDL_WINDOWEVENT_MINIMIZED:
          // Repeated minimise notices are reported once. Restore and show always repaint, but they
          // report kRestored only after a reported minimise.
          if (window->minimised) return;
          window->minimised = true;
          out.kind = WindowEventKind::kMinimised;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          window->repaint = true;
          renderPending_.store(true);
          if (!window->minimised) return;
          window->minimised = false;
          out.kind = WindowEventKind::kRestored;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          MeasureFrame(*window);
          window->repaint = true;
          renderPending_.store(true);
          out.kind = WindowEventKind::kExposed;
          break;
        case SDL_WINDOWEVENT_ENTER:
          // SDL's cursor and its visibility are global, so each window's own settings are applied
          // on entry and reset to the default visible arrow on leave.
          ShowWindowCursor(*window);
          SDL_ShowCursor(window->pointerVisible ? SDL_ENABLE : SDL_DISABLE);
          out.kind = WindowEventKind::kPointerEnter;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          SDL_SetCursor(SDL_GetDefaultCursor());
          SDL_ShowCursor(SDL_ENABLE);
          out.kind = WindowEventKind::kPointerLeave;
          break;
        default: return;
      }
      break;
    case SDL_MOUSEMOTION:
      out.kind = WindowEventKind::kPointerMove;
      out.x = e.motion.x;
      out.y = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.kind = WindowEventKind::kButton;
      out.x = e.button.x;
      out.y = e.button.y;
      out.pressed = e.type == SDL_MOUSEBUTTONDOWN;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: out.button = PointerButton::kLeft; break;
        case SDL_BUTTON_RIGHT: out.button = PointerButton::kRight; break;
        case SDL_BUTTON_MIDDLE: out.button = PointerButton::kMiddle; break;
        // Buttons other than left, right and middle are not reported.
        default: return;
      }
      break;
    case SDL_MOUSEWHEEL: {
      int turn = e.wheel.y;
      // Flipped wheels are negated, so a positive turn always means the same physical direction.
      // Horizontal-only scrolling (y == 0) is dropped.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turn = -turn;
      if (turn == 0) return;
      out.kind = WindowEventKind::kWheel;
      out.wheel = turn;
      SDL_GetMouseState(&out.x, &out.y);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.kind = WindowEventKind::kKey;
      out.pressed = e.type == SDL_KEYDOWN;
      out.repeat = e.key.repeat != 0;
      out.key = PlayerKeyFromSdl(e.key.keysym.sym);
      out.modifiers = PlayerModifiersFromSdl(e.key.keysym.mod);
      // Alt+Enter is the full-screen toggle, not a key for the script.
      if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
          (e.key.keysym.mod & KMOD_ALT)) {
        // Releases and repeats of Alt+Enter are swallowed, so one press toggles once. The event is
        // rebuilt so that no key fields travel with the mode switch.
        if (!out.pressed || out.repeat) return;
        const int64_t time = out.timeUs;
        out = WindowEvent{};
        out.kind = WindowEventKind::kModeSwitch;
        out.window = window->handle;
        out.timeUs = time;
      }
      break;
    case SDL_TEXTINPUT:
      out.kind = WindowEventKind::kText;
      out.text = e.text.text;
      break;
    default: return;
  }
  Deliver(out);
}

// Files dropped between SDL_DROPBEGIN and SDL_DROPCOMPLETE are joined with NUL separators: "a" and
// "b" become "a\0b". A DROPFILE without a BEGIN is delivered at once. Names that are empty or
// contain a NUL are skipped, since NUL is the separator. SDL's string is freed with SDL_free.
void SdlWindowSystem::HandleDrop(const void* sdlEvent, Window* window) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  std::string name;
  if (e.drop.file) {
    name = e.drop.file;
    SDL_free(e.drop.file);
  }
  const bool deliverNow = e.type == SDL_DROPCOMPLETE || (e.type == SDL_DROPFILE && !dropping_);
  if (e.type == SDL_DROPBEGIN) {
    dropping_ = true;
    droppedNames_.clear();
  } else if (e.type == SDL_DROPFILE && !name.empty() && name.find('\0') == std::string::npos) {
    if (!droppedNames_.empty()) droppedNames_.push_back('\0');
    droppedNames_ += name;
  }
  if (!deliverNow) return;
  dropping_ = false;
  std::string names = std::move(droppedNames_);
  droppedNames_.clear();
  // The collected names are discarded before this check, so a drop onto a window that does not
  // accept drops leaves nothing behind.
  if (!window || !window->acceptsDrops || names.empty()) return;
  WindowEvent out;
  out.kind = WindowEventKind::kDropFile;
  out.window = window->handle;
  out.text = std::move(names);
  // The drag source holds the pointer during a drag, so SDL's own pointer position of the
  // window is stale: the drop point comes from the desktop position.
  int globalX = 0;
  int globalY = 0;
  int windowX = 0;
  int windowY = 0;
  SDL_GetGlobalMouseState(&globalX, &globalY);
  SDL_GetWindowPosition(window->window, &windowX, &windowY);
  // For example, a pointer at desktop (500, 300) over a window at (100, 50) gives client point
  // (400, 250).
  out.x = globalX - windowX;
  out.y = globalY - windowY;
  out.timeUs = PlatformClock().PeekUs();
  Deliver(out);
}

void SdlWindowSystem::DeliverClipboardChange() {
  WindowEvent out;
  out.kind = WindowEventKind::kClipboardChange;
  out.timeUs = PlatformClock().PeekUs();
  Deliver(out);
}

// Window-thread only. SDL switches file drops for all windows at once, so any accepting window
// enables them globally; SetX11DropTarget then sets each window as it wants.
void SdlWindowSystem::ApplyDropTargets() {
  bool any = false;
  for (auto& entry : windows_) any |= entry.second->acceptsDrops;
  // SDL marks every window alike when this changes; then each is set as it wants.
  SDL_EventState(SDL_DROPFILE, any ? SDL_ENABLE : SDL_DISABLE);
  for (auto& entry : windows_) SetX11DropTarget(entry.second->window, entry.second->acceptsDrops);
}

bool SdlWindowSystem::SetDropTarget(WindowHandle handle, bool accept) {
  return Host<bool>(false, [&] {
    Window* window = Find(handle);
    if (!window) return false;
    window->acceptsDrops = accept;
    ApplyDropTargets();
    return true;
  });
}

// Stops the watch when it is no longer wanted. Otherwise it starts the watch once there is a
// window to reach the X connection through; CreateWindow calls this again for that reason.
void SdlWindowSystem::ApplyClipboardWatch() {
  if (!clipboardWanted_) {
    clipboardWatch_->Stop();
    return;
  }
  // The X connection is reached through a window; until one exists SDL's own notice (of
  // losing the clipboard) is all there is.
  if (clipboardWatch_->active() || windows_.empty()) return;
  clipboardWatch_->Start(windows_.begin()->second->window);
}

void SdlWindowSystem::WatchClipboard(bool watch) {
  Host<bool>(false, [&] {
    clipboardWanted_ = watch;
    ApplyClipboardWatch();
    return true;
  });
}

WindowHandle SdlWindowSystem::CreateWindow(const WindowSpec& spec) {
  // Validation happens before queuing, so an invalid size costs no trip to the window thread.
  if (!ValidWindowSize(spec.width, spec.height)) return kNoWindow;
  return Host<WindowHandle>(kNoWindow, [this, &spec]() -> WindowHandle {
    auto window = std::make_unique<Window>();
    window->flags = spec.flags;
    PixelRect client;
    // Full-screen windows cover the whole desktop bounds (the switched mode if there is one).
    // Others are placed in the work area with room for the measured frame.
    if (spec.flags & (kWindowFullScreen | kWindowFakeFullScreen)) {
      client = DesktopBounds();
    } else {
      client = PlaceClient(spec, DesktopWorkArea(), FrameFor(spec.flags));
    }
    const Uint32 sdlFlags = SdlFlags(spec.flags);
    if ((spec.flags & kWindowShaped) && SupportsWindowShapes()) {
      // Made for OpenGL at once: a renderer that had to make it again would drop the shape.
      for (Uint32 extra : {Uint32{SDL_WINDOW_OPENGL}, Uint32{0}}) {
        if (window->window) break;
        window->window = SDL_CreateShapedWindow(spec.title.c_str(), 0, 0, client.width,
                                                client.height, sdlFlags | extra);
      }
    }
    if (!window->window) {
      window->window = SDL_CreateWindow(spec.title.c_str(), client.x, client.y, client.width,
                                        client.height, sdlFlags);
    }
    // On this early return and the one below, the unique_ptr destroys whatever was already made.
    if (!window->window) return kNoWindow;
    // At once, while the window is still hidden: a server lost from here on ends the run
    // cleanly instead of through Xlib's exit.
    WatchX11Connection(window->window, &displayLost_);
    window->renderer = SDL_CreateRenderer(window->window, -1, SDL_RENDERER_ACCELERATED);
    if (!window->renderer) {
      window->renderer = SDL_CreateRenderer(window->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!window->renderer) return kNoWindow;
    // SDL parks a shaped window off screen until it has a shape; it shows as a rectangle
    // where it belongs until then.
    if (spec.flags & kWindowShaped) SDL_SetWindowPosition(window->window, client.x, client.y);
    // A full-screen window opened after SetScreenMode gets the display mode closest to the
    // switched one.
    if ((spec.flags & kWindowFullScreen) && switched_) {
      SDL_DisplayMode mode{};
      SDL_DisplayMode wanted{SDL_PIXELFORMAT_UNKNOWN, switched_->width, switched_->height,
                             switched_->refreshRate, nullptr};
      if (SDL_GetClosestDisplayMode(0, &wanted, &mode)) SDL_SetWindowDisplayMode(window->window, &mode);
    }
    window->hitFlags = spec.flags;
    // The callback keeps a raw pointer to the record; the record stays at that address because the
    // unique_ptr is moved into windows_, not the record itself.
    SDL_SetWindowHitTest(window->window, HitTestCallback, window.get());
    ClearRenderer(window->renderer, 0);
    SDL_RenderPresent(window->renderer);

    const WindowHandle handle = nextHandle_++;
    window->handle = handle;
    Window* created = window.get();
    {
      // Inserted under the mutex, because Present and WaitPresented look windows up from other
      // threads.
      std::lock_guard lock(windowsMutex_);
      windows_.emplace(handle, std::move(window));
    }
    // A new window takes no drops until asked (SDL marks it as the others are).
    SetX11DropTarget(created->window, false);
    ApplyClipboardWatch();
    if ((spec.flags & kWindowHidden) == 0) {
      // The no-activation hint applies only to this show and is reset to "0" at once, so later
      // windows activate normally.
      if (spec.flags & kWindowNoActivate) SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
      SDL_ShowWindow(created->window);
      SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
      if ((spec.flags & kWindowNoActivate) == 0) SDL_RaiseWindow(created->window);
    }
    MeasureFrame(*created);
    created->repaint = true;
    renderPending_.store(true);
    return handle;
  });
}

bool SdlWindowSystem::CloseWindow(WindowHandle handle) {
  // Uses calls_ directly rather than Host, so a lost display still removes the record (abandoned)
  // and returns true. Removal under windowsMutex_ comes first, so other threads stop finding the
  // window; the SDL objects go when closing leaves scope.
  return calls_.Call([this, handle] {
    std::unique_ptr<Window> closing;
    {
      std::lock_guard lock(windowsMutex_);
      auto found = windows_.find(handle);
      if (found == windows_.end()) return false;
      closing = std::move(found->second);
      windows_.erase(found);
    }
    if (displayLost_.load()) {
      closing->Abandon();
      return true;
    }
    // A hidden pointer is global in SDL, so it is shown again if it was over the closing window.
    if (SDL_GetMouseFocus() == closing->window) SDL_ShowCursor(SDL_ENABLE);
    {
      // Anyone waiting for this window's pictures stops waiting.
      std::lock_guard lock(shownMutex_);
      closing->shown = UINT64_MAX;
    }
    shownChanged_.notify_all();
    return true;
  });
}

// One window operation on the window thread: false for an unknown handle.
template <class F>
bool SdlWindowSystem::WithWindow(WindowHandle handle, F&& operation) {
  // Call returns the operation's result, which keeps the captured references alive. An unknown
  // handle and a lost display both give false, and the operation is skipped.
  return calls_.Call([&]() -> bool {
    Window* window = Find(handle);
    if (displayLost_.load()) return false;
    if (!window) return false;
    operation(*window);
    return true;
  });
}

bool SdlWindowSystem::MoveWindow(WindowHandle window, int x, int y) {
  return WithWindow(window, [&](Window& w) { SDL_SetWindowPosition(w.window, x, y); });
}

bool SdlWindowSystem::ResizeWindow(WindowHandle window, int width, int height) {
  if (!ValidWindowSize(width, height)) return false;
  return WithWindow(window, [&](Window& w) { SDL_SetWindowSize(w.window, width, height); });
}

bool SdlWindowSystem::ShowWindow(WindowHandle window) {
  return WithWindow(window, [&](Window& w) { SDL_ShowWindow(w.window); });
}

bool SdlWindowSystem::HideWindow(WindowHandle window) {
  return WithWindow(window, [&](Window& w) { SDL_HideWindow(w.window); });
}

bool SdlWindowSystem::MinimiseWindow(WindowHandle window) {
  return WithWindow(window, [&](Window& w) { SDL_MinimizeWindow(w.window); });
}

bool SdlWindowSystem::RestoreWindow(WindowHandle window) {
  return WithWindow(window, [&](Window& w) { SDL_RestoreWindow(w.window); });
}

bool SdlWindowSystem::RaiseWindow(WindowHandle window) {
  return WithWindow(window, [&](Window& w) {
    // A minimised window is restored before it is shown and raised.
    if (SDL_GetWindowFlags(w.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w.window);
    SDL_ShowWindow(w.window);
    SDL_RaiseWindow(w.window);
  });
}

bool SdlWindowSystem::SetWindowTitle(WindowHandle window, const std::string& title) {
  return WithWindow(window, [&](Window& w) { SDL_SetWindowTitle(w.window, title.c_str()); });
}

// Only the live flags may differ from the current ones. For example, borderless|fullscreen changed
// to sizeable|fullscreen is accepted, but adding kWindowFullScreen is refused. kWindowFixed is
// only stored. hitFlags is updated under the window's lock because the hit-test callback reads it.
bool SdlWindowSystem::SetWindowFlags(WindowHandle window, uint32_t flags) {
  constexpr uint32_t kLive = kWindowBorderless | kWindowSizeable | kWindowFixed | kWindowAlwaysOnTop;
  return Host(false, [&]() -> bool {
    Window* w = Find(window);
    if (!w || ((flags ^ w->flags) & ~kLive) != 0) return false;
    SDL_SetWindowBordered(w->window, (flags & kWindowBorderless) ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(w->window, (flags & kWindowSizeable) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(w->window, (flags & kWindowAlwaysOnTop) ? SDL_TRUE : SDL_FALSE);
    w->flags = flags;
    std::lock_guard lock(w->lock);
    w->hitFlags = flags;
    return true;
  });
}

bool SdlWindowSystem::GetWindowInfo(WindowHandle window, WindowInfo& info) {
  return WithWindow(window, [&](Window& w) {
    SDL_GetWindowPosition(w.window, &info.client.x, &info.client.y);
    SDL_GetWindowSize(w.window, &info.client.width, &info.client.height);
    const Uint32 flags = SDL_GetWindowFlags(w.window);
    // A window counts as visible only when it is shown and not hidden.
    info.visible = (flags & SDL_WINDOW_SHOWN) != 0 && (flags & SDL_WINDOW_HIDDEN) == 0;
    info.minimised = (flags & SDL_WINDOW_MINIMIZED) != 0;
    info.focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
  });
}

// Borderless and full-screen windows have no frame. Others use the first frame measured from any
// framed window, and that measurement is kept for the life of the system.
FrameExtents SdlWindowSystem::FrameFor(uint32_t flags) {
  if (flags & (kWindowBorderless | kWindowFullScreen | kWindowFakeFullScreen)) return {};
  // Measured from a framed window once the window manager has framed one; before that none
  // (a desktop without window manager has no frames either).
  return Host(FrameExtents{}, [this] {
    for (auto& entry : windows_) {
      if (measuredFrame_) break;
      MeasureFrame(*entry.second);
    }
    return measuredFrame_.value_or(FrameExtents{});
  });
}

void SdlWindowSystem::MeasureFrame(Window& window) {
  if (measuredFrame_ ||
      (window.flags & (kWindowBorderless | kWindowFullScreen | kWindowFakeFullScreen)) != 0) {
    return;
  }
  int top = 0, left = 0, bottom = 0, right = 0;
  // All-zero borders mean the window manager has not framed the window yet, so nothing is stored
  // and a later event tries again.
  if (SDL_GetWindowBordersSize(window.window, &top, &left, &bottom, &right) == 0 &&
      (top | left | bottom | right) != 0) {
    measuredFrame_ = FrameExtents{left, top, right, bottom};
  }
}

// Callable from any thread. It never touches SDL: it only copies pixels into staging and asks the
// window thread to render. An empty dirty list means the whole picture, and each rectangle is
// clipped to the picture. For a 100-wide picture, {10, 5, 4, 2} copies 4 pixels into staging at
// indices 510 and 610. picture.stride counts pixels, not bytes.
bool SdlWindowSystem::Present(WindowHandle handle, const PresentRequest& request) {
  const PresentPicture& picture = request.picture;
  if (!ValidPicture(picture) || displayLost_.load()) return false;
  {
    std::lock_guard windowsLock(windowsMutex_);
    auto found = windows_.find(handle);
    if (found == windows_.end()) return false;
    Window& window = *found->second;
    std::lock_guard lock(window.lock);
    const PixelRect whole{0, 0, picture.width, picture.height};
    if (window.stagingWidth != picture.width || window.stagingHeight != picture.height) {
      window.stagingWidth = picture.width;
      window.stagingHeight = picture.height;
      window.staging.assign(static_cast<size_t>(picture.width) * picture.height, 0);
      window.allDirty = true;
    }
    const std::span<const PixelRect> dirty =
        request.dirty.empty() ? std::span<const PixelRect>(&whole, 1) : request.dirty;
    for (const PixelRect& rect : dirty) {
      const PixelRect cut = Intersect(rect, whole);
      if (cut.Empty()) continue;
      for (int y = cut.y; y < cut.y + cut.height; ++y) {
        std::memcpy(&window.staging[static_cast<size_t>(y) * picture.width + cut.x],
                    picture.pixels + static_cast<size_t>(y) * picture.stride + cut.x,
                    static_cast<size_t>(cut.width) * sizeof(uint32_t));
      }
      if (!window.allDirty) {
        // Beyond kMaxDirtyRects rectangles, the next render uploads the whole picture instead.
        if (window.dirty.size() < kMaxDirtyRects) window.dirty.push_back(cut);
        else window.allDirty = true;
      }
    }
    // An empty destination draws the picture unscaled at the window's top-left.
    window.destination = request.destination.Empty() ? whole : request.destination;
    window.margin = request.marginColour;
    window.hasPicture = true;
    ++window.presented;
  }
  renderPending_.store(true);
  // The wake comes after both locks are released, so the window thread can take them at once.
  Wake();
  return true;
}

bool SdlWindowSystem::WaitPresented(WindowHandle handle) {
  if (displayLost_.load()) return false;
  // The window thread is the one that renders, so it renders here directly instead of waiting on
  // itself.
  if (calls_.OnWindowThread()) {
    RenderPending();
    std::lock_guard lock(windowsMutex_);
    return windows_.count(handle) != 0;
  }
  Window* window = nullptr;
  uint64_t target = 0;
  {
    std::lock_guard windowsLock(windowsMutex_);
    auto found = windows_.find(handle);
    if (found == windows_.end()) return false;
    window = found->second.get();
    std::lock_guard lock(window->lock);
    // The wait is for the frame presented up to now; later presents do not lengthen it.
    target = window->presented;
  }
  Wake();
  // The window record stays alive while shown is below target: CloseWindow sets it to the
  // maximum under shownMutex_ before the record goes.
  std::unique_lock lock(shownMutex_);
  shownChanged_.wait(lock, [window, target] { return window->shown >= target; });
  return true;
}

void SdlWindowSystem::RenderPending() {
  // Clearing the flag before rendering means that a Present arriving during this pass sets it
  // again, which earns another pass.
  if (!renderPending_.exchange(false) || displayLost_.load()) return;
  for (auto& entry : windows_) Render(*entry.second);
}

void SdlWindowSystem::Render(Window& window) {
  uint64_t serial = 0;
  PixelRect destination;
  uint32_t margin = 0;
  {
    std::lock_guard lock(window.lock);
    serial = window.presented;
    {
      std::lock_guard shownLock(shownMutex_);
      // Nothing new was presented and the host kept the contents, so there is nothing to draw.
      if (serial == window.shown && !window.repaint) return;
    }
    if (window.hasPicture) {
      if (!window.texture || window.textureWidth != window.stagingWidth ||
          window.textureHeight != window.stagingHeight) {
        if (window.texture) SDL_DestroyTexture(window.texture);
        // SDL_PIXELFORMAT_RGB888 is 32-bit XRGB, so the top byte of each staging word is ignored.
        window.texture = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_STREAMING, window.stagingWidth,
                                           window.stagingHeight);
        // Without a texture (the renderer's size limit, memory) the window shows its margin
        // colour, and the next present tries again.
        window.textureWidth = window.texture ? window.stagingWidth : 0;
        window.textureHeight = window.texture ? window.stagingHeight : 0;
        window.allDirty = true;
      }
      const PixelRect whole{0, 0, window.stagingWidth, window.stagingHeight};
      if (window.allDirty) window.dirty.assign(1, whole);
      for (const PixelRect& rect : window.texture ? window.dirty : std::vector<PixelRect>{}) {
        const SDL_Rect area{rect.x, rect.y, rect.width, rect.height};
        SDL_UpdateTexture(window.texture, &area,
                          &window.staging[static_cast<size_t>(rect.y) * window.stagingWidth + rect.x],
                          window.stagingWidth * static_cast<int>(sizeof(uint32_t)));
      }
      window.dirty.clear();
      // Without a texture, allDirty stays set so that the next texture receives the whole picture.
      window.allDirty = window.texture == nullptr;
    }
    destination = window.destination;
    margin = window.margin;
  }
  // destination and margin were copied under the lock, so drawing happens without blocking
  // Present.
  window.repaint = false;
  ClearRenderer(window.renderer, margin);
  if (window.texture) {
    const SDL_Rect target{destination.x, destination.y, destination.width, destination.height};
    SDL_RenderCopy(window.renderer, window.texture, nullptr, &target);
  }
  SDL_RenderPresent(window.renderer);
  MarkShown(window, serial);
}

void SdlWindowSystem::MarkShown(Window& window, uint64_t serial) {
  {
    std::lock_guard lock(shownMutex_);
    // Taking the maximum means shown never goes back, and it keeps the UINT64_MAX set for closed
    // or lost windows.
    window.shown = std::max(window.shown, serial);
  }
  shownChanged_.notify_all();
}

void SdlWindowSystem::ShowWindowCursor(const Window& window) {
  // kNoCursor, or a handle that has been freed, shows the default arrow.
  auto found = cursors_.find(window.cursor);
  SDL_SetCursor(found != cursors_.end() ? static_cast<SDL_Cursor*>(found->second.sdl)
                                        : SDL_GetDefaultCursor());
}

CursorHandle SdlWindowSystem::CreateCursor(const CursorImage& image) {
  // Checked before queuing: a 32 x 32 picture needs exactly 1024 pixels.
  if (image.width < 1 || image.height < 1 || image.width > kMaxCursorSide ||
      image.height > kMaxCursorSide ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height)
    return kNoCursor;
  return Host(kNoCursor, [&]() -> CursorHandle {
    // SDL copies the pixels into the cursor, so the surface may borrow them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(image.pixels.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return kNoCursor;
    // SDL gets a hot spot clamped into the picture, while the record keeps the requested one: hotX
    // 40 on a 32-wide picture gives SDL 31 and records 40.
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, std::clamp(image.hotX, 0, image.width - 1),
                                               std::clamp(image.hotY, 0, image.height - 1));
    SDL_FreeSurface(surface);
    if (!cursor) return kNoCursor;
    const CursorHandle handle = nextCursor_++;
    CursorRecord record;
    record.cursor = handle;
    record.width = image.width;
    record.height = image.height;
    record.hotX = image.hotX;
    record.hotY = image.hotY;
    record.standard = false;
    cursors_[handle] = Cursor{cursor, record};
    return handle;
  });
}

CursorHandle SdlWindowSystem::CreateStandardCursor(StandardCursor shape) {
  return Host(kNoCursor, [&]() -> CursorHandle {
    SDL_Cursor* cursor = SDL_CreateSystemCursor(
        shape == StandardCursor::kBusy ? SDL_SYSTEM_CURSOR_WAIT : SDL_SYSTEM_CURSOR_ARROW);
    if (!cursor) return kNoCursor;
    const CursorHandle handle = nextCursor_++;
    CursorRecord record;
    record.cursor = handle;
    record.shape = shape;
    cursors_[handle] = Cursor{cursor, record};
    return handle;
  });
}

// Windows using the cursor fall back to kNoCursor. If it is SDL's current cursor, the default is
// set first, so SDL never holds a freed cursor.
void SdlWindowSystem::FreeCursor(CursorHandle cursor) {
  Host(false, [&] {
    auto found = cursors_.find(cursor);
    if (found == cursors_.end()) return false;
    SDL_Cursor* sdl = static_cast<SDL_Cursor*>(found->second.sdl);
    for (auto& [handle, window] : windows_) {
      if (window->cursor == cursor) window->cursor = kNoCursor;
    }
    if (SDL_GetCursor() == sdl) SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(sdl);
    cursors_.erase(found);
    return true;
  });
}

bool SdlWindowSystem::SetWindowCursor(WindowHandle window, CursorHandle cursor) {
  // The existence check and the window change are two separate trips to the window thread.
  // kNoCursor is always accepted.
  if (cursor != kNoCursor &&
      !Host(false, [&] { return cursors_.count(cursor) > 0; }))
    return false;
  return WithWindow(window, [&](Window& w) {
    w.cursor = cursor;
    // Applied at once only while the pointer is over the window; otherwise it is applied when the
    // pointer enters.
    if (SDL_GetMouseFocus() == w.window) ShowWindowCursor(w);
  });
}

bool SdlWindowSystem::WarpPointer(WindowHandle window, int x, int y) {
  return WithWindow(window, [&](Window& w) {
    SDL_WarpMouseInWindow(w.window, x, y);
    // Stored only so that GetCursorRecord can report it.
    w.warpX = x;
    w.warpY = y;
  });
}

bool SdlWindowSystem::GetCursorRecord(WindowHandle window, CursorRecord& record) {
  return WithWindow(window, [&](Window& w) {
    auto found = cursors_.find(w.cursor);
    // An unknown cursor reports a default record; the warp position is filled in either way.
    record = found != cursors_.end() ? found->second.record : CursorRecord{};
    record.warpX = w.warpX;
    record.warpY = w.warpY;
  });
}

bool SdlWindowSystem::SetPointerVisible(WindowHandle window, bool visible) {
  return WithWindow(window, [&](Window& w) {
    w.pointerVisible = visible;
    // As with cursors, this takes effect now only under the pointer, and otherwise on entry.
    if (SDL_GetMouseFocus() == w.window) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  });
}

bool SdlWindowSystem::SetHitRegions(WindowHandle window, std::span<const HitRegion> regions) {
  // Checked before queuing. Regions are replaced under the window's lock because the hit-test
  // callback reads them.
  if (regions.size() > kMaxHitRegions) return false;
  return WithWindow(window, [&](Window& w) {
    std::lock_guard lock(w.lock);
    w.regions.assign(regions.begin(), regions.end());
  });
}

bool SdlWindowSystem::SupportsWindowShapes() {
  return Host(false, [this] {
    // shapeSupport_: -1 not yet probed, 0 no, 1 yes. The probe runs once.
    if (shapeSupport_ < 0) {
      // Probe once with a tiny hidden shaped window: the video driver answers or not.
      SDL_Window* probe = SDL_CreateShapedWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
      shapeSupport_ = probe != nullptr ? 1 : 0;
      if (probe) SDL_DestroyWindow(probe);
    }
    return shapeSupport_ == 1;
  });
}

bool SdlWindowSystem::SetWindowShape(WindowHandle window, std::span<const uint8_t> bits, int width,
                                     int height, int bytesPerRow) {
  // The mask has one bit per pixel, most significant bit first. Pixel x = 10 of row y reads byte y
  // * bytesPerRow + 1, bit 5. Window pixels beyond the mask's width or height are transparent, and
  // an empty mask makes the whole window opaque.
  if (!bits.empty() && !ValidMask(bits, width, height, bytesPerRow)) return false;
  return Host(false, [&]() -> bool {
    Window* w = Find(window);
    if (!w || !SDL_IsShapedWindow(w->window)) return false;
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(w->window, &windowWidth, &windowHeight);
    SDL_Surface* shape =
        SDL_CreateRGBSurfaceWithFormat(0, windowWidth, windowHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shape) return false;
    // Opaque where the mask is set; no mask at all: the whole window.
    for (int y = 0; y < windowHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shape->pixels) + y * shape->pitch);
      for (int x = 0; x < windowWidth; ++x) {
        bool inside = bits.empty();
        if (!inside && x < width && y < height) {
          inside = (bits[static_cast<size_t>(y) * bytesPerRow + (x >> 3)] >> (7 - (x & 7))) & 1;
        }
        row[x] = inside ? 0xff000000u : 0;
      }
    }
    SDL_WindowShapeMode mode{};
    mode.mode = ShapeModeBinarizeAlpha;
    // Pixels have alpha 255 or 0, so a cutoff of 128 splits them exactly.
    mode.parameters.binarizationCutoff = 128;
    int x = 0, y = 0;
    SDL_GetWindowPosition(w->window, &x, &y);
    const bool done = SDL_SetWindowShape(w->window, shape, &mode) == 0;
    SDL_FreeSurface(shape);
    // Setting a shape may move a shaped window; it stays where it is.
    SDL_SetWindowPosition(w->window, x, y);
    w->repaint = true;
    renderPending_.store(true);
    return done;
  });
}

PixelRect SdlWindowSystem::DesktopWorkArea() {
  return Host(PixelRect{}, [this] {
    // A switched mode gives a desktop at the origin with the mode's size. Otherwise the usable
    // bounds are tried, then the full bounds, and an empty rectangle is returned when both fail.
    if (switched_) return PixelRect{0, 0, switched_->width, switched_->height};
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 && SDL_GetDisplayBounds(0, &area) != 0) return PixelRect{};
    return PixelRect{area.x, area.y, area.w, area.h};
  });
}

PixelRect SdlWindowSystem::DesktopBounds() {
  return Host(PixelRect{}, [this] {
    if (switched_) return PixelRect{0, 0, switched_->width, switched_->height};
    SDL_Rect area{};
    if (SDL_GetDisplayBounds(0, &area) != 0) return PixelRect{};
    return PixelRect{area.x, area.y, area.w, area.h};
  });
}

ScreenMode SdlWindowSystem::DesktopMode() {
  return Host(ScreenMode{}, [] {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return ScreenMode{};
    return ToScreenMode(mode);
  });
}

std::vector<ScreenMode> SdlWindowSystem::ScreenModes() {
  return Host(std::vector<ScreenMode>{}, [] {
    std::vector<ScreenMode> modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode{};
      if (SDL_GetDisplayMode(0, i, &mode) == 0) modes.push_back(ToScreenMode(mode));
    }
    return modes;
  });
}

int SdlWindowSystem::RefreshRate() { return DesktopMode().refreshRate; }

// Picks a listed mode of exactly the requested size, preferring the desktop's refresh rate and
// otherwise the first listed. With 1280x720@60 and @75 on a 75 Hz desktop, 75 wins. Only windows
// created full screen are switched now; switched_ also shapes later windows and the desktop
// bounds.
bool SdlWindowSystem::SetScreenMode(int width, int height) {
  std::vector<ScreenMode> modes = ScreenModes();
  const int rate = DesktopMode().refreshRate;
  const ScreenMode* chosen = nullptr;
  for (const ScreenMode& mode : modes) {
    if (mode.width != width || mode.height != height) continue;
    if (!chosen || (mode.refreshRate == rate && chosen->refreshRate != rate)) chosen = &mode;
  }
  if (!chosen) return false;
  const ScreenMode mode = *chosen;
  return Host(false, [this, mode] {
    switched_ = mode;
    SDL_DisplayMode wanted{SDL_PIXELFORMAT_UNKNOWN, mode.width, mode.height, mode.refreshRate, nullptr};
    SDL_DisplayMode closest{};
    if (!SDL_GetClosestDisplayMode(0, &wanted, &closest)) return false;
    for (auto& entry : windows_) {
      if (entry.second->flags & kWindowFullScreen) SDL_SetWindowDisplayMode(entry.second->window, &closest);
    }
    return true;
  });
}

void SdlWindowSystem::RestoreScreenMode() {
  // Forgets the switched mode, so the desktop bounds and later full-screen windows use the
  // display's own mode again.
  calls_.Call([this] { switched_.reset(); });
}

int SdlWindowSystem::ShowMessageBox(const MessageBoxSpec& spec) {
  // Returns the index of the pressed button, or -1 when the box fails. Labels are copied into a
  // local, so their c_str pointers live while the box is shown, and an empty list becomes one
  // "OK".
  return Host(-1, [&]() -> int {
    std::vector<std::string> labels = spec.buttons;
    if (labels.empty()) labels.push_back("OK");
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < labels.size(); ++i) {
      Uint32 flags = 0;
      // One button is the answer to Return and Escape alike.
      if (labels.size() == 1) {
        flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      }
      buttons.push_back({flags, static_cast<int>(i), labels[i].c_str()});
    }
    static constexpr Uint32 kIcons[] = {0, SDL_MESSAGEBOX_INFORMATION, SDL_MESSAGEBOX_ERROR,
                                        SDL_MESSAGEBOX_WARNING, SDL_MESSAGEBOX_INFORMATION};
    SDL_MessageBoxData data{};
    // kIcons is indexed by the icon value, so its order follows that enum.
    data.flags = kIcons[static_cast<int>(spec.icon)] | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    Window* parent = Find(spec.parent);
    data.window = parent ? parent->window : nullptr;
    data.title = spec.title.c_str();
    data.message = spec.text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return -1;
    return pressed;
  });
}

// Only an X server lets one program read what the others show; Wayland keeps the screen to
// itself.
bool SdlWindowSystem::GrabDesktop(const PixelRect& area, std::vector<uint32_t>& pixels) {
  // Not queued through calls_: it runs on the calling thread, and only under the x11 driver.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  return GrabX11Desktop(area, pixels);
}

}  // namespace tembrovia
