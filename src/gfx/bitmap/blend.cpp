/*
 * Implements the one-row blend of blend.h three ways: a plain loop over BlendPixel, an SSE2 form
 * taking four pixels per step and an AVX2 form taking eight. Each vector loop skips groups whose
 * opacities are all 0, copies groups that are all 255, and otherwise blends in 16-bit lanes,
 * repairing single 0 or 255 pixels afterwards so that the words match BlendPixel. Each hands its
 * remainder down one level: AVX2 to SSE2, SSE2 to the plain loop. ActiveBlendKernels picks the
 * widest form the build and processor allow on its first call and keeps that choice.
 */
#include "gfx/bitmap/blend.h"

#include <cstring>

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define TEMBROVIA_X86_VECTORS 1
#include <immintrin.h>
#endif

namespace tembrovia::gfx {
namespace {

// The reference result that both vector forms must reproduce word for word.
void BlendRowScalar(uint32_t* dst, const uint32_t* src, const uint8_t* alpha, int32_t count) {
  for (int32_t i = 0; i < count; ++i) dst[i] = BlendPixel(src[i], dst[i], alpha[i]);
}

#ifdef TEMBROVIA_X86_VECTORS

// The blend in 16-bit lanes: (s - d) * a wraps, but only bits 8..15 of the product are
// wanted and d + ((s - d) * a >> 8) lies in 0..255, so the low byte of d + (product >> 8,
// logical) is exact.

// Whether any byte of v is 0 (the classic bit trick); with ~v: whether any is 0xFF.
constexpr bool HasZeroByte(uint64_t v) {
  // Example: a byte 0x00 turns 0x80 after the borrow while its own top bit is clear in v, so its
  // 0x80 survives the mask; nonzero bytes below 0x80 lose it.
  return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

__m128i BlendHalf128(__m128i s16, __m128i d16, __m128i a16) {
  // Example: s = 0, d = 255, a = 254 gives -64770, stored as 0x02FE; the logical shift gives 2,
  // 255 + 2 = 0x101, and the mask leaves 1, which is what the arithmetic shift gives.
  const __m128i product = _mm_mullo_epi16(_mm_sub_epi16(s16, d16), a16);
  return _mm_and_si128(_mm_add_epi16(d16, _mm_srli_epi16(product, 8)), _mm_set1_epi16(0xFF));
}

void BlendRowSse2(uint32_t* dst, const uint32_t* src, const uint8_t* alpha, int32_t count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi32(-1);
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  int32_t i = 0;
  // Four words per step; a remainder of 0..3 pixels goes to the plain loop at the end.
  for (; i + 4 <= count; i += 4) {
    uint32_t a4;
    std::memcpy(&a4, alpha + i, 4);
    // All four opacities 0: the destination stays as it is, so it is not even loaded.
    if (a4 == 0) continue;
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // All four 255: the source words are stored whole, top byte included, as BlendPixel does.
    if (a4 == 0xFFFFFFFFu) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    // Two byte unpacks turn the four opacity bytes into one 32-bit lane per pixel with the opacity
    // in every byte, ready to be zero-extended beside the pixel's channels.
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(a4));
    a = _mm_unpacklo_epi8(a, a);
    a = _mm_unpacklo_epi16(a, a);  // each pixel's four bytes hold its opacity
    const __m128i lo = BlendHalf128(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero),
                                    _mm_unpacklo_epi8(a, zero));
    const __m128i hi = BlendHalf128(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero),
                                    _mm_unpackhi_epi8(a, zero));
    // Saturating pack back to bytes; the mask clears the top byte, which the formula also blended.
    __m128i r = _mm_and_si128(_mm_packus_epi16(lo, hi), rgb);
    constexpr uint64_t kHigh = 0xFFFFFFFF00000000ull;  // four bytes that are neither
    // The upper half is filled with 0xFF so only the four real opacities can test as 0, and in the
    // second test as 0xFF; only then are the exact-copy and keep rules patched in per pixel.
    if (HasZeroByte(kHigh | a4) || HasZeroByte(kHigh | uint32_t(~a4))) {
      const __m128i full = _mm_cmpeq_epi32(a, ones);
      const __m128i none = _mm_cmpeq_epi32(a, zero);
      // An opacity lane equals all ones only for 255 and all zeros only for 0, so these select
      // whole source or destination words.
      r = _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, r));
      r = _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, r));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), r);
  }
  // Also covers count below 4, where the vector loop never runs.
  BlendRowScalar(dst + i, src + i, alpha + i, count - i);
}

__attribute__((target("avx2"))) __m256i BlendHalf256(__m256i s16, __m256i d16, __m256i a16) {
  const __m256i product = _mm256_mullo_epi16(_mm256_sub_epi16(s16, d16), a16);
  return _mm256_and_si256(_mm256_add_epi16(d16, _mm256_srli_epi16(product, 8)),
                          _mm256_set1_epi16(0xFF));
}

__attribute__((target("avx2"))) void BlendRowAvx2(uint32_t* dst, const uint32_t* src,
                                                  const uint8_t* alpha, int32_t count) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi32(-1);
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
  // The eight opacities sit in both 128-bit lanes; these spread them over the 16-bit lanes of
  // the unpacked halves (lane 0: pixels 0, 1 | 2, 3; lane 1: pixels 4, 5 | 6, 7) and over the
  // pixel words.
  const __m256i spread_lo = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1,
                                             4, -1, 4, -1, 4, -1, 4, -1, 5, -1, 5, -1, 5, -1, 5, -1);
  // Index -1 makes the byte shuffle write 0, giving the zero high byte of each 16-bit lane;
  // indices count within each 128-bit half, which holds its own copy of the eight opacities.
  const __m256i spread_hi = _mm256_setr_epi8(2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1,
                                             6, -1, 6, -1, 6, -1, 6, -1, 7, -1, 7, -1, 7, -1, 7, -1);
  const __m256i spread_words = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                                4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t a8;
    std::memcpy(&a8, alpha + i, 8);
    // As in the SSE2 loop: eight transparent pixels leave the destination unread and unchanged.
    if (a8 == 0) continue;
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if (a8 == ~uint64_t{0}) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
      continue;
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    // The same eight bytes in every 64-bit quarter, so each 128-bit half can shuffle any of them.
    const __m256i a = _mm256_set1_epi64x(static_cast<long long>(a8));
    const __m256i lo = BlendHalf256(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero),
                                    _mm256_shuffle_epi8(a, spread_lo));
    const __m256i hi = BlendHalf256(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero),
                                    _mm256_shuffle_epi8(a, spread_hi));
    // Unpack and pack both work per 128-bit half, so packing lo and hi puts pixels 0..3 and 4..7
    // back in order.
    __m256i r = _mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb);
    // Opacity 255 copies and 0 keeps whole words; only groups that hold one pay for it.
    if (HasZeroByte(a8) || HasZeroByte(~a8)) {
      const __m256i words = _mm256_shuffle_epi8(a, spread_words);
      r = _mm256_blendv_epi8(r, s, _mm256_cmpeq_epi32(words, ones));
      r = _mm256_blendv_epi8(r, d, _mm256_cmpeq_epi32(words, zero));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), r);
  }
  // The 0..7 left over go through the SSE2 loop, which takes four more if it can and leaves the
  // rest to the plain loop.
  BlendRowSse2(dst + i, src + i, alpha + i, count - i);
}

const BlendKernels kSse2{"sse2", BlendRowSse2};
const BlendKernels kAvx2{"avx2", BlendRowAvx2};

#endif

const BlendKernels kScalar{"scalar", BlendRowScalar};

}  // namespace

const BlendKernels& ScalarBlendKernels() { return kScalar; }

const BlendKernels* Sse2BlendKernels() {
#ifdef TEMBROVIA_X86_VECTORS
  return &kSse2;
#else
  return nullptr;
#endif
}

const BlendKernels* Avx2BlendKernels() {
#ifdef TEMBROVIA_X86_VECTORS
  // Asked once and cached in a function-local static.
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  return has_avx2 ? &kAvx2 : nullptr;
#else
  return nullptr;
#endif
}

const BlendKernels& ActiveBlendKernels() {
  // Chosen on the first call only, widest first; every later call returns the same kernels.
  static const BlendKernels& active = [] () -> const BlendKernels& {
    if (const BlendKernels* k = Avx2BlendKernels()) return *k;
    if (const BlendKernels* k = Sse2BlendKernels()) return *k;
    return kScalar;
  }();
  return active;
}

}  // namespace tembrovia::gfx
