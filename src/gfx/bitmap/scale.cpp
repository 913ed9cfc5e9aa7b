/*
 * Scales a rectangle of a bitmap, with its mask and alpha if present, to a new size. The public
 * entry points validate the source and destination and allocate or check the target. Scale then
 * picks nearest-neighbour or bilinear filtering. Both filters precompute per-column source
 * positions into thread-local tables that persist across calls. The bilinear path reads the right
 * and lower neighbour of each pixel, relying on the buffer's row padding and spare row, and on x86
 * it handles two pixels per SSE2 step before a scalar loop finishes the row.
 */
#include "gfx/bitmap/scale.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
// Defined only where SSE2 is available: on every x86-64 target, and on 32-bit x86 when the
// compiler enables SSE2.
#define TEMBROVIA_X86_VECTORS 1
#include <emmintrin.h>
#endif

namespace tembrovia::gfx {
namespace {

// The position tables, kept between calls and only ever grown.
struct ScaleTables {
  std::vector<int32_t> frac_x, advance_x, frac_y, advance_y, columns;
};
// There is one set of tables per thread, so concurrent scales on different threads do not share
// them. They are never shrunk.
thread_local ScaleTables tables;

bool Grow(std::vector<int32_t>& table, int32_t entries) {
  // Tables large enough from an earlier call are reused without reallocating.
  if (table.size() >= static_cast<size_t>(entries)) return true;
  try {
    table.resize(static_cast<size_t>(entries));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Where the result goes.
struct Target {
  PixelBuffer* pixels;
  MaskPlane* mask;    // null: not produced
  AlphaPlane* alpha;  // null: not produced
  int32_t width;
  int32_t height;
};

// ---- nearest ----

ErrorCode ScaleNearest(const ScaleSource& src, const Target& t) {
  if (!Grow(tables.columns, t.width)) return ERR_MEM;
  int32_t* cols = tables.columns.data();
  const float rx = static_cast<float>(src.width) / static_cast<float>(t.width);
  const float ry = static_cast<float>(src.height) / static_cast<float>(t.height);
  // The ratio is converted to 16.16 fixed point. Example: source 3 and destination 6 give rx = 0.5
  // and step 32768, so the columns are 0, 0, 1, 1, 2, 2.
  const int64_t step_x = static_cast<int64_t>(rx * 65536.0f);
  for (int32_t j = 0; j < t.width; ++j) {
    // The clamp keeps rounding in the step from picking a column past the last source pixel.
    cols[j] = static_cast<int32_t>(std::min<int64_t>((j * step_x) >> 16, src.width - 1));
  }
  const size_t row_bytes = static_cast<size_t>(t.width) * 4;
  float sum = 0;
  int32_t previous = -1;
  for (int32_t y = 0; y < t.height; ++y) {
    // Single-precision drift must not reach one row past the end.
    const int32_t sy = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(sum),
                                                              src.height - 1));
    // The row position accumulates in float; the clamp before it is what bounds the result.
    sum = sum + ry;
    uint32_t* d = t.pixels->Row(y);
    // When downsizing is not happening and two destination rows map to the same source row, the
    // finished previous row is copied instead of gathered again.
    if (sy == previous) {
      std::memcpy(d, t.pixels->Row(y - 1), row_bytes);
    } else {
      const uint32_t* s = src.pixels->Row(src.y + sy) + src.x;
      int32_t j = 0;
      // This unrolled loop does eight pixels per pass, and the loop after it takes the remaining
      // up to seven.
      for (; j + 8 <= t.width; j += 8) {
        d[j] = s[cols[j]];
        d[j + 1] = s[cols[j + 1]];
        d[j + 2] = s[cols[j + 2]];
        d[j + 3] = s[cols[j + 3]];
        d[j + 4] = s[cols[j + 4]];
        d[j + 5] = s[cols[j + 5]];
        d[j + 6] = s[cols[j + 6]];
        d[j + 7] = s[cols[j + 7]];
      }
      for (; j < t.width; ++j) d[j] = s[cols[j]];
    }
    previous = sy;
    if (t.mask) {
      for (int32_t j = 0; j < t.width; ++j) {
        // The mask is sampled at the same source pixel as the colour.
        t.mask->Set(j, y, src.mask->Get(src.x + cols[j], src.y + sy));
      }
    }
    if (t.alpha) {
      const uint8_t* a = src.alpha->Row(src.y + sy) + src.x;
      uint8_t* da = t.alpha->Row(y);
      for (int32_t j = 0; j < t.width; ++j) da[j] = a[cols[j]];
    }
  }
  return ERR_NONE;
}

// ---- bilinear ----

// frac[i] and advance[i] for i = 0..count, stepping by `step` in 16.16.
void FillSteps(int32_t* frac, int32_t* advance, int32_t count, int64_t step) {
  // Only the fraction is carried forward, and each advance is the whole-pixel part of fraction
  // plus step. Example: step 0x18000 (1.5) gives frac and advance pairs of 0/0, 0x8000/1, then
  // 0/2.
  int64_t pos = 0;
  for (int32_t i = 0; i <= count; ++i) {
    frac[i] = static_cast<int32_t>(pos & 0xFFFF);
    advance[i] = static_cast<int32_t>(pos >> 16);
    pos = step + (pos & 0xFFFF);
  }
}

// This spaces (srcSize - 1) source intervals over dstSize pixels. Example: source 3 and
// destination 4 give 2 * 65536 / 4 = 32768, which is half a pixel per step.
int64_t BilinearStep(int32_t srcSize, int32_t dstSize) {
  return static_cast<int64_t>((static_cast<double>(int64_t{srcSize} << 16) - 65536.0) /
                              static_cast<double>(dstSize));
}

// f is a 16.16 fraction in 0..65535. Example: a = 0, b = 255 and f = 32768 give 127.
inline int32_t Lerp16(int32_t a, int32_t b, int32_t f) { return a + (((b - a) * f) >> 16); }

inline uint32_t BilinearPixel(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11,
                              int32_t fx, int32_t fy) {
  uint32_t out = 0;
  // Shifts 0, 8 and 16 handle blue, green and red. The top byte of the result stays 0.
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t top = Lerp16((p00 >> shift) & 0xFF, (p01 >> shift) & 0xFF, fx);
    const int32_t bottom = Lerp16((p10 >> shift) & 0xFF, (p11 >> shift) & 0xFF, fx);
    out |= static_cast<uint32_t>(Lerp16(top, bottom, fy) & 0xFF) << shift;
  }
  return out;
}

// One destination row from source rows s0 (upper) and s1 (lower); `right` is 1, or 0 for a
// one-pixel-wide source so that no neighbour outside it is read.
void BilinearRowScalar(uint32_t* d, const uint32_t* s0, const uint32_t* s1, int32_t right,
                       const int32_t* cols, const int32_t* frac, int32_t from, int32_t count,
                       int32_t fy) {
  for (int32_t j = from; j < count; ++j) {
    const int32_t x = cols[j];
    // With right = 0 the same column stands in as its own neighbour.
    d[j] = BilinearPixel(s0[x], s0[x + right], s1[x], s1[x + right], frac[j], fy);
  }
}

#ifdef TEMBROVIA_X86_VECTORS

// a + floor((b - a) * f / 65536) in 16-bit lanes for f in 0..65535: mulhi takes f as signed,
// which is f - 65536 for f >= 32768, so (b - a) is added back there (`high` all ones).
inline __m128i Lerp16x8(__m128i a, __m128i b, __m128i f, __m128i high) {
  const __m128i diff = _mm_sub_epi16(b, a);
  // Example: diff = 100 and f = 49152 (0.75). mulhi sees -16384 and gives -25; adding diff back
  // gives 75, which is 100 * 0.75.
  return _mm_add_epi16(_mm_add_epi16(a, _mm_mulhi_epi16(diff, f)), _mm_and_si128(diff, high));
}

// Two pixels per step; needs a source at least two pixels wide (x + 1 inside it).
int32_t BilinearRowSse2(uint32_t* d, const uint32_t* s0, const uint32_t* s1,
                        const int32_t* cols, const int32_t* frac, int32_t count, int32_t fy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i fyv = _mm_set1_epi16(static_cast<int16_t>(fy));
  // These lanes are all ones when the fraction is 32768 or more, which selects the diff correction
  // in Lerp16x8.
  const __m128i fyh = _mm_srai_epi16(fyv, 15);
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  int32_t j = 0;
  for (; j + 2 <= count; j += 2) {
    const int32_t xa = cols[j], xb = cols[j + 1];
    // Each 64-bit load takes pixel x and its right neighbour x + 1, which is why this path needs
    // right = 1.
    const __m128i top = _mm_unpacklo_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s0 + xa)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s0 + xb)));  // p00a p00b p01a p01b
    const __m128i bottom = _mm_unpacklo_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s1 + xa)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s1 + xb)));
    __m128i fx = _mm_cvtsi32_si128(
        static_cast<int>(uint32_t(frac[j]) | (uint32_t(frac[j + 1]) << 16)));
    fx = _mm_unpacklo_epi16(fx, fx);
    // After the unpack, the low 8 bytes of top hold the left pixels (p00) and the high 8 bytes
    // hold the right ones (p01), so unpacklo and unpackhi give the two lerp operands.
    fx = _mm_unpacklo_epi32(fx, fx);  // fx of pixel a in lanes 0..3, of b in 4..7
    const __m128i fxh = _mm_srai_epi16(fx, 15);
    const __m128i t = Lerp16x8(_mm_unpacklo_epi8(top, zero), _mm_unpackhi_epi8(top, zero),
                               fx, fxh);
    const __m128i b = Lerp16x8(_mm_unpacklo_epi8(bottom, zero),
                               _mm_unpackhi_epi8(bottom, zero), fx, fxh);
    // Keeping the low byte of each lane matches the & 0xFF in the scalar BilinearPixel, so both
    // paths give the same pixels.
    const __m128i r = _mm_and_si128(Lerp16x8(t, b, fyv, fyh), _mm_set1_epi16(0xFF));
    // The top byte of both pixels is cleared to keep the 0x00RRGGBB layout.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + j),
                     _mm_and_si128(_mm_packus_epi16(r, r), rgb));
  }
  // The even number of pixels done is returned, and the scalar loop continues from there with an
  // odd last pixel.
  return j;
}

#endif

ErrorCode ScaleBilinear(const ScaleSource& src, const Target& t) {
  const int32_t dw = t.width, dh = t.height;
  if (!Grow(tables.frac_x, dw + 1) || !Grow(tables.advance_x, dw + 1) ||
      !Grow(tables.frac_y, dh + 1) || !Grow(tables.advance_y, dh + 1) ||
      !Grow(tables.columns, dw)) {
    return ERR_MEM;
  }
  int32_t* frac_x = tables.frac_x.data();
  int32_t* adv_x = tables.advance_x.data();
  int32_t* frac_y = tables.frac_y.data();
  int32_t* adv_y = tables.advance_y.data();
  int32_t* cols = tables.columns.data();
  FillSteps(frac_x, adv_x, dw, BilinearStep(src.width, dw));
  FillSteps(frac_y, adv_y, dh, BilinearStep(src.height, dh));
  // The running source column of each destination pixel.
  for (int32_t j = 0, x = 0; j < dw; x += adv_x[j + 1], ++j) cols[j] = x;

  const int32_t right = src.width > 1 ? 1 : 0;
  // For a one-row source the row is its own lower neighbour, so no row below the region is read.
  const int32_t below = src.height > 1 ? 1 : 0;
  int32_t sy = 0;
  for (int32_t y = 0; y < dh; sy += adv_y[y + 1], ++y) {
    const int32_t fy = frac_y[y];
    const uint32_t* s0 = src.pixels->Row(src.y + sy) + src.x;
    const uint32_t* s1 = src.pixels->Row(src.y + sy + below) + src.x;
    uint32_t* d = t.pixels->Row(y);
    int32_t done = 0;
#ifdef TEMBROVIA_X86_VECTORS
    // The vector path is skipped for a one-pixel-wide source. The scalar loop then does the whole
    // row.
    if (right) done = BilinearRowSse2(d, s0, s1, cols, frac_x, dw, fy);
#endif
    BilinearRowScalar(d, s0, s1, right, cols, frac_x, done, dw, fy);
    if (t.mask) {
      // The mask is not interpolated. It takes the bit of the upper-left source pixel.
      for (int32_t j = 0; j < dw; ++j) t.mask->Set(j, y, src.mask->Get(src.x + cols[j], src.y + sy));
    }
    if (t.alpha) {
      const uint8_t* a0 = src.alpha->Row(src.y + sy) + src.x;
      const uint8_t* a1 = src.alpha->Row(src.y + sy + below) + src.x;
      uint8_t* da = t.alpha->Row(y);
      for (int32_t j = 0; j < dw; ++j) {
        const int32_t x = cols[j];
        // Alpha goes through the same two-step lerp as one colour channel.
        const int32_t top = Lerp16(a0[x], a0[x + right], frac_x[j]) & 0xFF;
        const int32_t bottom = Lerp16(a1[x], a1[x + right], frac_x[j]) & 0xFF;
        da[j] = static_cast<uint8_t>(Lerp16(top, bottom, fy) & 0xFF);
      }
    }
  }
  return ERR_NONE;
}

// The Target pointers decide which planes are produced. A null mask or alpha in it skips that
// plane.
ErrorCode Scale(const ScaleSource& src, const Target& t, bool smooth) {
  return smooth ? ScaleBilinear(src, t) : ScaleNearest(src, t);
}

}  // namespace

ErrorCode CheckScaleSource(const ScaleSource& src) {
  if (!LockPixels(src.pixels).Usable()) return ERR_LOCKBMAP;
  if (src.width < 1 || src.height < 1) return ERR_BADDIMENSIONS;
  // Sums are taken in 64 bits, so x + width cannot overflow before it is compared.
  const auto inside = [&](int32_t w, int32_t h) {
    return src.x >= 0 && src.y >= 0 && int64_t{src.x} + src.width <= w &&
           int64_t{src.y} + src.height <= h;
  };
  if (!inside(src.pixels->width, src.pixels->height)) return ERR_WRONGUSAGE;
  // A mask or alpha plane that is present must cover the same source rectangle as the pixels.
  if (src.mask && (!src.mask->bits || !inside(src.mask->width, src.mask->height))) {
    return ERR_WRONGUSAGE;
  }
  if (src.alpha && (!src.alpha->bytes || !inside(src.alpha->width, src.alpha->height))) {
    return ERR_WRONGUSAGE;
  }
  return ERR_NONE;
}

namespace {

ErrorCode CheckSource(const ScaleSource& src, int32_t dstWidth, int32_t dstHeight) {
  if (ErrorCode error = CheckScaleSource(src)) return error;
  // Source errors are reported first, and destination sizes below 1 come after them.
  return dstWidth < 1 || dstHeight < 1 ? ERR_BADDIMENSIONS : ERR_NONE;
}

}  // namespace

ErrorCode ScaleBitmap(const ScaleSource& src, int32_t dstWidth, int32_t dstHeight, bool smooth,
                      Bitmap& out) {
  // `out` is emptied first, so every failure return leaves it empty.
  out = Bitmap{};
  if (ErrorCode error = CheckSource(src, dstWidth, dstHeight)) return error;
  Bitmap result;
  if (ErrorCode error = CreatePixelBuffer(dstWidth, dstHeight, result.pixels)) return error;
  // The scalers write only the first dstWidth pixels of each row, so the padding and the spare row
  // are cleared here instead of keeping whatever the allocation held.
  ClearPixelBuffer(*result.pixels, true);
  if (src.mask) {
    // The mask and alpha planes are zero-filled and are created only when the source has them.
    if (ErrorCode error = CreateMaskPlane(dstWidth, dstHeight, true, result.mask)) return error;
  }
  if (src.alpha) {
    if (ErrorCode error = CreateAlphaPlane(dstWidth, dstHeight, true, result.alpha)) return error;
  }
  const Target target{result.pixels.get(), result.mask.get(), result.alpha.get(), dstWidth,
                      dstHeight};
  if (ErrorCode error = Scale(src, target, smooth)) return error;
  out = std::move(result);
  return ERR_NONE;
}

ErrorCode ScaleBitmapInto(const ScaleSource& src, int32_t dstWidth, int32_t dstHeight,
                          bool smooth, PixelBuffer& dst) {
  if (ErrorCode error = CheckSource(src, dstWidth, dstHeight)) return error;
  if (!LockPixels(&dst).Usable()) return ERR_LOCKBMAP;
  // A destination larger than requested is allowed. Only its top-left dstWidth x dstHeight pixels
  // are written.
  if (dstWidth > dst.width || dstHeight > dst.height) return ERR_WRONGUSAGE;
  ScaleSource pixels_only = src;
  // Only the colour pixels are scaled into an existing buffer, so the source's mask and alpha are
  // dropped here.
  pixels_only.mask = nullptr;
  pixels_only.alpha = nullptr;
  return Scale(pixels_only, Target{&dst, nullptr, nullptr, dstWidth, dstHeight}, smooth);
}

}  // namespace tembrovia::gfx
