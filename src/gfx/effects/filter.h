// The convolution engine shared by the brush effects, the layer filters and the transitions:
// the Gaussian blur in two separable passes and the square kernels of emboss, edge and sharpen.
// All arithmetic is in double precision; channels are clamped to 0..255 and truncated.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx::effects {

enum class FilterKind : int32_t { kBlur, kEmboss, kEdge, kSharpen };

// Odd kernel widths: the one-dimensional rule (blur, edge) and the two-dimensional rule
// (emboss, sharpen, oil paint).
int32_t KernelWidth1D(double radius, double sigma);
int32_t KernelWidth2D(double radius, double sigma);

// The normalised, threefold oversampled Gaussian of width n.
std::vector<double> GaussianKernel(int32_t n, double sigma);

// The n x n kernel (row-major, top row first) of emboss, edge or sharpen, normalised by its sum
// unless the sum vanishes; sigma is used as given (|sigma| <= 1e-10 counts as 1).
std::vector<double> SquareKernel(FilterKind kind, int32_t n, double sigma);

// Filters the first width x height pixels of `pixels` and the bytes of `alpha` (either may be
// null) in place. A negative radius counts as 0; a radius of 0 replaces sigma by 1. A blur with
// |sigma| <= 1e-10 and a square kernel wider or higher than the picture change nothing.
// ERR_MEM when the work rows cannot be had.
ErrorCode FilterBitmap(FilterKind kind, PixelBuffer* pixels, AlphaPlane* alpha, int32_t width,
                       int32_t height, double radius, double sigma);

}  // namespace tembrovia::gfx::effects
