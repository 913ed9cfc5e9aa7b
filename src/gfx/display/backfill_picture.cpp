/*
 * Draws a back-fill picture into a backdrop buffer. When the back-fill is to be stretched, the
 * picture is scaled to the buffer's size first. Otherwise its position is resolved against the
 * buffer. The rectangle is then clipped to both pictures and drawn with one of three blitters,
 * chosen by whether there is a colour-key mask, the picture's own mask, an alpha channel or none.
 */
#include "gfx/display/backfill_picture.h"

#include <algorithm>

#include "gfx/bitmap/blit.h"
#include "gfx/bitmap/planes.h"
#include "gfx/bitmap/scale.h"

namespace tembrovia::gfx {

ErrorCode DrawBackfillPicture(PixelBuffer& dst, const BackfillPicture& backfill) {
  const Bitmap* picture = backfill.picture.get();
  if (!picture || !picture->pixels) return ERR_NONE;
  Bitmap scaled;
  // Scaling is skipped when the sizes already match, and the picture is then drawn as it is at
  // 0,0.
  if (backfill.scale && (picture->Width() != dst.width || picture->Height() != dst.height)) {
    const ScaleSource source{picture->pixels.get(), picture->mask.get(), picture->alpha.get(),
                             0, 0, picture->Width(), picture->Height()};
    if (ErrorCode e = ScaleBitmap(source, dst.width, dst.height, false, scaled)) return e;
    // `scaled` lives until the function returns, so this pointer stays valid for the blits below.
    picture = &scaled;
  }
  const PixelBuffer& pixels = *picture->pixels;
  const int32_t x = backfill.scale ? 0
                                   : ResolvePosition(backfill.x, pixels.width, dst.width, 0,
                                                     Axis::kHorizontal);
  const int32_t y = backfill.scale ? 0
                                   : ResolvePosition(backfill.y, pixels.height, dst.height, 0,
                                                     Axis::kVertical);
  // Clip to the backdrop: the blitters expect rectangles inside both pictures.
  const int32_t left = std::max(0, -x), top = std::max(0, -y);
  // Example: a picture 800 wide at x = -100 on a 640 backdrop gives left 100 and width min(800,
  // 740) - 100 = 640.
  const int32_t width = std::min(pixels.width, dst.width - x) - left;
  const int32_t height = std::min(pixels.height, dst.height - y) - top;
  if (width <= 0 || height <= 0) return ERR_NONE;
  std::unique_ptr<MaskPlane> keyMask;
  if (backfill.transparentColor >= 0) {
    // Only the low 24 bits are the key.
    const uint32_t key = static_cast<uint32_t>(backfill.transparentColor) & 0xFFFFFF;
    if (ErrorCode e = MaskFromColorKey(pixels, key, keyMask)) return e;
  }
  // A colour-key mask takes the place of the picture's own mask and alpha channel.
  const MaskPlane* mask = keyMask ? keyMask.get() : picture->mask.get();
  if (mask) {
    BltMask(pixels, left, top, &dst, x + left, y + top, width, height, *mask);
  } else if (picture->alpha) {
    BltAlphaBitmap(pixels, left, top, &dst, x + left, y + top, width, height, *picture->alpha);
  } else {
    BltBitMap(pixels, left, top, &dst, x + left, y + top, width, height);
  }
  return ERR_NONE;
}

}  // namespace tembrovia::gfx
