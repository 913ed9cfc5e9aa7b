// QuantizeColors: reduces a 32-bit picture to at most 256 palette colours and one index per
// pixel (median cut over a 32 x 64 x 32 histogram, optional Floyd-Steinberg dithering). The GIF
// picture saver, the GIF anim writer and the dithered monochrome conversion share it.
#pragma once

#include <array>
#include <cstdint>

#include "common/error_codes.h"

namespace tembrovia::gfx {

// The pixels to reduce: 32-bit words 0x??RRGGBB (the top byte is ignored).
struct QuantizeSource {
  const uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pixelsPerRow = 0;  // distance between rows in words
};

struct QuantizeRequest {
  int32_t colours = 256;          // wanted count, lowered to 256 (255 with a transparent colour)
  int64_t transparent = -1;       // 0xRRGGBB of pixels that take the transparent index, or -1
  bool dither = false;            // Floyd-Steinberg error diffusion
};

struct QuantizeResult {
  std::array<uint32_t, 256> palette{};  // 0x00RRGGBB
  int32_t colours = 0;                   // quantised colours (the transparent entry excluded)
  int32_t transparentIndex = -1;         // == colours when a transparent colour was given
  int32_t Entries() const { return colours + (transparentIndex >= 0 ? 1 : 0); }
};

// `indices` receives width * height bytes, rows packed without padding. ERR_BADDIMENSIONS for
// an empty picture or a request below 1 colour, ERR_MEM when the work tables cannot be had.
ErrorCode QuantizeColors(const QuantizeSource& source, const QuantizeRequest& request,
                         uint8_t* indices, QuantizeResult& result);

}  // namespace tembrovia::gfx
