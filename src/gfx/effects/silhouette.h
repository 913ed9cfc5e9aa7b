// Soft shadow and border pictures made from a picture's silhouette: a picture of one colour,
// larger by the size on every side, whose alpha plane is the blurred silhouette. Layers build
// their shadows and borders with the same routine.
#pragma once

#include <cstdint>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx::effects {

enum class SilhouetteForm : int32_t { kShadow, kBorder };

// `color` is 0xTTRRGGBB (opacity 255 - T). The result is built completely before it is handed
// over, so `out` may be the old picture of the caller's brush. ERR_WRONGUSAGE for a size below 1,
// ERR_MEM when the new picture (its size computed in 64 bits) cannot be had.
ErrorCode MakeSilhouette(const Bitmap& source, uint32_t color, double size, double sigma,
                         SilhouetteForm form, Bitmap& out);

}  // namespace tembrovia::gfx::effects
