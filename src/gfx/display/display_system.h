// The displays of one run and everything that touches their windows: opening and closing
// windows through the platform's window system, the screen mode with its backdrop display,
// sizes and scaling, the refresh (picture to window), SafeBlt (the one path by which drawing
// reaches a display), double buffering and snapshots.
//
// Threads: the script thread calls everything here. The window thread only reports through
// OnWindowEvent, which copies into the display's WindowReport under its window lock; the
// script thread takes the reports in with Sync. The display list is changed under listLock,
// which the window thread takes to find a display by its window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "common/error_codes.h"
#include "gfx/bgpic/bgpic.h"
#include "gfx/bitmap/clip_region.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "gfx/display/backfill_picture.h"
#include "gfx/display/display.h"
#include "platform/snapshot.h"
#include "platform/window_event.h"
#include "platform/window_system.h"

namespace tembrovia::gfx {

enum ScreenModeKind : int32_t { kModeWindowed = 1, kModeFullScreen = 2 };

// The mode the answer to the start-up mode question picks: the first button ("Full screen")
// full screen; the second, a closed box or none shown (-1) a window, as closing any requester
// means its last button.
constexpr int32_t ScreenModeForAnswer(int button) {
  return button == 0 ? kModeFullScreen : kModeWindowed;
}

// The source of a SafeBlt: pixels with at most one transparency plane.
struct BlitSource {
  const PixelBuffer* pixels = nullptr;
  const MaskPlane* mask = nullptr;
  const AlphaPlane* alpha = nullptr;
};

enum SafeBltFlag : uint32_t {
  kBltIgnoreClip = 0x1,  // draw against the destination's bounds even with a clip region
};

// Places later subsystems hook into SafeBlt and the refresh; all empty until they exist.
struct DisplayHooks {
  // Sprites: take away the sprites that touch rect before drawing, put them back after.
  std::function<void(Display&, const PixelRect&)> hideSprites;
  std::function<void(Display&, const PixelRect&)> showSprites;
  // A clip region with a shape: draw the rectangle through the combined masks instead of
  // the plain blit; returns true when it drew.
  std::function<bool(Display&, const BlitSource&, int32_t srcX, int32_t srcY, PixelBuffer&,
                     int32_t dstX, int32_t dstY, int32_t w, int32_t h, const ClipRegion&)>
      drawThroughShape;
  // Layers on: SafeBlt into the display goes through the layer engine; true when it took it.
  std::function<bool(Display&, const BlitSource&, int32_t, int32_t, int32_t, int32_t, int32_t,
                     int32_t)>
      drawIntoLayers;
  // Sprites shown on the display (double buffering refuses them).
  std::function<bool(Display&)> spritesShown;
  // The frame limiter that Flip runs with its sync flag (VWait).
  std::function<void(Display&)> frameLimiter;
  // A display's window was made (VWait's limit goes back to the screen's refresh rate).
  std::function<void(Display&)> windowOpened;
  // Texture tiles of fills: the pixels of a brush id, null when there is none.
  std::function<const PixelBuffer*(int32_t brushId)> findBrushPixels;
  // The BGPic of a script id (the "bgpic" key of displays), null when there is none.
  std::function<BGPic*(int32_t bgpicId)> findBgPic;
};

// The start-up screen settings (display 1's mode and the back-fill of the backdrop).
struct ScreenSettings {
  // 0/1 windowed, 2 full screen, 3 ask the user (full screen or windowed), 5 own screen,
  // 6 fake full screen
  int32_t mode = 0;
  int32_t screenWidth = -1;
  int32_t screenHeight = -1;
  FillDescription backfill;  // style 0: black
  // The picture of a picture back-fill (over the fill's colour), or the file or brush a
  // texture back-fill tiles.
  BackfillPicture backfillPicture;
};

class DisplaySystem : public WindowEventSink {
 public:
  // windows: the window system every display uses (the process's, or a test's).
  explicit DisplaySystem(WindowSystem& windows);
  ~DisplaySystem() override;
  DisplaySystem(const DisplaySystem&) = delete;
  DisplaySystem& operator=(const DisplaySystem&) = delete;

  WindowSystem& windows() { return windows_; }
  DisplayHooks& hooks() { return hooks_; }

  // --- The list ---
  // Adds a display (the backdrop goes first); Remove closes its window first.
  void Add(Display& display);
  void Remove(Display& display);
  std::vector<Display*> List() const;
  Display* current() const { return current_; }
  // Makes it current, ending the previous one's selected output.
  void SetCurrent(Display* display);

  // --- Pictures and sizes ---
  // Makes the display's own BGPic from its fill at its size and shows it.
  ErrorCode MakeOwnBgPic(Display& display);
  // Shows a BGPic (id: its script id, 0 for the display's own): the display takes its size
  // and picture; an open window follows.
  ErrorCode ShowBgPic(Display& display, BGPic* bgpic, int32_t id);
  // Resizes the display's picture (the own BGPic is made again, another one resampled).
  ErrorCode Resize(Display& display, int32_t width, int32_t height, bool smooth);
  // Recomputes scale factors and the letterbox from the flags, the settings and the client
  // size, and makes the scaled buffer; the window's client area follows when asked.
  ErrorCode ApplyScale(Display& display, bool resize_window);

  // --- Windows ---
  // Creates and shows the window. ERR_WRONGUSAGE when it is open, ERR_DISPLAYSIZE when it
  // does not fit on the screen, ERR_WINDOW when the host refuses.
  ErrorCode Open(Display& display, bool activate);
  // Destroys the window; the display keeps everything else.
  void Close(Display& display);
  // Applies the style flags to an open window: in place where the host can, else by closing
  // and opening it again.
  ErrorCode ApplyWindowStyle(Display& display);
  ErrorCode Move(Display& display, int32_t x, int32_t y);
  ErrorCode SetTitle(Display& display, const std::string& title);
  ErrorCode Minimise(Display& display);
  ErrorCode Restore(Display& display);
  ErrorCode Raise(Display& display);
  // Takes in what the window thread reported (moves, sizes, focus, minimising).
  void Sync(Display& display);
  // The window position resolved against the desktop (constants allowed), client corner.
  PixelRect WindowPlacement(const Display& display);

  // --- Drawing ---
  // The single path from drawing to the display: see safe_blt.cpp. Without `clip` the
  // output's active clip region applies (none for an explicit destination).
  void SafeBlt(Display* display, const BlitSource& src, int32_t srcX, int32_t srcY,
               PixelBuffer* dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
               uint32_t flags = 0, const ClipRegion* clip = nullptr);
  // Draws into the display's picture without a picture of its own to blit, when the output
  // is that picture, layers are off and the clip region (if any) has no shape; false, with
  // nothing done, otherwise. `paint` gets the picture and the rectangle it may change (the
  // clip rectangle, or the whole picture) and must paint only inside `area`, the rectangle a
  // SafeBlt of the same drawing would cover: as there, sprites stay on top of it and it is
  // shown, or recorded while double buffering.
  using PicturePainter = std::function<void(PixelBuffer& picture, const PixelRect& clip)>;
  bool DrawIntoPicture(Display* display, const PixelRect& area, const PicturePainter& paint);
  // Shows a rectangle of the display's picture in its window (nothing unless open).
  void Refresh(Display& display, const PixelRect& rect);
  void RefreshAll(Display& display);

  // --- Double buffering ---
  ErrorCode BeginDoubleBuffer(Display& display);
  // sync: run the frame limiter (VWait) before showing the frame.
  ErrorCode Flip(Display& display, bool sync);
  ErrorCode EndDoubleBuffer(Display& display);

  // --- Screen ---
  int32_t screenMode() const { return screenMode_; }
  // Start-up: switches the screen for display 1 and makes the backdrop when the settings
  // ask for full screen. ERR_SCREEN when no mode fits.
  ErrorCode StartScreen(Display& first, const ScreenSettings& settings);
  // ChangeDisplayMode: windows closed, the screen switched or restored, reopened centred.
  ErrorCode ChangeMode(int32_t mode, int32_t width, int32_t height);
  Display* backdrop() const { return backdrop_.get(); }
  // The frame rate limit that VWait starts from: the screen's refresh rate, else 60.
  int32_t DefaultFps();

  // Global drawing state of the output devices (#ATTRMASKMODE, #ATTRALPHAINTENSITY).
  int32_t maskMode = 0;
  int32_t alphaIntensity = kDefaultAlphaIntensity;  // or kVanillaCopy

  // The pictures to write as snapshots: every open display, as its window shows it.
  // `scratch` keeps composed pictures alive while the caller writes them.
  std::vector<SnapshotPicture> SnapshotPictures(std::vector<std::unique_ptr<PixelBuffer>>& scratch);

  // WindowEventSink (window thread).
  void OnWindowEvent(const WindowEvent& event) override;

 private:
  uint32_t WindowFlagsFor(const Display& display) const;
  void ApplyRegions(Display& display);
  void UpdateLetterbox(Display& display);
  // A drawn rectangle of the display's picture: shown, or recorded while double buffering.
  void ShowChange(Display& display, const PixelRect& changed);
  // The buffer the window shows and where it goes.
  void Present(Display& display, std::span<const PixelRect> dirty);
  ErrorCode MakeBackdrop(const ScreenSettings& settings);
  // The start-up mode question: kModeFullScreen or kModeWindowed.
  int32_t AskScreenMode();
  void ReportError(const char* what);

  WindowSystem& windows_;
  DisplayHooks hooks_;
  // The source planes limited to a clip region's shape, kept for the next blit of that size.
  std::unique_ptr<MaskPlane> clipMask_;
  std::unique_ptr<AlphaPlane> clipAlpha_;
  mutable std::mutex listLock_;
  std::vector<Display*> list_;
  Display* current_ = nullptr;
  int32_t screenMode_ = kModeWindowed;
  bool fakeFullScreen_ = false;
  ScreenSettings settings_;
  std::unique_ptr<Display> backdrop_;
};

}  // namespace tembrovia::gfx
