// Geometric distortions of a whole picture: perspective, arc, polar and barrel. Each maps
// every destination pixel back into the source and samples there, either the nearest pixel or
// (smooth) an elliptical weighted average that follows the local scale of the mapping.
#pragma once

#include <cstdint>
#include <span>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx::effects {

// The method numbers as the engine knows them.
enum class DistortMethod : int32_t { kPerspective = 4, kArc = 9, kPolar = 10, kBarrel = 12 };

// Most numbers a method takes (perspective 8, arc 4, polar 6, barrel 10).
int32_t DistortMaxNumbers(DistortMethod method);

// Makes the distorted picture of `source` (pixels with an optional mask or alpha plane) into
// `out`, which is replaced only when the whole new picture is made, so `out` may be the caller's
// old picture. The count of `numbers` matters (see the methods):
//   perspective  x1, y1 .. x4, y4: where the corners (0,0), (w,0), (w,h), (0,h) go
//   arc          angle[, rotate[, top radius[, bottom radius]]] (degrees, pixels)
//   polar        [rmax, rmin[, cx, cy[, start[, end]]]] (rmax 0: nearest edge, -1: farthest
//                corner; angles in degrees)
//   barrel       A, B, C[, D][, X, Y] or Ax, Bx, Cx, Dx, Ay, By, Cy, Dy[, X, Y]
// Perspective, arc and polar give a picture covering the mapped source; barrel keeps the size.
// The result has a mask (bit set where the sample is visible) when the source had a mask, or
// had no transparency and `smooth` is off; else an alpha plane.
// ERR_WRONGUSAGE for a bad count, a singular perspective, a non-positive arc angle or top
// radius, bad polar radii, or a mapping whose bounds are not finite; ERR_MEM for a result that
// is too large or cannot be had; ERR_LOCKBMAP when the source has no 4-byte pixels.
ErrorCode DistortBitmap(DistortMethod method, std::span<const double> numbers,
                        const Bitmap& source, bool smooth, Bitmap& out);

}  // namespace tembrovia::gfx::effects
