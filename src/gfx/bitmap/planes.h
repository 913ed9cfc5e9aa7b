// Operations on the transparency planes: combining 1-bit masks and 8-bit alpha planes,
// converting between them, colour keys, and single mask pixels. Rectangles are cut to the
// planes they touch, as in blit.h.
#pragma once

#include <cstdint>
#include <memory>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx {

// The mask modes scripts see as constants (#MASKVISIBLE ... #MASKOR).
enum class MaskMode : int32_t {
  kVisible = 0,      // source bit 1: set;      0: unchanged
  kInvisible = 1,    // source bit 1: cleared;  0: unchanged
  kVanillaCopy = 2,  // source bit 1: set;      0: cleared
  kXor = 3,          // source bit 1: inverted; 0: unchanged
  kAnd = 4,          // source bit 1: unchanged; 0: cleared
  kOr = 5,           // source bit 1: set;      0: unchanged
};

// Combines the source bits into the destination bits by the mode.
void BltMaskPlane(const MaskPlane& src, int32_t srcX, int32_t srcY, MaskPlane& dst,
                  int32_t dstX, int32_t dstY, int32_t width, int32_t height, MaskMode mode);

// Modes 0, 2, 5 set the bits, 1 clears them, 3 inverts them, 4 leaves them.
void FillMaskRectangle(MaskPlane& mask, int32_t x, int32_t y, int32_t width, int32_t height,
                       MaskMode mode);

// One pixel, by the FillMaskRectangle rule (Plot, WriteBrushPixel, the drawing primitives).
void WriteMaskPixel(MaskPlane& mask, int32_t x, int32_t y, MaskMode mode);

// 1 when the bit is set, 0 when clear or outside the plane.
int32_t ReadMaskPixel(const MaskPlane& mask, int32_t x, int32_t y);

// Alpha-plane modes 0..8 (s source byte, d destination byte, k the constant):
// 0 d = s; 1 s != 0: d = s; 2 s != 0: d = 255 - s; 3 s != 0: d = 255;
// 4 s != 0: d = k * s / 255; 5 s != 0 and d != 0: d = 255 - s; 6 s != 0: d = k;
// 7 d = (s != 0 && d != 0) ? s : 0; 8 s == 255: d = 255. Other modes do nothing.
void BltAlphaPlane(const AlphaPlane& src, int32_t srcX, int32_t srcY, AlphaPlane& dst,
                   int32_t dstX, int32_t dstY, int32_t width, int32_t height, int32_t mode,
                   int32_t constant);

// Sets every byte of the rectangle to value.
void FillAlphaRectangle(AlphaPlane& alpha, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint8_t value);

// Writes value where the mask bit is set and leaves the other bytes.
void MaskToAlpha(const MaskPlane& src, int32_t srcX, int32_t srcY, AlphaPlane& dst,
                 int32_t dstX, int32_t dstY, int32_t width, int32_t height, uint8_t value);

// Every byte becomes value where the bit is set and 0 where it is clear.
void MaskToAlphaBothWays(const MaskPlane& src, int32_t srcX, int32_t srcY, AlphaPlane& dst,
                         int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                         uint8_t value);

// A pixel counts as opaque when its alpha is 255. Modes 0 and 2: opaque set, other cleared;
// 5: opaque set, other unchanged; 1: opaque cleared, other set; 3: opaque inverted, other
// unchanged; 4 leaves every bit.
void AlphaToMask(const AlphaPlane& src, int32_t srcX, int32_t srcY, MaskPlane& dst,
                 int32_t dstX, int32_t dstY, int32_t width, int32_t height, MaskMode mode);

// Every byte v of the source (row padding included) becomes factor * v / 255 in the
// destination; the planes must have the same size and row length, otherwise nothing happens.
void ScaleAlpha(const AlphaPlane& src, AlphaPlane& dst, int32_t factor);

// A new mask: bit clear where (pixel & 0xFFFFFF) == color, set elsewhere. ERR_MEM.
ErrorCode MaskFromColorKey(const PixelBuffer& buffer, uint32_t color,
                           std::unique_ptr<MaskPlane>& out);

}  // namespace tembrovia::gfx
