// Resizing a rectangle of a picture: nearest neighbour or bilinear.
//
// Nearest: rx = srcWidth / dstWidth and ry = srcHeight / dstHeight in single precision;
// column j takes source column (j * (int)(rx * 65536)) >> 16, rows follow a running
// single-precision sum of ry (clamped to the last source row, so drift never reaches past
// it). Mask and alpha planes are resampled with the same columns and rows.
//
// Bilinear: 16.16 steps ((size << 16) - 65536) / dstSize, so the last destination pixel stays
// left of (above) the last source column (row); each channel is interpolated with integer
// multiplies and arithmetic shifts. The alpha plane is interpolated the same way, the mask
// plane sampled at the integer positions. A source one pixel wide or high never reads a
// neighbour outside the rectangle. The position tables are kept between calls (per thread)
// and only grow.
//
// Every position product is computed in 64 bits.
#pragma once

#include <cstdint>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx {

struct ScaleSource {
  const PixelBuffer* pixels = nullptr;
  const MaskPlane* mask = nullptr;    // optional
  const AlphaPlane* alpha = nullptr;  // optional
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// ERR_LOCKBMAP without usable source pixels, ERR_BADDIMENSIONS for an empty rectangle,
// ERR_WRONGUSAGE for a rectangle that leaves the source or one of its planes.
ErrorCode CheckScaleSource(const ScaleSource& src);

// A new picture of dstWidth x dstHeight, with a mask and/or alpha plane when the source has
// them; the padding of the new buffer is zeroed. ERR_BADDIMENSIONS for a size below 1,
// ERR_WRONGUSAGE for a source rectangle outside the source, ERR_LOCKBMAP without source
// pixels, ERR_MEM (nothing half-built is left in `out`).
ErrorCode ScaleBitmap(const ScaleSource& src, int32_t dstWidth, int32_t dstHeight, bool smooth,
                      Bitmap& out);

// Writes the scaled pixels into the top-left dstWidth x dstHeight of an existing buffer
// (no planes are produced). Besides the errors above, ERR_WRONGUSAGE when that size does not
// fit into `dst`.
ErrorCode ScaleBitmapInto(const ScaleSource& src, int32_t dstWidth, int32_t dstHeight,
                          bool smooth, PixelBuffer& dst);

}  // namespace tembrovia::gfx
