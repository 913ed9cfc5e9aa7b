// Affine transformation (rotation, free transforms) of a rectangle of a picture.
//
// The 2x2 matrix (m0, m1, m2, m3) maps a source point (x, y) to (x*m0 + y*m2, x*m1 + y*m3).
// The result is the bounding box of the mapped rectangle, ceil(extent - 0.5) each way and at
// least 1 by 1, starting at (0, 0). It starts cleared; its transparency plane (an alpha plane
// when the source has one, else a mask; a source mask beside an alpha plane is ignored) is
// zero where nothing was written. Nearest sampling
// copies pixels; smooth sampling interpolates the four neighbours in double precision.
#pragma once

#include <cstdint>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "gfx/bitmap/scale.h"

namespace tembrovia::gfx {

struct Matrix2 {
  double m0 = 1;
  double m1 = 0;
  double m2 = 0;
  double m3 = 1;
};

// The largest result side; bigger bounding boxes are ERR_MEM (as is an area that does not fit
// into a plane).
constexpr int32_t kMaxTransformSide = 1 << 16;

// ERR_WRONGUSAGE for a matrix with a non-finite entry or a determinant of 0, or a source
// rectangle outside the source; ERR_BADDIMENSIONS for an empty source rectangle; ERR_LOCKBMAP
// without source pixels; ERR_MEM. The result's size is out.Width() x out.Height().
ErrorCode TransformBitmap(const ScaleSource& src, const Matrix2& matrix, bool smooth,
                          Bitmap& out);

}  // namespace tembrovia::gfx
