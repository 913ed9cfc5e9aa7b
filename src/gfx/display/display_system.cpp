/*
 * Keeps the list of displays and moves pictures into them. Showing a BGPic copies its current
 * pixels into the display's back buffer, and the display takes their size. ApplyScale then
 * recomputes the scale factors, client size and letterbox, and makes or drops the scaled buffer,
 * before the whole picture is refreshed. Resize and MakeOwnBgPic both end in ShowBgPic. The list
 * is changed under listLock_ and keeps the backdrop at its front.
 */
#include "gfx/display/display_system.h"

#include <algorithm>

#include "gfx/bitmap/blit.h"
#include "gfx/bitmap/scale.h"

namespace tembrovia::gfx {

DisplaySystem::DisplaySystem(WindowSystem& windows) : windows_(windows) {
  // Registering makes OnWindowEvent receive the window thread's events; the destructor
  // unregisters.
  windows_.AddEventSink(this);
}

DisplaySystem::~DisplaySystem() {
  // Closing works on a copy of the list, so Close never runs under listLock_.
  std::vector<Display*> open = List();
  for (Display* display : open) Close(*display);
  windows_.RemoveEventSink(this);
  // A fake full screen never switched the host's mode, so only a real one is restored.
  if (screenMode_ == kModeFullScreen && !fakeFullScreen_) windows_.RestoreScreenMode();
}

void DisplaySystem::Add(Display& display) {
  std::lock_guard<std::mutex> lock(listLock_);
  if (display.backdrop) {
    list_.insert(list_.begin(), &display);
  } else {
    list_.push_back(&display);
  }
}

void DisplaySystem::Remove(Display& display) {
  Close(display);
  // The window is closed before the lock is taken, so its teardown does not run under listLock_.
  std::lock_guard<std::mutex> lock(listLock_);
  list_.erase(std::remove(list_.begin(), list_.end(), &display), list_.end());
  if (current_ == &display) current_ = nullptr;
}

std::vector<Display*> DisplaySystem::List() const {
  std::lock_guard<std::mutex> lock(listLock_);
  return list_;
}

void DisplaySystem::SetCurrent(Display* display) {
  if (current_ && current_ != display && !current_->doubleBuffer) current_->output = {};
  current_ = display;
}

ErrorCode DisplaySystem::MakeOwnBgPic(Display& display) {
  const PixelBuffer* tile = nullptr;
  if (display.fill.style == kFillTexture) {
    // A texture fill cannot be made without its tile. A missing hook or brush gives ERR_FINDBRUSH.
    tile = hooks_.findBrushPixels ? hooks_.findBrushPixels(display.fill.textureBrush) : nullptr;
    if (!tile) return ERR_FINDBRUSH;
  }
  std::unique_ptr<BGPic> own;
  if (ErrorCode e = CreateFilledBGPic(display.width, display.height, display.fill, tile, own)) {
    return e;
  }
  BGPic* shown = own.get();
  // The new BGPic is not yet in ownBgpic, so ShowBgPic drops the previous own BGPic. The new one
  // is stored only after it has been shown.
  if (ErrorCode e = ShowBgPic(display, shown, 0)) return e;
  display.ownBgpic = std::move(own);
  return ERR_NONE;
}

ErrorCode DisplaySystem::ShowBgPic(Display& display, BGPic* bgpic, int32_t id) {
  const PixelBuffer* pixels = bgpic ? bgpic->Current().pixels.get() : nullptr;
  // A BGPic without current pixels gives ERR_LOCKBMAP.
  if (!pixels) return ERR_LOCKBMAP;
  std::unique_ptr<PixelBuffer> back;
  if (ErrorCode e = CreatePixelBuffer(pixels->width, pixels->height, back)) return e;
  ClearPixelBuffer(*back, false);
  // The display draws into its own copy, not into the BGPic's pixels.
  BltBitMap(*pixels, 0, 0, back.get(), 0, 0, pixels->width, pixels->height);
  // This is taken before width and height change, and it decides whether ApplyScale resizes the
  // window.
  const bool sizeChanged = pixels->width != display.width || pixels->height != display.height;
  display.back = std::move(back);
  display.width = pixels->width;
  display.height = pixels->height;
  // The right text margin goes back to the last column of the new width.
  display.marginRight = display.width - 1;
  // The own BGPic is freed only when the BGPic now shown is neither the one already shown nor the
  // own one.
  if (display.bgpic != bgpic && display.ownBgpic.get() != bgpic) display.ownBgpic.reset();
  display.bgpic = bgpic;
  display.bgpicId = id;
  if (ErrorCode e = ApplyScale(display, sizeChanged)) return e;
  RefreshAll(display);
  return ERR_NONE;
}

ErrorCode DisplaySystem::Resize(Display& display, int32_t width, int32_t height, bool smooth) {
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  // A display that shows no BGPic takes the size and makes its own BGPic again from its fill.
  if (!display.bgpic) {
    display.width = width;
    display.height = height;
    return MakeOwnBgPic(display);
  }
  const PixelBuffer* tile = nullptr;
  // A generated texture fill is remade from its tile; when no tile is found, `tile` stays null for
  // ResizeBGPic.
  if (display.bgpic->kind == kBgPicGenerated && display.bgpic->fill.style == kFillTexture &&
      hooks_.findBrushPixels) {
    tile = hooks_.findBrushPixels(display.bgpic->fill.textureBrush);
  }
  if (ErrorCode e = ResizeBGPic(*display.bgpic, width, height, smooth, tile)) return e;
  return ShowBgPic(display, display.bgpic, display.bgpicId);
}

void DisplaySystem::UpdateLetterbox(Display& display) {
  const bool autoScale = display.scaleMode() == ScaleMode::kAuto;
  // Until the window reports a client size, the scale size stands in for the area.
  const int32_t areaW = display.clientWidth > 0 ? display.clientWidth : display.ScaleWidth();
  const int32_t areaH = display.clientHeight > 0 ? display.clientHeight : display.ScaleHeight();
  if (autoScale) {
    display.letterbox = ComputeLetterbox(display.width, display.height, areaW, areaH,
                                         (display.flags & kFlagKeepProportions) != 0);
  } else if (display.scaleMode() == ScaleMode::kLayer) {
    // The layers are drawn at the scale size, top-left, 1:1 in the window.
    const int32_t w = display.ScaleWidth(), h = display.ScaleHeight();
    // The layer picture sits top-left, and any extra client area becomes right and bottom margins.
    // Example: 960x720 in a 1000x720 client leaves a right margin of 40.
    display.letterbox = Letterbox{w, h, 0, 0, std::max(areaW - w, 0), std::max(areaH - h, 0)};
  } else {
    // The picture 1:1 in the top-left corner; a larger client area shows black beside it.
    display.letterbox = Letterbox{display.width, display.height, 0, 0,
                                  std::max(areaW - display.width, 0),
                                  std::max(areaH - display.height, 0)};
  }
}

ErrorCode DisplaySystem::ApplyScale(Display& display, bool resize_window) {
  const ScaleMode mode = display.scaleMode();
  display.scaleFactorX = display.scaleFactorY = 1.0;
  if (mode != ScaleMode::kNone) {
    // Example: ScaleWidth 960 for width 640 gives a factor of 1.5.
    display.scaleFactorX = static_cast<double>(display.ScaleWidth()) / display.width;
    display.scaleFactorY = static_cast<double>(display.ScaleHeight()) / display.height;
  }
  // The client size is overwritten only when the window is to follow or no size is known yet, so a
  // window the user resized keeps its size.
  if (resize_window || display.clientWidth < 1) {
    display.clientWidth = mode != ScaleMode::kNone ? display.ScaleWidth() : display.width;
    display.clientHeight = mode != ScaleMode::kNone ? display.ScaleHeight() : display.height;
  }
  UpdateLetterbox(display);
  const Letterbox& box = display.letterbox;
  // A scaled buffer is kept only when the letterbox differs from the logical size. An auto-scaled
  // 640x480 in a 640x480 letterbox presents back directly.
  const bool needScaled = mode != ScaleMode::kNone &&
                          (box.width != display.width || box.height != display.height);
  if (!needScaled) {
    display.scaled.reset();
    display.scaledBy = nullptr;
  } else if (!display.scaled || display.scaled->width != box.width ||
             display.scaled->height != box.height) {
    // The buffer is made again only when it is missing or has another size.
    std::unique_ptr<PixelBuffer> scaled;
    if (ErrorCode e = CreatePixelBuffer(box.width, box.height, scaled)) return e;
    ClearPixelBuffer(*scaled, false);
    if (mode == ScaleMode::kLayer && display.back) {
      // Until the layers are drawn at this size, the window shows the picture stretched.
      ScaleSource source{display.back.get(), nullptr, nullptr, 0, 0, display.width,
                         display.height};
      // The stretched copy is not a layer composition, so scaledBy is cleared just after.
      ScaleBitmapInto(source, box.width, box.height, false, *scaled);
    }
    display.scaled = std::move(scaled);
    display.scaledBy = nullptr;
  }
  if (resize_window && display.IsOpen()) {
    // The drag and size regions are set again for the new client size.
    windows_.ResizeWindow(display.window, display.clientWidth, display.clientHeight);
    ApplyRegions(display);
  }
  return ERR_NONE;
}

}  // namespace tembrovia::gfx
