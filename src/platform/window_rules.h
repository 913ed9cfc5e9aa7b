// What both window backends decide alike: valid sizes and pictures, placement, hit regions.
#pragma once

#include <optional>
#include <span>

#include "platform/window_system.h"

namespace tembrovia {

constexpr int kMaxWindowSide = 16384;

inline bool ValidWindowSize(int width, int height) {
  return width >= 1 && height >= 1 && width <= kMaxWindowSide && height <= kMaxWindowSide;
}

// A 1-bit mask of rows of bytesPerRow bytes that the span holds whole.
inline bool ValidMask(std::span<const uint8_t> bits, int width, int height, int bytesPerRow) {
  return ValidWindowSize(width, height) && bytesPerRow >= (width + 7) / 8 &&
         bits.size() >= static_cast<size_t>(bytesPerRow) * static_cast<size_t>(height);
}

inline bool ValidPicture(const PresentPicture& picture) {
  return picture.pixels != nullptr && ValidWindowSize(picture.width, picture.height) &&
         picture.stride >= picture.width;
}

// The first region containing (x, y) that acts on a window of these flags: drag regions
// unless kWindowFixed, resize regions only with kWindowSizeable. None: normal client area.
std::optional<HitKind> HitTestRegions(std::span<const HitRegion> regions, uint32_t flags, int x,
                                      int y);

// The position of a window's client area from a spec's x and y (kWindowCentered centres the
// framed window on the work area).
PixelRect PlaceClient(const WindowSpec& spec, const PixelRect& workArea, const FrameExtents& frame);

}  // namespace tembrovia
