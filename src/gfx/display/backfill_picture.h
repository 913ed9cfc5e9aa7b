// The picture of the backdrop's back-fill: a file or brush drawn once over the back-fill
// colour (or tiled, as the texture of a texture back-fill).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "gfx/display/position.h"

namespace tembrovia::gfx {

struct BackfillPicture {
  // Where it comes from: a picture file, else a brush id (-1: none).
  std::string file;
  int32_t brushId = -1;
  // Drawn once (picture back-fill) rather than tiled (texture back-fill).
  bool single = false;
  int32_t x = kPosCenter;           // position constants allowed
  int32_t y = kPosCenter;
  int32_t transparentColor = -1;    // 0xRRGGBB left out, -1 none
  bool scale = false;               // stretched over the whole backdrop
  // The picture once loaded; shared so that a mode change can build the backdrop again.
  std::shared_ptr<const Bitmap> picture;

  bool wanted() const { return !file.empty() || brushId >= 0; }
};

// Draws the picture into dst as the back-fill says: stretched to dst's size when `scale`,
// else at its position (resolved against dst); pixels of the transparent colour are left
// out, a picture with an alpha channel is blended. ERR_MEM when a scratch cannot be made.
ErrorCode DrawBackfillPicture(PixelBuffer& dst, const BackfillPicture& backfill);

}  // namespace tembrovia::gfx
