// A clip region as drawing sees it: a rectangle of the output, and optionally the shape of a
// mask within it. The region owns a copy of the mask it was made from, so freeing the brush
// it came from changes nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "platform/pixel_rect.h"

namespace tembrovia::gfx {

struct ClipRegion {
  PixelRect rect;
  // Bit (x - rect.x, y - rect.y) set: pixel (x, y) may be drawn. Null: the whole rectangle.
  std::shared_ptr<const MaskPlane> shape;
  int32_t number = 0;            // the script's identity of the region
  const void* handle = nullptr;

  // Inside the rectangle and, with a shape, on a set bit.
  bool Allows(int32_t x, int32_t y) const;
};

// A region of the rectangle x, y, width x height cut to an output of outWidth x outHeight.
// With `mask` (a mask of width x height, such as a brush's), the region copies the part of it
// that stays inside the output. ERR_BADDIMENSIONS for a size below 1; ERR_WRONGUSAGE when
// nothing of the rectangle lies on the output; ERR_MEM.
ErrorCode MakeClipRegion(int32_t x, int32_t y, int32_t width, int32_t height,
                         const MaskPlane* mask, int32_t outWidth, int32_t outHeight,
                         ClipRegion& out);

}  // namespace tembrovia::gfx
