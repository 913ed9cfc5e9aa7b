// How a picture is filled when it is made rather than loaded: one colour, a gradient, or a
// tiled texture. Displays use it for the picture they make for themselves, BGPics for their
// generated pictures and back-fills.
#pragma once

#include <cstdint>
#include <vector>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx {

enum FillStyle : int32_t { kFillNone = 0, kFillColor = 1, kFillGradient = 2, kFillTexture = 3 };

enum GradientStyle : int32_t { kGradientLinear = 2, kGradientRadial = 3, kGradientConical = 4 };

struct GradientStop {
  uint32_t color = 0;     // 0xRRGGBB
  double position = 0.0;  // 0..1
};

constexpr size_t kMaxGradientStops = 64;

struct Gradient {
  int32_t style = kGradientLinear;
  uint32_t startColor = 0;
  uint32_t endColor = 0xFFFFFF;
  double angle = 0.0;  // degrees (linear and conical)
  std::vector<GradientStop> stops;  // none, or 2..64
  double centerX = 0.5;  // fractions of the width and height (radial, conical)
  double centerY = 0.5;
  double balance = 0.5;  // conical without stops
  double border = 0.0;   // radial
};

struct FillDescription {
  int32_t style = kFillColor;
  uint32_t color = 0;
  Gradient gradient;
  int32_t textureBrush = 0;  // brush id of the tile
  int32_t textureX = 0;
  int32_t textureY = 0;
};

// Fills x, y, width x height of dst with the gradient. A null destination writes
// "ERROR! DRAWGRADIENT() CALLED WITH DST=NULL!" to the debug channel. The rectangle is cut
// to the buffer. ERR_MEM when the renderer cannot be set up.
ErrorCode DrawGradient(PixelBuffer* dst, int32_t x, int32_t y, int32_t width, int32_t height,
                       const Gradient& gradient);

// Tiles the whole of dst with the first tile_w x tile_h pixels of tile, shifted left and up
// by the offsets (taken modulo the tile size, so every offset lands inside the tile).
void TileTexture(PixelBuffer& dst, const PixelBuffer& tile, int32_t offset_x, int32_t offset_y);

// Fills the whole buffer. A texture fill needs `tile` (ERR_FINDBRUSH without one, with the
// brush id as error number left to the caller); style 0 leaves the buffer as it is.
ErrorCode RenderFill(PixelBuffer& dst, const FillDescription& fill, const PixelBuffer* tile);

}  // namespace tembrovia::gfx
