/*
 * Copies a rectangle of the desktop into a new PixelBuffer. The requested area is intersected with
 * the desktop bounds, and the window system is asked for those pixels as one packed array. The
 * rows are then copied into a fresh buffer, which replaces `out` only once it is complete.
 */
#include "gfx/display/desktop_picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tembrovia::gfx {

ErrorCode GrabDesktopPicture(WindowSystem& windows, PixelRect area,
                             std::unique_ptr<PixelBuffer>& out) {
  // `out` is emptied first, so after any failure it holds nothing.
  out.reset();
  const PixelRect desktop = windows.DesktopBounds();
  // The edges are worked out in 64 bits so that x + width cannot overflow.
  const int64_t left = std::max<int64_t>(area.x, desktop.x);
  const int64_t top = std::max<int64_t>(area.y, desktop.y);
  const int64_t right = std::min<int64_t>(int64_t{area.x} + area.width,
                                          int64_t{desktop.x} + desktop.width);
  const int64_t bottom = std::min<int64_t>(int64_t{area.y} + area.height,
                                           int64_t{desktop.y} + desktop.height);
  if (right <= left || bottom <= top) return ERR_WRONGUSAGE;
  const PixelRect cut{static_cast<int>(left), static_cast<int>(top),
                      static_cast<int>(right - left), static_cast<int>(bottom - top)};
  std::vector<uint32_t> pixels;
  if (!windows.GrabDesktop(cut, pixels)) return ERR_SYSIMAGE;
  std::unique_ptr<PixelBuffer> buffer;
  if (ErrorCode e = CreatePixelBuffer(cut.width, cut.height, buffer)) return e;
  for (int y = 0; y < cut.height; ++y) {
    // The grabbed array has no row padding, so row y starts at y * width. Copying row by row
    // through Row(y) keeps to the buffer's own layout.
    std::memcpy(buffer->Row(y), pixels.data() + size_t(y) * size_t(cut.width),
                size_t(cut.width) * 4);
  }
  ClearPixelBuffer(*buffer, true);
  out = std::move(buffer);
  return ERR_NONE;
}

}  // namespace tembrovia::gfx
