// Neighbourhood and geometry effects on a whole Bitmap (pixels with their mask or alpha):
// swirl and water ripple (one call per transition frame), pixelate, oil paint and charcoal.
#pragma once

#include <cstdint>
#include <vector>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx::effects {

// Entry k = sin of k thousandths of a radian, the argument summed in steps of 0.001.
constexpr int32_t kSineEntries = 6300;
const std::vector<double>& SineTable();
const std::vector<double>& CosineTable();

// Twists the picture about its centre by `degrees` (kept within -359..359) fading to nothing at
// the radius.
ErrorCode Swirl(Bitmap& bitmap, int32_t degrees);

struct RippleParams {
  int32_t wavelength = 32;  // below 1 counts as 1
  int32_t amplitude = 1;
  int32_t phase = 0;
  double centerX = 0.5;  // fractions, kept within 0..1
  double centerY = 0.5;
};
// Concentric waves from the centre; the phase moves them (a transition passes its frame).
ErrorCode WaterRipple(Bitmap& bitmap, const RippleParams& params);

// Blocks of size x size take their top-left pixel (and transparency); size 1 changes nothing.
void Pixelate(Bitmap& bitmap, int32_t size);

// Each pixel takes the most frequent intensity's first pixel in its window.
ErrorCode OilPaint(PixelBuffer& px, double radius);

// Grey, edge, blur, levels, invert, grey.
ErrorCode Charcoal(PixelBuffer& px, double radius);

}  // namespace tembrovia::gfx::effects
