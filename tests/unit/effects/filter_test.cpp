/*
 * Checks the blur, emboss, sharpen and edge filters against sums written out here rather than
 * against stored numbers. Each test fills two pictures from one seed, filters one and computes the
 * expected values from the untouched copy. Reading outside the picture repeats its edge pixels.
 * Every result is truncated into 0..255 by the same Clamp. The blur is checked as a horizontal
 * pass, then a vertical pass over the truncated bytes of the first pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effects/picture.h"
#include "gfx/effects/filter.h"

namespace tembrovia::gfx::effects {
namespace {

using testing::Channel;
using testing::FlatPicture;
using testing::RandomPicture;
using testing::ReferenceGaussian;

// Truncates rather than rounds, so 12.9 gives 12 and anything at or below 0 gives 0; the filters
// must truncate the same way for the exact comparisons to hold.
uint8_t Clamp(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(v); }

// Channel c of the picture after the two passes, edges repeated.
std::vector<uint8_t> ReferenceBlur(const PixelBuffer& px, int32_t c, const std::vector<double>& k) {
  // The rows buffer holds bytes, not doubles, so what the first pass loses by truncation carries
  // into the second pass.
  const int32_t w = px.width, h = px.height, n = static_cast<int32_t>(k.size());
  std::vector<uint8_t> rows(w * h), out(w * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      double s = 0;
      for (int32_t i = 0; i < n; ++i)
        s += k[i] * Channel(px.At(std::clamp(x + i - n / 2, 0, w - 1), y), c);
      rows[y * w + x] = Clamp(s);
    }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      double s = 0;
      for (int32_t i = 0; i < n; ++i) s += k[i] * rows[std::clamp(y + i - n / 2, 0, h - 1) * w + x];
      out[y * w + x] = Clamp(s);
    }
  return out;
}

// Sigma 1 gives 7 taps and sigma 0.5 gives 3 taps under both rules; a given radius overrides the
// sigma.
TEST(Kernel, WidthsOfTheTwoRules) {
  EXPECT_EQ(KernelWidth1D(0, 1), 7);
  EXPECT_EQ(KernelWidth2D(0, 1), 7);
  EXPECT_EQ(KernelWidth1D(0, 0.5), 3);
  EXPECT_EQ(KernelWidth2D(0, 0.5), 3);
  // A fractional radius rounds up: 2.2 gives 2 * 3 + 1 = 7 taps, as 3.5 gives 9 in the wide blur
  // below.
  EXPECT_EQ(KernelWidth1D(2.2, 1), 7);
  EXPECT_EQ(KernelWidth1D(10, 3), 21);
  // Radius 0 with sigma 0 leaves a single tap.
  EXPECT_EQ(KernelWidth1D(0, 0), 1);
  // Exact equality, so the kernel must be built with the same threefold oversampling and
  // normalisation as the reference.
  EXPECT_EQ(GaussianKernel(7, 1.0), ReferenceGaussian(7, 1.0));
}

TEST(FilterBitmap, BlurIsTheExactTwoPassGaussian) {
  auto px = RandomPicture(9, 6, 1);
  auto copy = RandomPicture(9, 6, 1);
  // One opaque byte in an otherwise zero alpha plane, so how far the blur spreads it can be read
  // off directly.
  std::unique_ptr<AlphaPlane> alpha;
  ASSERT_EQ(CreateAlphaPlane(9, 6, true, alpha), ERR_NONE);
  alpha->Row(2)[4] = 255;
  // The alpha plane goes through the same call as the pixels and is blurred with the same kernel.
  ASSERT_EQ(FilterBitmap(FilterKind::kBlur, px.get(), alpha.get(), 9, 6, 0, 5), ERR_NONE);
  const std::vector<double> k = ReferenceGaussian(7, 1.0);  // radius 0: sigma 1 whatever given
  for (int32_t c = 0; c < 3; ++c) {
    const std::vector<uint8_t> expected = ReferenceBlur(*copy, c, k);
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 9; ++x)
        ASSERT_EQ(Channel(px->At(x, y), c), expected[y * 9 + x]) << c << " " << x << "," << y;
  }
  // The single opaque alpha byte spreads as the kernel's outer product.
  EXPECT_EQ(alpha->Row(2)[4], Clamp(Clamp(255 * k[3]) * k[3]));
  // Row 0 is two rows above the opaque byte: the vertical tap with 0 + i - 3 = 2 is i = 5, while
  // column 4 keeps the centre tap k[3] from the horizontal pass.
  EXPECT_EQ(alpha->Row(0)[4], Clamp(Clamp(255 * k[3]) * k[5]));
}

TEST(FilterBitmap, WideBlurIsExactInEveryBlockAndStrip) {
  // Wider than the blocks of sixteen and the column strips of 128, with a ragged end, and a
  // kernel from a radius (width 2 * 4 + 1, sigma 1.5).
  const int32_t w = 277, h = 13;
  auto px = RandomPicture(w, h, 11);
  auto copy = RandomPicture(w, h, 11);
  // No alpha plane is passed, and only the three colour channels are checked.
  ASSERT_EQ(FilterBitmap(FilterKind::kBlur, px.get(), nullptr, w, h, 3.5, 1.5), ERR_NONE);
  const std::vector<double> k = ReferenceGaussian(9, 1.5);
  for (int32_t c = 0; c < 3; ++c) {
    const std::vector<uint8_t> expected = ReferenceBlur(*copy, c, k);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        ASSERT_EQ(Channel(px->At(x, y), c), expected[y * w + x]) << c << " " << x << "," << y;
  }
}

// A radius with sigma 0 must leave every pixel as it was. The command test shows that radius 0
// with sigma 0 still blurs with sigma 1.
TEST(FilterBitmap, BlurWithRadiusAndVanishingSigmaChangesNothing) {
  auto px = RandomPicture(5, 5, 2);
  auto copy = RandomPicture(5, 5, 2);
  ASSERT_EQ(FilterBitmap(FilterKind::kBlur, px.get(), nullptr, 5, 5, 2, 0), ERR_NONE);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(px->At(x, y), copy->At(x, y));
}

// The edge kernel sums to zero. Because edges are repeated, every window over a flat picture is
// flat, so every channel of every pixel comes to 0.
TEST(FilterBitmap, EdgeOfAFlatPictureIsBlack) {
  auto px = FlatPicture(6, 6, 0x8040C0);
  ASSERT_EQ(FilterBitmap(FilterKind::kEdge, px.get(), nullptr, 6, 6, 0, 1), ERR_NONE);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(px->At(x, y), 0u);
}

TEST(FilterBitmap, SquareKernelsConvolveExactly) {
  for (const int32_t w : {8, 53}) {
    for (FilterKind kind : {FilterKind::kEmboss, FilterKind::kSharpen, FilterKind::kEdge}) {
      auto px = RandomPicture(w, 8, 3);
      auto copy = RandomPicture(w, 8, 3);
      // Edge uses a 3 x 3 kernel; emboss and sharpen use 7 x 7 at sigma 1.
      const int32_t n = kind == FilterKind::kEdge ? 3 : 7;
      // The kernel from its definition, sigma 1.
      std::vector<double> k(n * n);
      double computed = 0;
      const int32_t j = n / 2;
      for (int32_t v = -j; v <= j; ++v)
        for (int32_t u = -j; u <= j; ++u) {
          const double g = std::exp(-(u * u + v * v) / 2.0) / (2 * std::numbers::pi);
          double e = 0;
          // Each off-centre cell of the anti-diagonal u = -v has one negative coordinate and gets
          // -8g; only the centre gets +8g; all other cells are 0.
          if (kind == FilterKind::kEmboss) e = u == -v ? ((u < 0 || v < 0) ? -8 * g : 8 * g) : 0;
          // Centre n * n - 1 = 8 for n = 3 and -1 elsewhere, so the sum is 0 and the kernel is not
          // rescaled.
          if (kind == FilterKind::kEdge) e = (u == 0 && v == 0) ? n * n - 1 : -1;
          if (kind == FilterKind::kSharpen) computed += (e = -g);
          k[(v + j) * n + u + j] = e;
        }
      // The centre becomes twice the Gaussian sum S, so the total is S + g(0,0) > 0, and the
      // division below brings it to 1.
      if (kind == FilterKind::kSharpen) k[j * n + j] = -2 * computed;
      double sum = 0;
      for (double v : k) sum += v;
      // The threshold keeps the zero-sum edge kernel from being divided by zero.
      if (std::fabs(sum) > 1e-10)
        for (double& v : k) v /= sum;
      ASSERT_EQ(FilterBitmap(kind, px.get(), nullptr, w, 8, 0, 1), ERR_NONE);
      for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < w; ++x)
          for (int32_t c = 0; c < 3; ++c) {
            double s = 0;
            for (int32_t v = 0; v < n; ++v)
              for (int32_t u = 0; u < n; ++u)
                s += k[v * n + u] * Channel(copy->At(std::clamp(x + u - j, 0, w - 1),
                                                     std::clamp(y + v - j, 0, 7)),
                                            c);
            ASSERT_EQ(Channel(px->At(x, y), c), Clamp(s)) << int(kind) << " " << x << "," << y;
          }
    }
  }
}

// Sharpen at sigma 1 is 7 taps wide and this picture is only 5 wide, so the filter must return
// success and leave every pixel as it was.
TEST(FilterBitmap, KernelWiderThanThePictureChangesNothing) {
  auto px = RandomPicture(5, 9, 4);
  auto copy = RandomPicture(5, 9, 4);
  ASSERT_EQ(FilterBitmap(FilterKind::kSharpen, px.get(), nullptr, 5, 9, 0, 1), ERR_NONE);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(px->At(x, y), copy->At(x, y));
}

}  // namespace
}  // namespace tembrovia::gfx::effects
