// Pixel operations of brushes: colour changes over the whole picture, single pixels with
// their transparency, and the flood fill. Every position is checked here, so commands can
// pass what the script gave.
#pragma once

#include <cstdint>
#include <span>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx {

// Each channel c becomes c + (((tint - c) * level) >> 8); level is clamped to 0..255.
void TintPixels(PixelBuffer& buffer, uint32_t tint, int32_t level);

// Over the area both pictures share, and where `mask2` (if any) is set, each channel c1 of
// `first` becomes c2 + (((c1 - c2) * (255 - level)) >> 8).
void MixPixels(PixelBuffer& first, const PixelBuffer& second, const MaskPlane* mask2,
               int32_t level);

// Grey from the integer weights 299/587/114 (per mille), truncated.
uint32_t GrayOf(uint32_t rgb);
void GrayPixels(PixelBuffer& buffer);

// pairs: old, new, old, new ... compared on the low 24 bits, tried in order on every pixel,
// so that a replaced pixel meets the later pairs too.
void ReplacePixelColors(PixelBuffer& buffer, std::span<const uint32_t> pairs);

// Every word bit-inverted.
void InvertPixels(PixelBuffer& buffer);

// Every byte of the plane inverted (alpha v becomes 255 - v).
void InvertMaskPlane(MaskPlane& mask);
void InvertAlphaPlane(AlphaPlane& alpha);

// The colour (-1 outside) and the transparency (mask bit, alpha byte, -1 without a plane or
// outside) of one pixel.
struct PixelRead {
  int64_t color = -1;
  int32_t transparency = -1;
};
PixelRead ReadBitmapPixel(const Bitmap& bitmap, int32_t x, int32_t y);

// Writes the low 24 bits of the colour; transparency -1 leaves the plane, otherwise a mask
// bit is cleared for 0 and set for any other value, an alpha byte takes the low byte.
// ERR_NEGCOORDS / ERR_COORDSRANGE outside the picture.
ErrorCode WriteBitmapPixel(Bitmap& bitmap, int32_t x, int32_t y, uint32_t color,
                           int32_t transparency);

// ERR_NEGCOORDS for a negative coordinate, ERR_COORDSRANGE for one at or past the size.
ErrorCode CheckInside(int32_t x, int32_t y, int32_t width, int32_t height);

// Scan-line flood fill from (x, y) up to the border colour, 4-connected, on an explicit stack
// so any picture size is safe. Colours compare on their low 24 bits. A start pixel of the
// border colour fills nothing. ERR_NEGCOORDS / ERR_COORDSRANGE outside, ERR_MEM when the stack cannot grow.
ErrorCode FloodFill(PixelBuffer& buffer, int32_t x, int32_t y, uint32_t border, uint32_t fill);

// An array of width x height 0xAARRGGBB words is needed: sizes above 0 whose product fits
// the picture caps (ERR_BADDIMENSIONS, ERR_MEM), and a table of at least that many entries
// (ERR_WRONGUSAGE).
ErrorCode CheckArraySize(int64_t width, int64_t height, int64_t entries);

}  // namespace tembrovia::gfx
