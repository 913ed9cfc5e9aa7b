/*
 * Builds a shadow or border picture. A canvas filled with the colour and larger than the source by
 * the truncated size on every side gets an alpha plane holding the source's visible area at
 * opacity 255 - T, and that plane is then blurred. The border form makes every nonzero alpha byte
 * opaque and, for a size of 4 or more over an alpha source, softens it with a second, narrower
 * blur.
 */
#include "gfx/effects/silhouette.h"

#include <algorithm>

#include "gfx/bitmap/blit.h"
#include "gfx/effects/filter.h"

namespace tembrovia::gfx::effects {

ErrorCode MakeSilhouette(const Bitmap& source, uint32_t color, double size, double sigma,
                         SilhouetteForm form, Bitmap& out) {
  if (!source.pixels) return ERR_LOCKBMAP;
  // Also rejects NaN, which fails the comparison.
  if (!(size >= 1)) return ERR_WRONGUSAGE;
  if (size > (1 << 20)) return ERR_MEM;
  const int32_t g = static_cast<int32_t>(size);
  const int64_t w64 = int64_t{source.Width()} + 2 * int64_t{g};
  const int64_t h64 = int64_t{source.Height()} + 2 * int64_t{g};
  // Example: size 3.7 on a 100 x 50 source gives g = 3 and a 106 x 56 picture.
  if (w64 > INT32_MAX / 4 || h64 > INT32_MAX / 4 || w64 * h64 * 4 > kMaxPlaneBytes) return ERR_MEM;
  const int32_t w = static_cast<int32_t>(w64), h = static_cast<int32_t>(h64);
  const bool hasPlane = source.mask || source.alpha;
  Bitmap made;
  if (ErrorCode e = CreatePixelBuffer(w, h, made.pixels)) return e;
  FillRectangle(*made.pixels, 0, 0, w, h, color & 0xFFFFFF);
  if (form == SilhouetteForm::kBorder && !hasPlane) {
    out = std::move(made);  // a solid rectangle of the colour
    return ERR_NONE;
  }
  if (ErrorCode e = CreateAlphaPlane(w, h, true, made.alpha)) return e;
  // Example: 0x40FF0000 gives opacity 255 - 64 = 191.
  const uint8_t o = static_cast<uint8_t>(255 - (color >> 24));
  for (int32_t y = 0; y < source.Height(); ++y) {
    uint8_t* row = made.alpha->Row(y + g) + g;
    for (int32_t x = 0; x < source.Width(); ++x) {
      const bool inside = source.alpha ? source.alpha->Row(y)[x] != 0
                          : source.mask ? source.mask->Get(x, y)
                                        : true;
      if (inside) row[x] = o;
    }
  }
  if (ErrorCode e = FilterBitmap(FilterKind::kBlur, nullptr, made.alpha.get(), w, h, size, sigma))
    return e;
  if (form == SilhouetteForm::kBorder) {
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = made.alpha->Row(y);
      for (int32_t x = 0; x < w; ++x)
        if (row[x]) row[x] = 255;
    }
    if (size >= 4 && source.alpha)
      if (ErrorCode e = FilterBitmap(FilterKind::kBlur, nullptr, made.alpha.get(), w, h, size / 2,
                                     size / 6))
        return e;
  }
  // out is assigned only on success, so after any error the caller's picture is untouched.
  out = std::move(made);
  return ERR_NONE;
}

}  // namespace tembrovia::gfx::effects
