// Per-pixel colour effects on the first width x height pixels of a picture: grey, threshold,
// invert, solarize, gamma, contrast, modulate, sepia, levels and monochrome.
#pragma once

#include <cstdint>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx::effects {

// 0.587 G + 0.299 R + 0.114 B, summed in that order.
double Intensity(uint32_t rgb);

void GreyPixels(PixelBuffer& px);
// Grey 0..128 becomes black, 129..255 white.
void ThresholdPixels(PixelBuffer& px);
void InvertPixels(PixelBuffer& px);
void Solarize(PixelBuffer& px, int32_t threshold);
// Gammas below 0 count as 0 (every channel 0); all three 1 leaves the picture alone.
void Gamma(PixelBuffer& px, double red, double green, double blue);
// One pass of the sigmoid brightness curve in HSB; false when no pixel changed (so further
// passes would change nothing either).
bool Contrast(PixelBuffer& px, bool increase);
// Brightness, saturation and hue factors (1 = unchanged); all exactly 1 returns at once.
void Modulate(PixelBuffer& px, double brightness, double saturation, double hue);
void Sepia(PixelBuffer& px, int32_t threshold);
// Stretches the levels between the black and white points found from pixel counts: the black
// point is the first level from 0 where the running count passes blackCount, the white point
// the first from 255 where the count from the top passes N - whiteCount. A picture whose points
// coincide or where one cannot be found (a single pixel: nothing passes N - N) is left alone.
void NormalizeLevels(PixelBuffer& px, int64_t blackCount, int64_t whiteCount);
// The 2 % and 99 % levels of sepia and charcoal.
void NormalizeTwoAndNinetyNine(PixelBuffer& px);
// Black and white: threshold without dither; with dither two colours by error diffusion, each
// pixel black or white by the intensity of its colour (so an all-white picture stays white).
ErrorCode Monochrome(PixelBuffer& px, bool dither);

}  // namespace tembrovia::gfx::effects
