// The rectangle primitives that move and combine pixels: copies, masked copies, templates,
// fills, blending through an alpha plane and painting through a coverage map.
//
// Callers clip first (gfx/bitmap/clip.h); the primitives then work on valid areas only. As a
// last guard every primitive also cuts its rectangle to the buffers it touches, so a
// rectangle that was not clipped never reads or writes outside them.
//
// A null destination writes "ERROR! <NAME>() CALLED WITH DST=NULL!" to the debug channel and
// does nothing. Buffers whose bytesPerPixel is not 4 are left alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/bitmap/pixel_buffer.h"

namespace tembrovia::gfx {

// Copies width x height pixels row by row, front to back.
void BltBitMap(const PixelBuffer& src, int32_t srcX, int32_t srcY, PixelBuffer* dst,
               int32_t dstX, int32_t dstY, int32_t width, int32_t height);

// As BltBitMap, but only pixels whose mask bit (at source coordinates) is set.
void BltMask(const PixelBuffer& src, int32_t srcX, int32_t srcY, PixelBuffer* dst,
             int32_t dstX, int32_t dstY, int32_t width, int32_t height, const MaskPlane& mask);

// A 1-bit template: rows of bytesPerRow bytes, leftmost pixel in the top bit. `width` and
// `height` (when known) bound what may be read; 0 means "trust the caller".
struct TemplateBits {
  const uint8_t* bits = nullptr;
  int32_t bytesPerRow = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Writes `color` where the template bit at (templateX + i, templateY + row) is set.
void BltTemplate(const TemplateBits& bits, int32_t templateX, int32_t templateY,
                 PixelBuffer* dst, int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                 uint32_t color);

// Writes `color` (as given, top byte included) into `count` pixels from `to`: the row loop of
// every opaque fill.
void FillPixels(uint32_t* to, size_t count, uint32_t color);

// Writes `color` (as given, top byte included) into every pixel of the rectangle.
void FillRectangle(PixelBuffer& dst, int32_t x, int32_t y, int32_t width, int32_t height,
                   uint32_t color);

// Blends the source into the destination through the source's alpha byte at the source
// position (the blend rule of blend.h). The destination's own planes are not changed.
void BltAlphaBitmap(const PixelBuffer& src, int32_t srcX, int32_t srcY, PixelBuffer* dst,
                    int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                    const AlphaPlane& srcAlpha);

// Copies source pixels wherever the source alpha byte is non-zero, without blending (for a
// destination that keeps its own alpha plane).
void CopyThroughAlpha(const PixelBuffer& src, int32_t srcX, int32_t srcY, PixelBuffer& dst,
                      int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                      const AlphaPlane& srcAlpha);

// BltAlphaChannel: paints a colour (or the colours of a parallel array) through a coverage
// map. Map row r, column c covers destination pixel (dstX + c, dstY + r); the map (and the
// colour array) must hold width x height entries. Parts of the rectangle outside the
// destination are cut away together with their map entries.
enum class CoverageMode : int32_t {
  kSolid = 0,        // coverage != 0 writes the colour, no blending
  kBlend = 1,        // 0 skips, 255 writes, others blend with the coverage as opacity
  kAlphaPlane = 2,   // also updates the destination alpha plane with the intensity
  kAlphaPlane16 = 3, // as kAlphaPlane, constant colour, 16-bit map entries
  kLevels64 = 4,     // 65 levels: 64 writes, 1..63 blend with (level * 4) & 0xFF, 0 skips
};

struct CoverageMap {
  const uint8_t* bytes = nullptr;     // modes 0, 1, 2, 4: one byte per pixel
  const uint16_t* words = nullptr;    // mode 3: one 16-bit entry per pixel
  int32_t entriesPerRow = 0;          // row length of whichever is used, in entries
};

struct CoverageColor {
  uint32_t color = 0;                 // 0xRRGGBB (the top byte is ignored)
  const uint32_t* colors = nullptr;   // optional per-pixel colours (modes 0, 1, 2, 4)
  int32_t colorsPerRow = 0;
};

// dstAlpha is needed by modes 2 and 3 (without it they treat the destination as opaque and
// write no alpha). `intensity` (0..255) is the alpha intensity of modes 2 and 3. An unknown
// mode does nothing. Mode 3: the alpha of an uncovered destination pixel, computed from the
// whole 16-bit entry, is capped at 255.
void BltAlphaChannel(const CoverageMap& map, const CoverageColor& color, PixelBuffer* dst,
                     AlphaPlane* dstAlpha, int32_t dstX, int32_t dstY, int32_t width,
                     int32_t height, CoverageMode mode, int32_t intensity);

// The colour 0xRRGGBB at (x, y); 0 outside the buffer.
uint32_t ReadPixel(const PixelBuffer& buffer, int32_t x, int32_t y);

}  // namespace tembrovia::gfx
