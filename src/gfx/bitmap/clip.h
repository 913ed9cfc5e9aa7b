// Clipping of copies and fills before they reach the primitives, which never clip on their
// own terms. All arithmetic is done in 64 bits, so coordinates near the 32-bit bounds and
// sizes of 32768 and more cannot overflow.
#pragma once

#include <cstdint>

namespace tembrovia::gfx {

// A rectangle in destination space: left/top inclusive, right/bottom exclusive.
struct ClipBounds {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  static ClipBounds Of(int32_t width, int32_t height) { return {0, 0, width, height}; }
};

// A copy of width x height pixels from (srcX, srcY) to (dstX, dstY).
struct CopyRect {
  int32_t srcX = 0;
  int32_t srcY = 0;
  int32_t dstX = 0;
  int32_t dstY = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// A destination rectangle (fills).
struct FillRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Cuts the copy so that it reads only inside the source (0,0)-(srcWidth, srcHeight) and
// writes only inside `dst`. A destination edge left of or above the bounds moves the source
// origin by the same amount, and so does a negative source origin move the destination.
// Returns false (and leaves a size of 0) when nothing remains to be drawn.
bool ClipCopy(CopyRect& copy, int32_t srcWidth, int32_t srcHeight, const ClipBounds& dst);

// Cuts a fill to the bounds; false when nothing remains.
bool ClipFill(FillRect& fill, const ClipBounds& dst);

}  // namespace tembrovia::gfx
