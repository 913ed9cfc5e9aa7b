// Double buffering: drawing goes into a back buffer and only Flip shows it, copying just the
// rectangles that changed (or the whole picture when more changed than the list holds).
#include "gfx/bitmap/blit.h"
#include "gfx/bitmap/scale.h"
#include "gfx/display/display_system.h"

namespace tembrovia::gfx {
namespace {

ErrorCode BlackBuffer(int32_t width, int32_t height, std::unique_ptr<PixelBuffer>& out) {
  if (ErrorCode e = CreatePixelBuffer(width, height, out)) return e;
  ClearPixelBuffer(*out, false);
  return ERR_NONE;
}

// The output device refuses double buffering for what it is drawing into.
ErrorCode RefusalForOutput(const Display& display) {
  switch (display.output.kind) {
    case kOutputBgPic: return ERR_SELECTBG;
    case kOutputBrush: return display.doubleBuffer ? ERR_ENDDOUBLEBUFFER : ERR_SELECTBRUSH;
    case kOutputAnim: return ERR_SELECTANIM;
    case kOutputMask: return ERR_SELECTMASK;
    case kOutputAlpha: return ERR_SELECTALPHACHANNEL;
    default: return ERR_NONE;
  }
}

}  // namespace

ErrorCode DisplaySystem::BeginDoubleBuffer(Display& display) {
  if (display.doubleBuffer) return ERR_ENDDOUBLEBUFFER;
  if (ErrorCode e = RefusalForOutput(display)) return e;
  if (display.layersEnabled) return ERR_LAYERSOFF;
  if (hooks_.spritesShown && hooks_.spritesShown(display)) return ERR_NOSPRITES;
  if (display.bgpic && (display.bgpic->Current().mask || display.bgpic->Current().alpha)) {
    return ERR_DBTRANSWIN;
  }
  if (display.videosAttached > 0) return ERR_VIDATTACHED;
  auto buffers = std::make_unique<DoubleBuffer>();
  const bool autoScale = display.scaleMode() == ScaleMode::kAuto;
  const int32_t presentW = autoScale ? display.letterbox.width : display.width;
  const int32_t presentH = autoScale ? display.letterbox.height : display.height;
  if (ErrorCode e = BlackBuffer(display.width, display.height, buffers->back)) return e;
  if (ErrorCode e = BlackBuffer(presentW, presentH, buffers->present)) return e;
  // The window goes on showing the display's picture until a Flip replaces parts of it; the
  // present buffer starts as that picture, so that it always holds what the window shows.
  const PixelBuffer* shown = display.scaled ? display.scaled.get() : display.back.get();
  if (shown && shown->width == presentW && shown->height == presentH) {
    BltBitMap(*shown, 0, 0, buffers->present.get(), 0, 0, presentW, presentH);
  }
  if (!display.dirty) display.dirty = std::make_unique<DirtyList>();
  display.dirty->Clear();
  display.doubleBuffer = std::move(buffers);
  display.output = OutputDevice{};
  display.output.kind = kOutputBrush;
  return ERR_NONE;
}

ErrorCode DisplaySystem::Flip(Display& display, bool sync) {
  if (!display.doubleBuffer) return ERR_NODOUBLEBUFFER;
  DoubleBuffer& db = *display.doubleBuffer;
  DirtyList& dirty = *display.dirty;
  std::vector<PixelRect> rects;
  const bool scaledPresent =
      db.present->width != db.back->width || db.present->height != db.back->height;
  if (scaledPresent) {
    ScaleSource source{db.back.get(), nullptr, nullptr, 0, 0, db.back->width, db.back->height};
    ScaleBitmapInto(source, db.present->width, db.present->height,
                    (display.flags & kFlagSmoothScale) != 0, *db.present);
  } else {
    rects = dirty.Merged(display.width, display.height);
    for (const PixelRect& r : rects) {
      BltBitMap(*db.back, r.x, r.y, db.present.get(), r.x, r.y, r.width, r.height);
    }
  }
  if (sync && hooks_.frameLimiter) hooks_.frameLimiter(display);
  if (scaledPresent || dirty.full()) {
    Present(display, {});
  } else if (!rects.empty()) {
    Present(display, rects);
  }
  dirty.Clear();
  return ERR_NONE;
}

ErrorCode DisplaySystem::EndDoubleBuffer(Display& display) {
  if (!display.doubleBuffer) return ERR_NODOUBLEBUFFER;
  std::unique_ptr<DoubleBuffer> db = std::move(display.doubleBuffer);
  if (display.back) {
    BltBitMap(*db->back, 0, 0, display.back.get(), 0, 0, display.width, display.height);
  }
  display.output = OutputDevice{};
  if (display.dirty) display.dirty->Clear();
  RefreshAll(display);
  return ERR_NONE;
}

}  // namespace tembrovia::gfx
