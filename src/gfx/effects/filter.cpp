#include "gfx/effects/filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>

namespace tembrovia::gfx::effects {
namespace {

constexpr double kTiny = 1e-10;
constexpr int32_t kWidestKernel = 1 << 12;

// One channel of the picture (or the alpha plane) as planar bytes.
struct Plane {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bytes;
  uint8_t* Row(int32_t y) { return bytes.data() + static_cast<size_t>(y) * width; }
};

inline uint8_t ToByte(double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

// Splits the pixels into planes R, G, B (or takes the alpha bytes) and back.
void Split(const PixelBuffer& px, int32_t w, int32_t h, Plane* planes) {
  for (int32_t c = 0; c < 3; ++c) {
    planes[c].width = w;
    planes[c].height = h;
    planes[c].bytes.resize(static_cast<size_t>(w) * h);
  }
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* row = px.Row(y);
    uint8_t* r = planes[0].Row(y);
    uint8_t* g = planes[1].Row(y);
    uint8_t* b = planes[2].Row(y);
    for (int32_t x = 0; x < w; ++x) {
      r[x] = static_cast<uint8_t>(row[x] >> 16);
      g[x] = static_cast<uint8_t>(row[x] >> 8);
      b[x] = static_cast<uint8_t>(row[x]);
    }
  }
}

void Join(const Plane* planes, PixelBuffer& px) {
  for (int32_t y = 0; y < planes[0].height; ++y) {
    uint32_t* row = px.Row(y);
    const size_t at = static_cast<size_t>(y) * planes[0].width;
    for (int32_t x = 0; x < planes[0].width; ++x)
      row[x] = (uint32_t{planes[0].bytes[at + x]} << 16) |
               (uint32_t{planes[1].bytes[at + x]} << 8) | planes[2].bytes[at + x];
  }
}

void FromAlpha(const AlphaPlane& a, int32_t w, int32_t h, Plane& p) {
  p.width = w;
  p.height = h;
  p.bytes.resize(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y) std::copy_n(a.Row(y), w, p.Row(y));
}

void ToAlpha(Plane& p, AlphaPlane& a) {
  for (int32_t y = 0; y < p.height; ++y) std::copy_n(p.Row(y), p.width, a.Row(y));
}

// A row with `pad` copies of its edge bytes on either side, as doubles.
void PaddedRow(const uint8_t* src, int32_t w, int32_t pad, double* out) {
  for (int32_t i = 0; i < pad; ++i) out[i] = src[0];
  for (int32_t x = 0; x < w; ++x) out[pad + x] = src[x];
  for (int32_t i = 0; i < pad; ++i) out[pad + w + i] = src[w - 1];
}

// out[x] = byte(sum over t of k[t] * in[t][x]), the taps added in order from 0 for every
// element, as the definition has it. The sums of a block of 16 outputs stay in registers while
// every tap is added (one broadcast kernel value per tap and block), so each element costs one
// load, one multiply and one add per tap; a wider version runs where the processor has AVX2
// (separate multiply and add, no fused contraction: the same results). The common blur widths
// (3 to 21 taps) run with the kernel in a fixed-size array; wider and square kernels as given.
using Vec4 = double __attribute__((vector_size(32)));
// Four doubles read from any address.
using Vec4Unaligned = double __attribute__((vector_size(32), aligned(8), may_alias));

template <int32_t kTaps>  // 0: as many as `taps` says
[[gnu::always_inline]] inline void DotRowsBody(const double* kernel, int32_t taps,
                                               const double* const* in, int32_t w, uint8_t* out) {
  constexpr int32_t kBlock = 16;
  // A kernel of a width known here lives in a fixed array the loops unroll over.
  std::array<double, kTaps ? kTaps : 1> fixed{};
  const double* k = kernel;
  if constexpr (kTaps != 0) {
    taps = kTaps;
    std::copy_n(kernel, kTaps, fixed.begin());
    k = fixed.data();
  }
  int32_t x = 0;
  for (; x + kBlock <= w; x += kBlock) {
    Vec4 a0{}, a1{}, a2{}, a3{};
    for (int32_t t = 0; t < taps; ++t) {
      const double kt = k[t];
      const double* src = in[t] + x;
      a0 += kt * *reinterpret_cast<const Vec4Unaligned*>(src);
      a1 += kt * *reinterpret_cast<const Vec4Unaligned*>(src + 4);
      a2 += kt * *reinterpret_cast<const Vec4Unaligned*>(src + 8);
      a3 += kt * *reinterpret_cast<const Vec4Unaligned*>(src + 12);
    }
    double acc[kBlock];
    __builtin_memcpy(acc, &a0, sizeof a0);
    __builtin_memcpy(acc + 4, &a1, sizeof a1);
    __builtin_memcpy(acc + 8, &a2, sizeof a2);
    __builtin_memcpy(acc + 12, &a3, sizeof a3);
    for (int32_t j = 0; j < kBlock; ++j) out[x + j] = ToByte(acc[j]);
  }
  for (; x < w; ++x) {
    double acc = 0;
    for (int32_t t = 0; t < taps; ++t) acc += k[t] * in[t][x];
    out[x] = ToByte(acc);
  }
}

__attribute__((target_clones("avx2", "default"))) void DotRows(const double* k, int32_t taps,
                                                               const double* const* in, int32_t w,
                                                               uint8_t* out) {
  switch (taps) {
    case 3: return DotRowsBody<3>(k, taps, in, w, out);
    case 5: return DotRowsBody<5>(k, taps, in, w, out);
    case 7: return DotRowsBody<7>(k, taps, in, w, out);
    case 9: return DotRowsBody<9>(k, taps, in, w, out);
    case 11: return DotRowsBody<11>(k, taps, in, w, out);
    case 13: return DotRowsBody<13>(k, taps, in, w, out);
    case 15: return DotRowsBody<15>(k, taps, in, w, out);
    case 17: return DotRowsBody<17>(k, taps, in, w, out);
    case 19: return DotRowsBody<19>(k, taps, in, w, out);
    case 21: return DotRowsBody<21>(k, taps, in, w, out);
    default: return DotRowsBody<0>(k, taps, in, w, out);
  }
}

// The two separable passes on one plane: rows, then the columns of the rows' result.
void BlurPlane(Plane& p, const std::vector<double>& k) {
  const int32_t n = static_cast<int32_t>(k.size()), half = n / 2, w = p.width, h = p.height;
  std::vector<double> padded(static_cast<size_t>(w) + 2 * half);
  std::vector<const double*> in(static_cast<size_t>(n));
  for (int32_t t = 0; t < n; ++t) in[t] = padded.data() + t;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = p.Row(y);
    PaddedRow(row, w, half, padded.data());
    DotRows(k.data(), n, in.data(), w, row);
  }
  // Columns, in strips narrow enough that a window of n source rows of the strip, as doubles,
  // stays in the first-level cache while every output row of the strip reads it.
  constexpr int32_t kStrip = 128;
  std::vector<double> window(static_cast<size_t>(kStrip) * n);
  Plane out{w, h, std::vector<uint8_t>(p.bytes.size())};
  for (int32_t x0 = 0; x0 < w; x0 += kStrip) {
    const int32_t sw = std::min(kStrip, w - x0);
    auto load = [&](int32_t slot, int32_t sy) {
      const uint8_t* src = p.Row(std::clamp(sy, 0, h - 1)) + x0;
      double* dst = window.data() + static_cast<size_t>(slot) * kStrip;
      for (int32_t x = 0; x < sw; ++x) dst[x] = src[x];
    };
    for (int32_t i = 0; i < n; ++i) load(i, i - half);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t t = 0; t < n; ++t)
        in[t] = window.data() + static_cast<size_t>((y + t) % n) * kStrip;
      DotRows(k.data(), n, in.data(), sw, out.Row(y) + x0);
      load(y % n, y + n - half);  // the slot of the row that leaves the window
    }
  }
  p.bytes.swap(out.bytes);
}

void ConvolvePlane(Plane& p, const std::vector<double>& k, int32_t n) {
  const int32_t half = n / 2, w = p.width, h = p.height;
  const int32_t pw = w + 2 * half;
  std::vector<double> rows(static_cast<size_t>(pw) * h);
  std::vector<const double*> in(static_cast<size_t>(n) * n);
  for (int32_t y = 0; y < h; ++y) PaddedRow(p.Row(y), w, half, rows.data() + static_cast<size_t>(y) * pw);
  Plane out{w, h, std::vector<uint8_t>(p.bytes.size())};
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t v = 0; v < n; ++v) {
      const double* src = rows.data() + static_cast<size_t>(std::clamp(y + v - half, 0, h - 1)) * pw;
      for (int32_t u = 0; u < n; ++u) in[static_cast<size_t>(v) * n + u] = src + u;
    }
    DotRows(k.data(), n * n, in.data(), w, out.Row(y));
  }
  p.bytes.swap(out.bytes);
}

double Gauss1(double u, double sigma) {
  return std::exp(-(u * u) / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * std::numbers::pi));
}

}  // namespace

int32_t KernelWidth1D(double radius, double sigma) {
  if (radius > 0) return static_cast<int32_t>(std::min<double>(2 * std::ceil(radius) + 1, kWidestKernel + 1));
  if (std::fabs(sigma) <= kTiny) return 1;
  for (int32_t w = 5; w < kWidestKernel; w += 2) {
    const int32_t j = w / 2;
    double s = 0;
    for (int32_t u = -j; u <= j; ++u) s += Gauss1(u, sigma);
    const double e = Gauss1(j, sigma) / s;
    if (static_cast<int64_t>(255 * e) < 1) return w - 2;
  }
  return kWidestKernel - 1;
}

int32_t KernelWidth2D(double radius, double sigma) {
  if (radius > 0) return static_cast<int32_t>(std::min<double>(2 * std::ceil(radius) + 1, kWidestKernel + 1));
  for (int32_t w = 5; w < kWidestKernel; w += 2) {
    const int32_t j = w / 2;
    double s = 0;
    for (int32_t v = -j; v <= j; ++v)
      for (int32_t u = -j; u <= j; ++u)
        s += std::exp(-(u * u + v * v) / (2 * sigma * sigma)) /
             (2 * std::numbers::pi * sigma * sigma);
    const double e = Gauss1(j, sigma) / s;
    if (e < 1.0 / 255) return w - 2;
  }
  return kWidestKernel - 1;
}

std::vector<double> GaussianKernel(int32_t n, double sigma) {
  std::vector<double> k(static_cast<size_t>(n), 0.0);
  const int32_t reach = 3 * n / 2;
  for (int32_t t = -reach; t <= reach; ++t)
    k[static_cast<size_t>((t + reach) / 3)] +=
        std::exp(-static_cast<double>(t) * t / (18 * sigma * sigma)) /
        (sigma * std::sqrt(2 * std::numbers::pi));
  double sum = 0;
  for (double v : k) sum += v;
  for (double& v : k) v /= sum;
  return k;
}

std::vector<double> SquareKernel(FilterKind kind, int32_t n, double sigma) {
  const double s = std::fabs(sigma) <= kTiny ? 1.0 : sigma;
  const int32_t j = n / 2;
  std::vector<double> k(static_cast<size_t>(n) * n);
  double computed = 0;
  for (int32_t v = -j; v <= j; ++v)
    for (int32_t u = -j; u <= j; ++u) {
      const double g = std::exp(-(u * u + v * v) / (2 * s * s)) / (2 * std::numbers::pi * s * s);
      double& e = k[static_cast<size_t>(v + j) * n + (u + j)];
      switch (kind) {
        case FilterKind::kEmboss:
          e = (u == -v) ? ((u < 0 || v < 0) ? -8 * g : 8 * g) : 0.0;
          break;
        case FilterKind::kEdge:
          e = (u == 0 && v == 0) ? static_cast<double>(n) * n - 1 : -1.0;
          break;
        default:
          e = -g;
          computed += e;
          break;
      }
    }
  if (kind == FilterKind::kSharpen) k[static_cast<size_t>(j) * n + j] = -2 * computed;
  double sum = 0;
  for (double v : k) sum += v;
  if (std::fabs(sum) > kTiny)
    for (double& v : k) v /= sum;
  return k;
}

ErrorCode FilterBitmap(FilterKind kind, PixelBuffer* pixels, AlphaPlane* alpha, int32_t width,
                       int32_t height, double radius, double sigma) {
  if (width < 1 || height < 1) return ERR_NONE;
  if (pixels && (pixels->bytesPerPixel != 4 || pixels->width < width || pixels->height < height))
    return ERR_LOCKBMAP;
  if (alpha && (alpha->width < width || alpha->height < height)) alpha = nullptr;
  if (!(radius > 0)) {
    radius = 0;
    sigma = 1;
  }
  try {
    std::vector<double> kernel;
    int32_t n = 0;
    if (kind == FilterKind::kBlur) {
      if (std::fabs(sigma) <= kTiny) return ERR_NONE;
      n = KernelWidth1D(radius, sigma);
      kernel = GaussianKernel(n, sigma);
    } else {
      n = kind == FilterKind::kEdge ? KernelWidth1D(radius, 0.5) : KernelWidth2D(radius, sigma);
      if (n > width || n > height) return ERR_NONE;
      kernel = SquareKernel(kind, n, sigma);
    }
    auto run = [&](Plane& p) {
      if (kind == FilterKind::kBlur) BlurPlane(p, kernel);
      else ConvolvePlane(p, kernel, n);
    };
    // Every plane is filtered before any is written back, so running out of memory half way
    // leaves the picture as it was.
    Plane planes[3], alphaPlane;
    if (pixels) Split(*pixels, width, height, planes);
    if (alpha) FromAlpha(*alpha, width, height, alphaPlane);
    if (pixels)
      for (Plane& p : planes) run(p);
    if (alpha) run(alphaPlane);
    if (pixels) Join(planes, *pixels);
    if (alpha) ToAlpha(alphaPlane, *alpha);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  return ERR_NONE;
}

}  // namespace tembrovia::gfx::effects
