// The BGPic record as far as a display needs it: the picture a display shows, made from a
// fill at any size or held as a picture. The bgpic command library builds on it.
#pragma once

#include <cstdint>
#include <memory>

#include "common/error_codes.h"
#include "gfx/bgpic/fill.h"
#include "gfx/bitmap/clip_region.h"
#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx {

enum BgPicKind : int32_t { kBgPicRaster = 0, kBgPicGenerated = 1 };

// What the layer engine keeps with a BGPic (its stack of layers): owned by the BGPic and
// freed with it.
struct BGPicAttachment {
  virtual ~BGPicAttachment() = default;
};

struct BGPic {
  Bitmap source;   // as loaded or made; kept for the BGPic's whole life
  Bitmap current;  // at the current size; empty while it is the source itself
  int32_t kind = kBgPicRaster;
  int32_t transparentColor = -1;
  FillDescription fill;  // generates a kGenerated picture again at any size
  std::unique_ptr<BGPicAttachment> layers;  // made when the first layer is added
  std::unique_ptr<BGPicAttachment> buttons;  // its button list, made with the first button
  // The clip region active while it is shown and its display is the output: it stays with
  // the BGPic, so showing another one brings that one's region (freeing the region ends it).
  std::weak_ptr<const ClipRegion> clip;

  const Bitmap& Current() const { return current.pixels ? current : source; }
  int32_t Width() const { return Current().Width(); }
  int32_t Height() const { return Current().Height(); }
};

// A generated BGPic of width x height filled with `fill` (tile: the texture's pixels, when
// the fill is a texture). ERR_BADDIMENSIONS for sizes below 1, ERR_MEM, ERR_FINDBRUSH for a
// texture fill without tile.
ErrorCode CreateFilledBGPic(int32_t width, int32_t height, const FillDescription& fill,
                            const PixelBuffer* tile, std::unique_ptr<BGPic>& out);

// Brings the current picture to width x height, always from the source: a generated picture
// is filled again, a raster one resampled (bilinear when smooth). The BGPic is unchanged on
// failure.
ErrorCode ResizeBGPic(BGPic& bgpic, int32_t width, int32_t height, bool smooth,
                      const PixelBuffer* tile);

}  // namespace tembrovia::gfx
