// GIF decoding into frames: the logical screen, and for every image its rectangle, colour
// table, graphic control values and LZW-decoded indices (interlaced rows put in order). The
// picture reader composes the first frame; the anim reader takes them all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/error_codes.h"

namespace tembrovia::formats {

struct GifFrame {
  int32_t x = 0, y = 0, width = 0, height = 0;  // on the screen: x + width <= screen width
  std::array<uint32_t, 256> palette{};  // 0x00RRGGBB; local table, else the global one
  int32_t paletteSize = 0;
  int32_t transparentIndex = -1;
  int32_t delay = 0;     // hundredths of a second
  int32_t disposal = 0;
  std::vector<uint8_t> indices;  // width * height, rows in display order
};

struct GifImage {
  int32_t width = 0, height = 0;
  std::array<uint32_t, 256> globalPalette{};
  int32_t globalSize = 0;  // 0: no global table
  int32_t backgroundIndex = 0;
  std::vector<GifFrame> frames;
};

// Decodes up to `maxFrames` frames. A frame is cut to the part on the logical screen (none
// of it for a frame wholly outside: width and height 0); a transparent index beyond the
// colour table is dropped (-1). ERR_LOADPICTURE2 without a GIF signature; ERR_IMAGEERROR for
// corrupt data: an empty frame rectangle, an LZW code size above 11, an invalid code, too few
// pixels, a screen or frame past the pixel cap, frames past kMaxPictureBytes in all.
ErrorCode DecodeGif(const uint8_t* data, size_t size, size_t maxFrames, GifImage& image);

// LZW-decodes `count` indices from the joined data sub-blocks (exposed for the benchmark).
ErrorCode DecodeGifLzw(const uint8_t* data, size_t size, int minimumCodeSize, uint8_t* out, size_t count);

}  // namespace tembrovia::formats
