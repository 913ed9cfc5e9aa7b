// Pictures as plain arrays of 0xAARRGGBB words, rows packed without padding.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx {

// width * height words from the stored pixel words. With a mask and mask_as_alpha, the top
// byte becomes 255 where the bit is set and 0 where it is clear; with a mask and without the
// flag, the whole word becomes `color` where the bit is clear. Then with an alpha plane the
// top byte becomes the alpha byte, and where that byte is 0 the low 24 bits are OR-ed with
// `color`. With neither plane the top byte is 255. ERR_MEM.
ErrorCode ExportARGB(const PixelBuffer& buffer, const MaskPlane* mask, const AlphaPlane* alpha,
                     uint32_t color, bool mask_as_alpha, std::vector<uint32_t>& out);

// A new picture holding the words as they are (readers ignore the top byte); with a colour
// key other than -1 also a mask, bit clear where (word & 0xFFFFFF) == key. ERR_WRONGUSAGE
// when words_per_row is below width or `words` holds fewer than
// words_per_row * (height - 1) + width words; a size below 1 is ERR_BADDIMENSIONS; ERR_MEM.
ErrorCode ImportARGB(std::span<const uint32_t> words, int32_t width, int32_t height,
                     int32_t words_per_row, int64_t color_key, Bitmap& out);

}  // namespace tembrovia::gfx
