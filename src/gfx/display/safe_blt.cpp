// SafeBlt: the single path by which a picture is drawn into the current output. It clips,
// keeps sprites on top, draws through masks and alpha, keeps the output's own transparency
// up to date and finally shows the change (or records it while double buffering).
#include "common/debug_output.h"
#include "gfx/bitmap/blit.h"
#include "gfx/bitmap/clip.h"
#include "gfx/bitmap/planes.h"
#include "gfx/display/display_system.h"
#include "gfx/display/output_planes.h"

namespace tembrovia::gfx {
namespace {

// The source's planes over the rectangle, with every pixel outside the region's shape made
// transparent: a mask is ANDed with the shape, an alpha plane cleared outside it, and a source
// without planes gets the shape as its mask. The scratch planes have the source's size.
BlitSource LimitToShape(const BlitSource& src, const CopyRect& r, const ClipRegion& clip,
                        std::unique_ptr<MaskPlane>& maskScratch,
                        std::unique_ptr<AlphaPlane>& alphaScratch) {
  const int32_t w = src.pixels->width, h = src.pixels->height;
  BlitSource out{src.pixels, nullptr, nullptr};
  if (src.alpha) {
    if (!alphaScratch || alphaScratch->width != w || alphaScratch->height != h) {
      alphaScratch.reset();
      if (CreateAlphaPlane(w, h, false, alphaScratch)) return {};
    }
    for (int32_t row = 0; row < r.height; ++row) {
      const uint8_t* in = src.alpha->Row(r.srcY + row);
      uint8_t* to = alphaScratch->Row(r.srcY + row);
      for (int32_t col = 0; col < r.width; ++col) {
        const bool on = clip.Allows(r.dstX + col, r.dstY + row);
        to[r.srcX + col] = on ? in[r.srcX + col] : 0;
      }
    }
    out.alpha = alphaScratch.get();
    return out;
  }
  if (!maskScratch || maskScratch->width != w || maskScratch->height != h) {
    maskScratch.reset();
    if (CreateMaskPlane(w, h, false, maskScratch)) return {};
  }
  for (int32_t row = 0; row < r.height; ++row) {
    for (int32_t col = 0; col < r.width; ++col) {
      const int32_t sx = r.srcX + col, sy = r.srcY + row;
      const bool on = clip.Allows(r.dstX + col, r.dstY + row) && (!src.mask || src.mask->Get(sx, sy));
      maskScratch->Set(sx, sy, on);
    }
  }
  out.mask = maskScratch.get();
  return out;
}

}  // namespace

void DisplaySystem::SafeBlt(Display* display, const BlitSource& src, int32_t srcX, int32_t srcY,
                            PixelBuffer* dst, int32_t dstX, int32_t dstY, int32_t width,
                            int32_t height, uint32_t flags, const ClipRegion* clip) {
  if (!display) {
    DebugWriteText("ERROR! SAFEBLT() CALLED WITH DISPLAY=NULL!\n");
    return;
  }
  if (!src.pixels) return;
  const bool explicitDst = dst != nullptr;
  const bool toDisplay = !explicitDst && !display->output.pixels;
  PixelBuffer* target = explicitDst ? dst : toDisplay ? display->Picture() : display->output.pixels;
  if (!target) return;

  ClipBounds bounds = ClipBounds::Of(target->width, target->height);
  // The output's own region; held here so that it outlives the blit.
  std::shared_ptr<const ClipRegion> active;
  if (!clip && !explicitDst && !(flags & kBltIgnoreClip)) {
    active = display->ActiveClip();
    clip = active.get();
  }
  const bool useClip = clip && !(flags & kBltIgnoreClip);
  if (useClip) {
    const PixelRect inside = Intersect(clip->rect, {0, 0, target->width, target->height});
    bounds = {inside.x, inside.y, inside.x + inside.width, inside.y + inside.height};
  }
  CopyRect r{srcX, srcY, dstX, dstY, width, height};
  if (!ClipCopy(r, src.pixels->width, src.pixels->height, bounds)) return;
  const PixelRect changed{r.dstX, r.dstY, r.width, r.height};

  if (toDisplay && display->layersEnabled && hooks_.drawIntoLayers &&
      hooks_.drawIntoLayers(*display, src, r.srcX, r.srcY, r.dstX, r.dstY, r.width, r.height)) {
    return;
  }
  const bool spritesAround = toDisplay && hooks_.hideSprites && hooks_.showSprites;
  if (spritesAround) hooks_.hideSprites(*display, changed);

  const bool shaped = useClip && clip->shape && hooks_.drawThroughShape &&
                      hooks_.drawThroughShape(*display, src, r.srcX, r.srcY, *target, r.dstX,
                                              r.dstY, r.width, r.height, *clip);
  BlitSource limited = src;
  if (useClip && clip->shape && !shaped) {
    limited = LimitToShape(src, r, *clip, clipMask_, clipAlpha_);
    if (!limited.pixels) {
      if (spritesAround) hooks_.showSprites(*display, changed);
      return;  // no memory for the scratch plane: nothing is drawn
    }
  }
  if (!shaped) {
    const BlitSource& src = limited;
    AlphaPlane* outputAlpha = explicitDst ? nullptr : display->output.alpha;
    if (src.mask) {
      BltMask(*src.pixels, r.srcX, r.srcY, target, r.dstX, r.dstY, r.width, r.height, *src.mask);
    } else if (src.alpha && outputAlpha) {
      CopyThroughAlpha(*src.pixels, r.srcX, r.srcY, *target, r.dstX, r.dstY, r.width, r.height,
                       *src.alpha);
    } else if (src.alpha) {
      BltAlphaBitmap(*src.pixels, r.srcX, r.srcY, target, r.dstX, r.dstY, r.width, r.height,
                     *src.alpha);
    } else {
      BltBitMap(*src.pixels, r.srcX, r.srcY, target, r.dstX, r.dstY, r.width, r.height);
    }
  }

  if (!toDisplay && !explicitDst) {
    // The output's own transparency follows what was drawn.
    WriteOutputPlanes({limited.mask, limited.alpha}, r, display->output.mask,
                      static_cast<MaskMode>(maskMode), display->output.alpha,
                      display->output.alphaWrite, alphaIntensity);
  }
  if (spritesAround) hooks_.showSprites(*display, changed);

  if (toDisplay) ShowChange(*display, changed);
}

bool DisplaySystem::DrawIntoPicture(Display* display, const PixelRect& area,
                                    const PicturePainter& paint) {
  // What SafeBlt does with a source that needs no planes, no layers and no shaped clip.
  if (!display || display->output.pixels || display->layersEnabled) return false;
  PixelBuffer* target = display->Picture();
  if (!target) return false;
  PixelRect bounds{0, 0, target->width, target->height};
  if (const std::shared_ptr<const ClipRegion> clip = display->ActiveClip()) {
    if (clip->shape) return false;
    bounds = Intersect(clip->rect, bounds);
  }
  const PixelRect changed = Intersect(area, bounds);
  if (changed.Empty()) return true;
  const bool spritesAround = hooks_.hideSprites && hooks_.showSprites;
  if (spritesAround) hooks_.hideSprites(*display, changed);
  paint(*target, bounds);
  if (spritesAround) hooks_.showSprites(*display, changed);
  ShowChange(*display, changed);
  return true;
}

void DisplaySystem::ShowChange(Display& display, const PixelRect& changed) {
  if (display.doubleBuffer) {
    if (!display.dirty) display.dirty = std::make_unique<DirtyList>();
    display.dirty->Add(changed);
  } else {
    Refresh(display, changed);
  }
}

}  // namespace tembrovia::gfx
