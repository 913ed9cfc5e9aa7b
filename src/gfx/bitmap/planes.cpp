/*
 * Implements the mask and alpha plane operations. Each one first refuses null planes and, where it
 * matters, unknown modes. It then cuts its rectangle with ClipCopy or ClipFill against the planes
 * it touches and loops over only the part that remains, so the per-pixel code needs no bounds
 * tests. For the mask modes, the per-bit rules are kept in small pure functions. UpdateMask runs
 * them over a clipped copy, and the blit and conversion calls differ only in which rule they pass.
 */
#include "gfx/bitmap/planes.h"

#include <algorithm>
#include <cstring>

#include "gfx/bitmap/clip.h"

namespace tembrovia::gfx {
namespace {

// The destination bounds are the whole destination plane, starting at 0,0.
bool GuardCopy(CopyRect& c, int32_t srcWidth, int32_t srcHeight, int32_t dstWidth,
               int32_t dstHeight) {
  return ClipCopy(c, srcWidth, srcHeight, ClipBounds::Of(dstWidth, dstHeight));
}

bool GuardFill(FillRect& f, int32_t width, int32_t height) {
  return ClipFill(f, ClipBounds::Of(width, height));
}

// The new bit for a destination bit d and a source bit s under a mask mode.
bool CombineBits(MaskMode mode, bool s, bool d) {
  // With s = 1 every mode gives its "source 1" column of the MaskMode table, and with s = 0 it
  // gives the "source 0" column. For example, kXor with s = 1 and d = 1 gives 0.
  switch (mode) {
    case MaskMode::kVisible:
    case MaskMode::kOr: return s || d;
    case MaskMode::kInvisible: return !s && d;
    case MaskMode::kVanillaCopy: return s;
    case MaskMode::kXor: return s != d;
    case MaskMode::kAnd: return s && d;
  }
  // This is reached only for values outside the enum, and it keeps the old bit.
  return d;
}

// The FillMaskRectangle rule: 0, 2, 5 set, 1 clears, 3 inverts, 4 leaves.
bool FillBit(MaskMode mode, bool d) { return CombineBits(mode, true, d); }

// Alpha to mask: `opaque` is alpha == 255.
bool AlphaBit(MaskMode mode, bool opaque, bool d) {
  // This differs from CombineBits: kVanillaCopy and kVisible both copy opacity outright,
  // kInvisible sets the bit where the pixel is not opaque, and kAnd never changes the bit.
  switch (mode) {
    case MaskMode::kVisible:
    case MaskMode::kVanillaCopy: return opaque;
    case MaskMode::kOr: return opaque || d;
    case MaskMode::kInvisible: return !opaque;
    case MaskMode::kXor: return opaque != d;
    case MaskMode::kAnd: return d;
  }
  return d;
}

bool ValidMode(MaskMode mode) {
  return static_cast<int32_t>(mode) >= 0 && static_cast<int32_t>(mode) <= 5;
}

// Calls row(source row, destination row) for each row of a clipped copy.
template <typename Row>
void ForEachRow(const CopyRect& c, Row row) {
  for (int32_t r = 0; r < c.height; ++r) row(c.srcY + r, c.dstY + r);
}

// Sets each destination bit of a clipped copy to bit(source x, source y, old bit).
template <typename Bit>
void UpdateMask(const CopyRect& c, MaskPlane& dst, Bit bit) {
  // Source and destination rows step together, both starting at the clipped origins.
  ForEachRow(c, [&](int32_t sy, int32_t dy) {
    for (int32_t i = 0; i < c.width; ++i) {
      const bool d = dst.Get(c.dstX + i, dy);
      const bool n = bit(c.srcX + i, sy, d);
      // A bit is written only when its value changes.
      if (n != d) dst.Set(c.dstX + i, dy, n);
    }
  });
}

}  // namespace

void BltMaskPlane(const MaskPlane& src, int32_t srcX, int32_t srcY, MaskPlane& dst,
                  int32_t dstX, int32_t dstY, int32_t width, int32_t height, MaskMode mode) {
  // A null plane or an unknown mode makes the call do nothing at all, with no error reported.
  if (!src.bits || !dst.bits || !ValidMode(mode)) return;
  CopyRect c{srcX, srcY, dstX, dstY, width, height};
  if (!GuardCopy(c, src.width, src.height, dst.width, dst.height)) return;
  UpdateMask(c, dst, [&](int32_t x, int32_t y, bool d) {
    return CombineBits(mode, src.Get(x, y), d);
  });
}

void FillMaskRectangle(MaskPlane& mask, int32_t x, int32_t y, int32_t width, int32_t height,
                       MaskMode mode) {
  if (!mask.bits || !ValidMode(mode)) return;
  FillRect f{x, y, width, height};
  if (!GuardFill(f, mask.width, mask.height)) return;
  // The clipped rectangle lies inside the plane, so Get and Set need no further checks here.
  for (int32_t r = f.y; r < f.y + f.height; ++r) {
    for (int32_t i = f.x; i < f.x + f.width; ++i) mask.Set(i, r, FillBit(mode, mask.Get(i, r)));
  }
}

void WriteMaskPixel(MaskPlane& mask, int32_t x, int32_t y, MaskMode mode) {
  // A 1x1 fill, so a point outside the plane is clipped away and ignored.
  FillMaskRectangle(mask, x, y, 1, 1, mode);
}

int32_t ReadMaskPixel(const MaskPlane& mask, int32_t x, int32_t y) {
  // Negative or out-of-range coordinates read as 0 rather than touching memory.
  if (!mask.bits || x < 0 || y < 0 || x >= mask.width || y >= mask.height) return 0;
  return mask.Get(x, y) ? 1 : 0;
}

void BltAlphaPlane(const AlphaPlane& src, int32_t srcX, int32_t srcY, AlphaPlane& dst,
                   int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t mode,
                   int32_t constant) {
  // Modes outside 0..8 return before anything is written.
  if (!src.bytes || !dst.bytes || mode < 0 || mode > 8) return;
  CopyRect c{srcX, srcY, dstX, dstY, width, height};
  if (!GuardCopy(c, src.width, src.height, dst.width, dst.height)) return;
  // Clamping keeps mode 4 and mode 6 results within a byte. For example, constant 300 acts as 255.
  const int32_t k = std::clamp(constant, 0, 255);
  ForEachRow(c, [&](int32_t sy, int32_t dy) {
    const uint8_t* s = src.Row(sy) + c.srcX;
    uint8_t* d = dst.Row(dy) + c.dstX;
    for (int32_t i = 0; i < c.width; ++i) {
      const int32_t sv = s[i];
      int32_t dv = d[i];
      switch (mode) {
        case 0: dv = sv; break;
        case 1: if (sv) dv = sv; break;
        case 2: if (sv) dv = 255 - sv; break;
        case 3: if (sv) dv = 255; break;
        // Example: k = 128 and s = 255 give 128 * 255 / 255 = 128. With s = 100 the result is
        // 12800 / 255 = 50.
        case 4: if (sv) dv = k * sv / 255; break;
        case 5: if (sv && dv) dv = 255 - sv; break;
        case 6: if (sv) dv = k; break;
        // Unlike the other modes, this one clears the destination wherever either byte is 0.
        case 7: dv = (sv && dv) ? sv : 0; break;
        case 8: if (sv == 255) dv = 255; break;
      }
      d[i] = static_cast<uint8_t>(dv);
    }
  });
}

void FillAlphaRectangle(AlphaPlane& alpha, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint8_t value) {
  if (!alpha.bytes) return;
  FillRect f{x, y, width, height};
  if (!GuardFill(f, alpha.width, alpha.height)) return;
  // The rectangle is already clipped, so each row is filled with a single memset of f.width bytes.
  for (int32_t r = f.y; r < f.y + f.height; ++r) std::memset(alpha.Row(r) + f.x, value, f.width);
}

void MaskToAlpha(const MaskPlane& src, int32_t srcX, int32_t srcY, AlphaPlane& dst,
                 int32_t dstX, int32_t dstY, int32_t width, int32_t height, uint8_t value) {
  if (!src.bits || !dst.bytes) return;
  CopyRect c{srcX, srcY, dstX, dstY, width, height};
  if (!GuardCopy(c, src.width, src.height, dst.width, dst.height)) return;
  ForEachRow(c, [&](int32_t sy, int32_t dy) {
    uint8_t* d = dst.Row(dy) + c.dstX;
    for (int32_t i = 0; i < c.width; ++i) {
      // Clear bits leave the destination byte as it was. MaskToAlphaBothWays differs in that it
      // writes 0 there.
      if (src.Get(c.srcX + i, sy)) d[i] = value;
    }
  });
}

void MaskToAlphaBothWays(const MaskPlane& src, int32_t srcX, int32_t srcY, AlphaPlane& dst,
                         int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                         uint8_t value) {
  if (!src.bits || !dst.bytes) return;
  CopyRect c{srcX, srcY, dstX, dstY, width, height};
  if (!GuardCopy(c, src.width, src.height, dst.width, dst.height)) return;
  ForEachRow(c, [&](int32_t sy, int32_t dy) {
    uint8_t* d = dst.Row(dy) + c.dstX;
    for (int32_t i = 0; i < c.width; ++i) d[i] = src.Get(c.srcX + i, sy) ? value : 0;
  });
}

void AlphaToMask(const AlphaPlane& src, int32_t srcX, int32_t srcY, MaskPlane& dst,
                 int32_t dstX, int32_t dstY, int32_t width, int32_t height, MaskMode mode) {
  if (!src.bytes || !dst.bits || !ValidMode(mode)) return;
  CopyRect c{srcX, srcY, dstX, dstY, width, height};
  if (!GuardCopy(c, src.width, src.height, dst.width, dst.height)) return;
  UpdateMask(c, dst, [&](int32_t x, int32_t y, bool d) {
    // Only an exact 255 counts as opaque, so 254 is treated the same as 0.
    return AlphaBit(mode, src.Row(y)[x] == 255, d);
  });
}

void ScaleAlpha(const AlphaPlane& src, AlphaPlane& dst, int32_t factor) {
  if (!src.bytes || !dst.bytes || src.width != dst.width || src.height != dst.height ||
      src.bytesPerRow != dst.bytesPerRow) {
    return;
  }
  const int32_t f = std::clamp(factor, 0, 255);
  // The byte count includes row padding. Equal widths, heights and row lengths guarantee that both
  // blocks hold n bytes.
  const size_t n = static_cast<size_t>(src.bytesPerRow) * static_cast<size_t>(src.height);
  // Example: factor 128 and v = 200 give 25600 / 255 = 100.
  for (size_t i = 0; i < n; ++i) dst.bytes[i] = static_cast<uint8_t>(f * src.bytes[i] / 255);
}

ErrorCode MaskFromColorKey(const PixelBuffer& buffer, uint32_t color,
                           std::unique_ptr<MaskPlane>& out) {
  out.reset();
  // Buffers that cannot be locked or whose bytesPerPixel is not 4 are refused before any mask is
  // allocated.
  if (!LockPixels(&buffer).Usable()) return ERR_LOCKBMAP;
  std::unique_ptr<MaskPlane> mask;
  // The zero-filled plane starts with every bit clear, so the loop only has to set the bits for
  // non-key pixels.
  if (ErrorCode error = CreateMaskPlane(buffer.width, buffer.height, true, mask)) return error;
  // The unused top byte is masked off on both sides, so a pixel matches when its red, green and
  // blue equal the key's.
  const uint32_t key = color & 0xFFFFFF;
  for (int32_t y = 0; y < buffer.height; ++y) {
    const uint32_t* p = buffer.Row(y);
    uint8_t* bits = mask->Row(y);
    for (int32_t x = 0; x < buffer.width; ++x) {
      // Bits are written directly, leftmost pixel in the most significant bit, as MaskPlane::Set
      // would write them.
      if ((p[x] & 0xFFFFFF) != key) bits[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
    }
  }
  out = std::move(mask);
  return ERR_NONE;
}

}  // namespace tembrovia::gfx
