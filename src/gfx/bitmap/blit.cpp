/*
 * Implements the rectangle primitives of blit.h on 4-byte pixel buffers. Each entry point rejects
 * a null destination with a debug message, returns quietly on a buffer LockPixels reports as
 * unusable or on a missing plane, then cuts its rectangle through GuardCopy or ClipFill before
 * touching any row. Copies work row by row on raw words; masked copies read one mask byte per
 * eight pixels; blends go through the active row kernels of blend.h; coverage painting picks a
 * per-pixel rule from the mode and, in two modes, also updates the destination's alpha plane
 * through PaintWithAlpha.
 */
#include "gfx/bitmap/blit.h"

#include <algorithm>
#include <cstring>

#include "common/debug_output.h"
#include "gfx/bitmap/blend.h"
#include "gfx/bitmap/clip.h"

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define TEMBROVIA_X86_VECTORS 1
#include <emmintrin.h>
#endif

namespace tembrovia::gfx {
namespace {

void ReportNullDestination(const char* operation) {
  DebugWrite("ERROR! %s() CALLED WITH DST=NULL!\n", operation);
}

// A buffer counts as usable when locking it reports so; every primitive checks this before reading
// rows.
bool Usable(const PixelBuffer& buffer) { return LockPixels(&buffer).Usable(); }

// The last guard: cut a copy to the source extent and the destination buffer.
bool GuardCopy(CopyRect& copy, int32_t srcWidth, int32_t srcHeight, const PixelBuffer& dst) {
  // The source extent passed in is the smallest of the source and its planes, so a smaller mask or
  // alpha plane also shrinks the copy.
  return ClipCopy(copy, srcWidth, srcHeight, ClipBounds::Of(dst.width, dst.height));
}

// Copies the pixels of an 8-pixel group whose bits are set in m (leftmost pixel = top bit).
inline void CopyByByte(uint32_t* d, const uint32_t* s, uint32_t m) {
#ifdef TEMBROVIA_X86_VECTORS
  const __m128i bits = _mm_set1_epi32(static_cast<int>(m));
  // _mm_set_epi32 lists lanes high to low, so lane 0 tests 0x80, the leftmost pixel, and lane 3
  // tests 0x10.
  const __m128i left = _mm_set_epi32(0x10, 0x20, 0x40, 0x80);
  const __m128i right = _mm_set_epi32(0x01, 0x02, 0x04, 0x08);
  // Lanes whose bit is set become all ones, choosing the source word; the others keep the
  // destination word.
  const __m128i m0 = _mm_cmpeq_epi32(_mm_and_si128(bits, left), left);
  const __m128i m1 = _mm_cmpeq_epi32(_mm_and_si128(bits, right), right);
  auto* dv = reinterpret_cast<__m128i*>(d);
  const auto* sv = reinterpret_cast<const __m128i*>(s);
  const __m128i d0 = _mm_loadu_si128(dv), d1 = _mm_loadu_si128(dv + 1);
  const __m128i s0 = _mm_loadu_si128(sv), s1 = _mm_loadu_si128(sv + 1);
  _mm_storeu_si128(dv, _mm_or_si128(_mm_and_si128(m0, s0), _mm_andnot_si128(m0, d0)));
  _mm_storeu_si128(dv + 1, _mm_or_si128(_mm_and_si128(m1, s1), _mm_andnot_si128(m1, d1)));
#else
  for (int k = 0; k < 8; ++k) {
    if (m & (0x80u >> k)) d[k] = s[k];
  }
#endif
}

// One row of BltMask: pixel i of the row has mask bit `bit0 + i` of `bits`.
void MaskedRow(uint32_t* d, const uint32_t* s, const uint8_t* bits, int32_t bit0, int32_t w) {
  // Example: bit0 = 5, w = 20 handles pixels 0..2 singly (bits 5..7), pixels 3..18 as two whole
  // bytes, and pixel 19 (bit 24) in the tail.
  int32_t i = 0;
  // Up to the next whole mask byte pixel by pixel, then eight pixels per byte.
  while (i < w && ((bit0 + i) & 7) != 0) {
    const int32_t bit = bit0 + i;
    if (bits[bit >> 3] & (0x80u >> (bit & 7))) d[i] = s[i];
    ++i;
  }
  for (; i + 8 <= w; i += 8) {
    const uint32_t m = bits[(bit0 + i) >> 3];
    // A full byte copies 8 words (32 bytes) at once and an empty one writes nothing.
    if (m == 0xFF) {
      std::memcpy(d + i, s + i, 32);
    } else if (m != 0) {
      CopyByByte(d + i, s + i, m);
    }
  }
  for (; i < w; ++i) {
    const int32_t bit = bit0 + i;
    if (bits[bit >> 3] & (0x80u >> (bit & 7))) d[i] = s[i];
  }
}

uint32_t ColorAt(const CoverageColor& color, int32_t row, int32_t col) {
  const uint32_t c = color.colors
                         ? color.colors[static_cast<ptrdiff_t>(row) * color.colorsPerRow + col]
                         : color.color;
  // The top byte is cleared whether the colour came from the array or the single value.
  return c & 0xFFFFFF;
}

// Mode 2's blend: no special case for full coverage, and the top byte becomes 0.
uint32_t BlendCoverage(uint32_t colour, uint32_t d, int32_t a) {
  // The same formula as BlendChannel, but without BlendPixel's shortcut, so coverage 255 does not
  // give an exact copy.
  const auto ch = [&](int shift) {
    const int32_t s = static_cast<int32_t>((colour >> shift) & 0xFF);
    const int32_t dv = static_cast<int32_t>((d >> shift) & 0xFF);
    return static_cast<uint32_t>(dv + ((a * (s - dv)) >> 8)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

// Modes 2 and 3 for one pixel: coverage a (1..255), `whole` the entry that sets the alpha of
// an uncovered destination.
void PaintWithAlpha(uint32_t& pixel, uint8_t* alpha, uint32_t colour, int32_t a, int32_t whole,
                    int32_t intensity) {
  // Without an alpha plane the destination counts as fully opaque, so it is always blended.
  const int32_t c = alpha ? *alpha : 255;
  // c is 0 only when a plane was given, so dereferencing alpha here is sound.
  if (c == 0) {
    pixel = colour;
    *alpha = static_cast<uint8_t>(std::min(255, intensity * whole / 255));
    return;
  }
  pixel = BlendCoverage(colour, pixel, a);
  // Example: c = 128, a = 255, intensity 255 gives 128 + ((255 * 127) >> 8) = 254.
  if (alpha) *alpha = static_cast<uint8_t>(intensity * (c + ((a * (a - c)) >> 8)) / 255);
}

}  // namespace

void BltBitMap(const PixelBuffer& src, int32_t srcX, int32_t srcY, PixelBuffer* dst,
               int32_t dstX, int32_t dstY, int32_t width, int32_t height) {
  if (!dst) return ReportNullDestination("BLTBITMAP");
  if (!Usable(src) || !Usable(*dst)) return;
  CopyRect c{srcX, srcY, dstX, dstY, width, height};
  if (!GuardCopy(c, src.width, src.height, *dst)) return;
  // Four bytes per pixel; GuardCopy has already made width and height non-negative and in range.
  const size_t bytes = static_cast<size_t>(c.width) * 4;
  for (int32_t r = 0; r < c.height; ++r) {
    // memmove: a copy within one buffer may overlap.
    std::memmove(dst->Row(c.dstY + r) + c.dstX, src.Row(c.srcY + r) + c.srcX, bytes);
  }
}

void BltMask(const PixelBuffer& src, int32_t srcX, int32_t srcY, PixelBuffer* dst,
             int32_t dstX, int32_t dstY, int32_t width, int32_t height, const MaskPlane& mask) {
  if (!dst) return ReportNullDestination("BLTMASK");
  if (!Usable(src) || !Usable(*dst) || !mask.bits) return;
  CopyRect c{srcX, srcY, dstX, dstY, width, height};
  // The mask is indexed at source coordinates, so it bounds the source extent too.
  if (!GuardCopy(c, std::min(src.width, mask.width), std::min(src.height, mask.height), *dst)) {
    return;
  }
  for (int32_t r = 0; r < c.height; ++r) {
    // The mask row and bit offset follow the source position, not the destination.
    MaskedRow(dst->Row(c.dstY + r) + c.dstX, src.Row(c.srcY + r) + c.srcX,
              mask.Row(c.srcY + r), c.srcX, c.width);
  }
}

void BltTemplate(const TemplateBits& bits, int32_t templateX, int32_t templateY,
                 PixelBuffer* dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                 uint32_t color) {
  if (!dst) return ReportNullDestination("BLTTEMPLATE");
  if (!Usable(*dst) || !bits.bits) return;
  CopyRect c{templateX, templateY, dstX, dstY, width, height};
  // A size of 0 or below places no limit, leaving the bounds to the caller.
  const int32_t limit_w = bits.width > 0 ? bits.width : INT32_MAX;
  const int32_t limit_h = bits.height > 0 ? bits.height : INT32_MAX;
  if (!GuardCopy(c, limit_w, limit_h, *dst)) return;
  for (int32_t r = 0; r < c.height; ++r) {
    const uint8_t* row = bits.bits + static_cast<ptrdiff_t>(c.srcY + r) * bits.bytesPerRow;
    uint32_t* d = dst->Row(c.dstY + r) + c.dstX;
    // Example: srcX = 11 starts at byte 1 with bit 0x80 >> 3 = 0x10.
    const uint8_t* byte = row + (c.srcX >> 3);
    uint32_t bit = 0x80u >> (c.srcX & 7);
    for (int32_t i = 0; i < c.width; ++i) {
      if (*byte & bit) d[i] = color;
      bit >>= 1;
      // The bit shifted out of the byte: continue with the top bit of the next byte.
      if (!bit) {
        bit = 0x80;
        ++byte;
      }
    }
  }
}

void FillPixels(uint32_t* to, size_t count, uint32_t color) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // The string store writes whole cache lines without reading them first, which a loop of
  // vector stores does: on a row of a full-frame picture that is about half of the time.
  constexpr size_t kStringStoreFrom = 512;  // below, starting it costs more than it saves
  if (count >= kStringStoreFrom) {
    // Stores `count` copies of the 32-bit colour from `to` upward; both registers are marked as
    // changed.
    asm volatile("rep stosl" : "+D"(to), "+c"(count) : "a"(color) : "memory");
    return;
  }
#endif
  std::fill_n(to, count, color);
}

void FillRectangle(PixelBuffer& dst, int32_t x, int32_t y, int32_t width, int32_t height,
                   uint32_t color) {
  if (!Usable(dst)) return;
  FillRect f{x, y, width, height};
  if (!ClipFill(f, ClipBounds::Of(dst.width, dst.height))) return;
  for (int32_t r = 0; r < f.height; ++r) FillPixels(dst.Row(f.y + r) + f.x, f.width, color);
}

void BltAlphaBitmap(const PixelBuffer& src, int32_t srcX, int32_t srcY, PixelBuffer* dst,
                    int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                    const AlphaPlane& srcAlpha) {
  if (!dst) return ReportNullDestination("BLTALPHABITMAP");
  if (!Usable(src) || !Usable(*dst) || !srcAlpha.bytes) return;
  CopyRect c{srcX, srcY, dstX, dstY, width, height};
  if (!GuardCopy(c, std::min(src.width, srcAlpha.width), std::min(src.height, srcAlpha.height),
                 *dst)) {
    return;
  }
  // Fetched once before the loop rather than once per row.
  const BlendRowFn blend = ActiveBlendKernels().blend_row;
  for (int32_t r = 0; r < c.height; ++r) {
    blend(dst->Row(c.dstY + r) + c.dstX, src.Row(c.srcY + r) + c.srcX,
          srcAlpha.Row(c.srcY + r) + c.srcX, c.width);
  }
}

void CopyThroughAlpha(const PixelBuffer& src, int32_t srcX, int32_t srcY, PixelBuffer& dst,
                      int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                      const AlphaPlane& srcAlpha) {
  if (!Usable(src) || !Usable(dst) || !srcAlpha.bytes) return;
  CopyRect c{srcX, srcY, dstX, dstY, width, height};
  if (!GuardCopy(c, std::min(src.width, srcAlpha.width), std::min(src.height, srcAlpha.height),
                 dst)) {
    return;
  }
  for (int32_t r = 0; r < c.height; ++r) {
    const uint32_t* s = src.Row(c.srcY + r) + c.srcX;
    const uint8_t* a = srcAlpha.Row(c.srcY + r) + c.srcX;
    uint32_t* d = dst.Row(c.dstY + r) + c.dstX;
    for (int32_t i = 0; i < c.width; ++i) {
      // Any nonzero alpha, however small, copies the whole source word.
      if (a[i]) d[i] = s[i];
    }
  }
}

void BltAlphaChannel(const CoverageMap& map, const CoverageColor& color, PixelBuffer* dst,
                     AlphaPlane* dstAlpha, int32_t dstX, int32_t dstY, int32_t width,
                     int32_t height, CoverageMode mode, int32_t intensity) {
  if (!dst) return ReportNullDestination("BLTALPHACHANNEL");
  if (!Usable(*dst)) return;
  const bool wide = mode == CoverageMode::kAlphaPlane16;
  // Mode 3 reads 16-bit entries, every other mode bytes; without the right array nothing is drawn.
  if (wide ? !map.words : !map.bytes) return;
  // The map and colours start at the rectangle's corner: cutting the rectangle moves them.
  CopyRect c{0, 0, dstX, dstY, width, height};
  // The source offsets start at 0, so after the cut c.srcX and c.srcY give the map column and row
  // of the first kept pixel; e.g. dstX = -3 starts at map column 3.
  if (!GuardCopy(c, INT32_MAX, INT32_MAX, *dst)) return;
  // A plane smaller than the destination could be indexed past its end, so it is ignored and modes
  // 2 and 3 then treat the destination as opaque.
  if (dstAlpha && (dstAlpha->width < dst->width || dstAlpha->height < dst->height)) {
    dstAlpha = nullptr;
  }
  intensity = std::clamp(intensity, 0, 255);
  for (int32_t r = 0; r < c.height; ++r) {
    const int32_t mr = c.srcY + r;
    const ptrdiff_t map_row = static_cast<ptrdiff_t>(mr) * map.entriesPerRow;
    uint32_t* d = dst->Row(c.dstY + r) + c.dstX;
    uint8_t* alpha = dstAlpha ? dstAlpha->Row(c.dstY + r) + c.dstX : nullptr;
    for (int32_t i = 0; i < c.width; ++i) {
      const int32_t mc = c.srcX + i;
      if (wide) {
        const int32_t entry = map.words[map_row + mc];
        // The low byte is the coverage; the whole entry is kept for the alpha of an uncovered
        // pixel.
        const int32_t a = entry & 0xFF;
        // Mode 3 always uses the single colour and never the per-pixel array.
        if (a) PaintWithAlpha(d[i], alpha ? alpha + i : nullptr, color.color & 0xFFFFFF, a,
                              entry, intensity);
        continue;
      }
      const int32_t a = map.bytes[map_row + mc];
      if (a == 0) continue;
      const uint32_t colour = ColorAt(color, mr, mc);
      switch (mode) {
        case CoverageMode::kSolid:
          d[i] = colour;
          break;
        case CoverageMode::kBlend:
          d[i] = BlendPixel(colour, d[i], static_cast<uint32_t>(a));
          break;
        case CoverageMode::kLevels64:
          // Levels 1..63 become opacities 4..252; every level from 64 upward writes the colour.
          d[i] = a >= 64 ? colour : BlendPixel(colour, d[i], static_cast<uint32_t>(a * 4) & 0xFF);
          break;
        case CoverageMode::kAlphaPlane:
          PaintWithAlpha(d[i], alpha ? alpha + i : nullptr, colour, a, a, intensity);
          break;
        // Mode 3 is handled before the switch, so only unknown modes get here; they return at the
        // first covered pixel, before anything is written.
        default:
          return;
      }
    }
  }
}

uint32_t ReadPixel(const PixelBuffer& buffer, int32_t x, int32_t y) {
  if (!Usable(buffer) || x < 0 || y < 0 || x >= buffer.width || y >= buffer.height) return 0;
  // The top byte is dropped, so the result is 0xRRGGBB as documented.
  return buffer.At(x, y) & 0xFFFFFF;
}

}  // namespace tembrovia::gfx
