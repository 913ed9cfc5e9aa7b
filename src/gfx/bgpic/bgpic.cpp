/*
 * Makes and resizes BGPic pictures. CreateFilledBGPic builds a generated picture by clearing a new
 * buffer and rendering the fill into it. ResizeBGPic always works from the source: it fills a
 * generated picture again, or scales a raster one with its mask and alpha, and keeps the result as
 * the current picture.
 */
#include "gfx/bgpic/bgpic.h"

#include "gfx/bitmap/scale.h"

namespace tembrovia::gfx {

ErrorCode CreateFilledBGPic(int32_t width, int32_t height, const FillDescription& fill,
                            const PixelBuffer* tile, std::unique_ptr<BGPic>& out) {
  auto bgpic = std::make_unique<BGPic>();
  bgpic->kind = kBgPicGenerated;
  bgpic->fill = fill;
  if (ErrorCode e = CreatePixelBuffer(width, height, bgpic->source.pixels)) return e;
  // Cleared first, so a fill that RenderFill leaves alone, such as kFillNone, still gives a
  // defined buffer.
  ClearPixelBuffer(*bgpic->source.pixels, false);
  if (ErrorCode e = RenderFill(*bgpic->source.pixels, fill, tile)) return e;
  // out is set only on success; on an error the half-built BGPic is freed here.
  out = std::move(bgpic);
  return ERR_NONE;
}

ErrorCode ResizeBGPic(BGPic& bgpic, int32_t width, int32_t height, bool smooth,
                      const PixelBuffer* tile) {
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  if (width == bgpic.source.Width() && height == bgpic.source.Height()) {
    // A request for the source's own size drops the resized copy, so Current() returns the source.
    bgpic.current = Bitmap{};
    return ERR_NONE;
  }
  Bitmap resized;
  if (bgpic.kind == kBgPicGenerated) {
    if (ErrorCode e = CreatePixelBuffer(width, height, resized.pixels)) return e;
    ClearPixelBuffer(*resized.pixels, false);
    if (ErrorCode e = RenderFill(*resized.pixels, bgpic.fill, tile)) return e;
  } else {
    // The whole source rectangle is passed, with its mask and alpha plane.
    ScaleSource src{bgpic.source.pixels.get(), bgpic.source.mask.get(), bgpic.source.alpha.get(),
                    0, 0, bgpic.source.Width(), bgpic.source.Height()};
    if (ErrorCode e = ScaleBitmap(src, width, height, smooth, resized)) return e;
  }
  // current is replaced only after the new picture is complete, which keeps the BGPic unchanged on
  // failure.
  bgpic.current = std::move(resized);
  return ERR_NONE;
}

}  // namespace tembrovia::gfx
