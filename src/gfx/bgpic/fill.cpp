/*
 * Fills a pixel buffer that is made rather than loaded. RenderFill picks the work by fill style: a
 * solid rectangle, a gradient, or TileTexture, which repeats a tile across the buffer from a
 * wrapped offset.
 */
#include <algorithm>

#include "gfx/bgpic/fill.h"
#include "gfx/bitmap/blit.h"

namespace tembrovia::gfx {
namespace {

int32_t Wrap(int32_t offset, int32_t size) {
  // C++ % keeps the sign of the dividend, so a negative remainder is moved up by size. For
  // example, Wrap(-3, 10) gives 7.
  const int32_t r = offset % size;
  return r < 0 ? r + size : r;
}

}  // namespace

void TileTexture(PixelBuffer& dst, const PixelBuffer& tile, int32_t offset_x, int32_t offset_y) {
  if (tile.width < 1 || tile.height < 1 || !tile.pixels || !dst.pixels) return;
  const int32_t ox = Wrap(offset_x, tile.width), oy = Wrap(offset_y, tile.height);
  for (int32_t y = 0; y < dst.height; ++y) {
    // Example: with tile height 4 and oy 3, destination row 2 uses tile row 1.
    const uint32_t* source = tile.Row((y + oy) % tile.height);
    uint32_t* row = dst.Row(y);
    int32_t x = 0, from = ox;
    while (x < dst.width) {
      // The first run starts at ox and the later runs at 0. Example: tile width 10, ox 7 and
      // destination width 25 give runs of 3, 10, 10 and 2.
      const int32_t run = std::min(tile.width - from, dst.width - x);
      std::copy_n(source + from, run, row + x);
      x += run;
      from = 0;
    }
  }
}

ErrorCode RenderFill(PixelBuffer& dst, const FillDescription& fill, const PixelBuffer* tile) {
  switch (fill.style) {
    case kFillColor:
      FillRectangle(dst, 0, 0, dst.width, dst.height, fill.color & 0xFFFFFF);
      return ERR_NONE;
    case kFillGradient:
      return DrawGradient(&dst, 0, 0, dst.width, dst.height, fill.gradient);
    case kFillTexture:
      // Without a tile, a texture fill leaves the buffer untouched.
      if (!tile) return ERR_FINDBRUSH;
      TileTexture(dst, *tile, fill.textureX, fill.textureY);
      return ERR_NONE;
    default:
      // Any other style, kFillNone included, leaves the buffer as it is.
      return ERR_NONE;
  }
}

}  // namespace tembrovia::gfx
