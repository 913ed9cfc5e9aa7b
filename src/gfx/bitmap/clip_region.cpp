/*
 * Builds and tests clip regions. MakeClipRegion cuts a rectangle to the output and, when given a
 * mask, copies into a fresh plane the mask bits that land inside the cut rectangle. Allows then
 * tests a point against that rectangle and, if there is one, against the copied shape.
 */
#include "gfx/bitmap/clip_region.h"

#include <algorithm>

namespace tembrovia::gfx {

bool ClipRegion::Allows(int32_t x, int32_t y) const {
  // The offsets are taken in 64 bits, so x - rect.x cannot overflow for coordinates near the
  // 32-bit limits.
  const int64_t dx = int64_t{x} - rect.x, dy = int64_t{y} - rect.y;
  if (dx < 0 || dy < 0 || dx >= rect.width || dy >= rect.height) return false;
  if (!shape) return true;
  // The shape is made the size of the rectangle, but this test still keeps Get inside a smaller
  // shape.
  if (dx >= shape->width || dy >= shape->height) return false;
  return shape->Get(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
}

ErrorCode MakeClipRegion(int32_t x, int32_t y, int32_t width, int32_t height,
                         const MaskPlane* mask, int32_t outWidth, int32_t outHeight,
                         ClipRegion& out) {
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  // Example: x = -3, width = 10 and outWidth = 5 give x0 = 0 and x1 = 5, so the rectangle becomes
  // 0..5, 5 pixels wide.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{x} + width, outWidth);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + height, outHeight);
  if (x1 <= x0 || y1 <= y0) return ERR_WRONGUSAGE;
  ClipRegion r;
  r.rect = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
            static_cast<int32_t>(y1 - y0)};
  if (mask) {
    std::unique_ptr<MaskPlane> copy;
    if (ErrorCode e = CreateMaskPlane(r.rect.width, r.rect.height, true, copy)) return e;
    // Mask pixel (mx, my) lies at (x + mx, y + my); bits outside the mask stay clear.
    for (int32_t row = 0; row < r.rect.height; ++row) {
      // Output row r.rect.y + row sits at mask row my. In the example above, output column 0 reads
      // mask column 3.
      const int64_t my = int64_t{r.rect.y} + row - y;
      if (my < 0 || my >= mask->height) continue;
      for (int32_t col = 0; col < r.rect.width; ++col) {
        const int64_t mx = int64_t{r.rect.x} + col - x;
        if (mx >= 0 && mx < mask->width &&
            mask->Get(static_cast<int32_t>(mx), static_cast<int32_t>(my)))
          copy->Set(col, row, true);
      }
    }
    // The shape is held as shared and const, so copies of the region share one read-only mask.
    r.shape = std::shared_ptr<const MaskPlane>(std::move(copy));
  }
  out = std::move(r);
  return ERR_NONE;
}

}  // namespace tembrovia::gfx
