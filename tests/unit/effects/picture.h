// Small pictures for the effect tests.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx::effects::testing {

// A fixed seed gives std::mt19937 the same sequence, so two calls with equal arguments give equal
// pictures, one to filter and one to keep. The top byte is always 0.
inline std::unique_ptr<PixelBuffer> RandomPicture(int32_t w, int32_t h, uint32_t seed) {
  std::unique_ptr<PixelBuffer> px;
  CreatePixelBuffer(w, h, px);
  std::mt19937 rng(seed);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) px->At(x, y) = rng() & 0xFFFFFF;
  return px;
}

inline std::unique_ptr<PixelBuffer> FlatPicture(int32_t w, int32_t h, uint32_t color) {
  std::unique_ptr<PixelBuffer> px;
  CreatePixelBuffer(w, h, px);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) px->At(x, y) = color;
  return px;
}

// Channel 0 is red, 1 green and 2 blue.
inline int32_t Channel(uint32_t p, int32_t c) { return (p >> (16 - 8 * c)) & 0xFF; }

// The blur kernel written out from its definition: threefold oversampling, then normalised.
inline std::vector<double> ReferenceGaussian(int32_t n, double sigma) {
  std::vector<double> k(n, 0.0);
  // For n = 7, t runs from -10 to 10, and each group of three samples adds into one entry. The
  // exponent equals -(t/3)^2 / (2 sigma^2), so t / 3 is the position in taps.
  for (int32_t t = -(3 * n / 2); t <= 3 * n / 2; ++t)
    k[(t + 3 * n / 2) / 3] += std::exp(-double(t) * t / (18 * sigma * sigma)) /
                              (sigma * std::sqrt(2 * std::numbers::pi));
  double sum = 0;
  for (double v : k) sum += v;
  for (double& v : k) v /= sum;
  return k;
}

}  // namespace tembrovia::gfx::effects::testing
