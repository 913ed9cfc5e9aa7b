/*
 * Converts between the engine's pixel buffers, with optional mask and alpha planes, and flat
 * arrays of 0xAARRGGBB words. ExportARGB locks the buffer, ignores any plane too small or without
 * storage, and builds each word from the stored pixel by applying the mask first and the alpha
 * plane second. ImportARGB copies strided rows into a fresh buffer, can derive a mask from a
 * colour key, and hands the result to `out` only when every step succeeds.
 */
#include "gfx/bitmap/argb.h"

#include <new>

#include "gfx/bitmap/planes.h"

namespace tembrovia::gfx {

ErrorCode ExportARGB(const PixelBuffer& buffer, const MaskPlane* mask, const AlphaPlane* alpha,
                     uint32_t color, bool mask_as_alpha, std::vector<uint32_t>& out) {
  out.clear();
  if (!LockPixels(&buffer).Usable()) return ERR_LOCKBMAP;
  const int32_t w = buffer.width, h = buffer.height;
  // A plane smaller than the picture would be read past its end, so it is dropped and the export
  // goes on as if it were absent.
  if (mask && (mask->width < w || mask->height < h || !mask->bits)) mask = nullptr;
  if (alpha && (alpha->width < w || alpha->height < h || !alpha->bytes)) alpha = nullptr;
  try {
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  uint32_t* o = out.data();
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* p = buffer.Row(y);
    for (int32_t x = 0; x < w; ++x, ++o) {
      uint32_t word = p[x];
      if (mask) {
        const bool visible = mask->Get(x, y);
        if (mask_as_alpha) {
          word = (word & 0xFFFFFF) | (visible ? 0xFF000000u : 0);
        } else if (!visible) {
          word = color;
        }
      }
      if (alpha) {
        const uint32_t a = alpha->Row(y)[x];
        word = (word & 0xFFFFFF) | (a << 24);
        // A fully transparent pixel takes the colour's RGB bits OR-ed into what it already holds,
        // not replacing them.
        if (a == 0) word |= color & 0xFFFFFF;
      } else if (!mask) {
        word |= 0xFF000000u;
      }
      *o = word;
    }
  }
  return ERR_NONE;
}

ErrorCode ImportARGB(std::span<const uint32_t> words, int32_t width, int32_t height,
                     int32_t words_per_row, int64_t color_key, Bitmap& out) {
  // Reset first so that every early return leaves `out` as an empty bitmap.
  out = Bitmap{};
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  if (words_per_row < width ||
      int64_t{words_per_row} * (height - 1) + width > static_cast<int64_t>(words.size())) {
    return ERR_WRONGUSAGE;
  }
  Bitmap result;
  if (ErrorCode error = CreatePixelBuffer(width, height, result.pixels)) return error;
  ClearPixelBuffer(*result.pixels, true);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* row = words.data() + static_cast<ptrdiff_t>(y) * words_per_row;
    std::copy(row, row + width, result.pixels->Row(y));
  }
  if (color_key != -1) {
    if (ErrorCode error = MaskFromColorKey(*result.pixels, static_cast<uint32_t>(color_key),
                                           result.mask)) {
      return error;
    }
  }
  // Until here the partly built bitmap lives in `result`, so a failed mask leaves `out` empty.
  out = std::move(result);
  return ERR_NONE;
}

}  // namespace tembrovia::gfx
