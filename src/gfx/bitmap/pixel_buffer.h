// The picture records every graphics, text and format module shares.
//
// A PixelBuffer holds 32-bit words 0x00RRGGBB (little-endian: blue, green, red, unused in
// memory). Rows are padded: a row of width w holds w - (w mod 4) + 4 pixels, and one spare row
// follows the last, so the bilinear scaler may read the right and lower neighbour of every
// pixel without a bounds test. The pixel memory is not cleared on allocation.
//
// A MaskPlane holds one bit per pixel (set = visible), leftmost pixel in the most significant
// bit, width / 8 + 1 bytes per row. An AlphaPlane holds one byte per pixel (255 = opaque),
// (width + 3) & ~3 bytes per row. Both may wrap foreign memory ("borrowed"): freeing the plane
// then leaves that memory alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/error_codes.h"

namespace tembrovia::gfx {

// Frees memory from AllocatePixelMemory (64-byte aligned, for the vector loops).
struct PixelMemoryFree {
  void operator()(void* p) const noexcept;
};
using PixelMemory = std::unique_ptr<uint8_t, PixelMemoryFree>;

// Size in bytes that fits in memory we are willing to allocate for one plane (1 GiB); larger
// requests fail with ERR_MEM before any allocation is tried.
constexpr int64_t kMaxPlaneBytes = int64_t{1} << 30;

// Null on failure or when bytes is not in 1..kMaxPlaneBytes. zero_fill clears the block.
PixelMemory AllocatePixelMemory(int64_t bytes, bool zero_fill);

struct PixelBuffer {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t* pixels = nullptr;  // row 0
  int32_t bytesPerRow = 0;
  int32_t bytesPerPixel = 4;
  int32_t pixelFormat = 10;
  PixelMemory storage;

  int32_t PixelsPerRow() const { return bytesPerRow / 4; }
  uint32_t* Row(int32_t y) { return pixels + static_cast<ptrdiff_t>(y) * PixelsPerRow(); }
  const uint32_t* Row(int32_t y) const {
    return pixels + static_cast<ptrdiff_t>(y) * PixelsPerRow();
  }
  uint32_t& At(int32_t x, int32_t y) { return Row(y)[x]; }
  uint32_t At(int32_t x, int32_t y) const { return Row(y)[x]; }
};

struct MaskPlane {
  uint8_t* bits = nullptr;  // row 0
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerRow = 0;
  bool borrowed = false;
  PixelMemory storage;  // empty when borrowed

  uint8_t* Row(int32_t y) { return bits + static_cast<ptrdiff_t>(y) * bytesPerRow; }
  const uint8_t* Row(int32_t y) const { return bits + static_cast<ptrdiff_t>(y) * bytesPerRow; }
  bool Get(int32_t x, int32_t y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
  void Set(int32_t x, int32_t y, bool on) {
    uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
    if (on) Row(y)[x >> 3] |= bit; else Row(y)[x >> 3] &= static_cast<uint8_t>(~bit);
  }
};

struct AlphaPlane {
  uint8_t* bytes = nullptr;  // row 0
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerRow = 0;
  bool borrowed = false;
  PixelMemory storage;  // empty when borrowed

  uint8_t* Row(int32_t y) { return bytes + static_cast<ptrdiff_t>(y) * bytesPerRow; }
  const uint8_t* Row(int32_t y) const { return bytes + static_cast<ptrdiff_t>(y) * bytesPerRow; }
};

// Row lengths of the allocation rules, in 64 bits: for widths near 2^31 they pass what a
// 32-bit row length holds, and the creators refuse such rows.
constexpr int64_t PixelRowPixels(int64_t width) { return width - (width % 4) + 4; }
constexpr int64_t MaskRowBytes(int64_t width) { return width / 8 + 1; }
constexpr int64_t AlphaRowBytes(int64_t width) { return (width + 3) & ~int64_t{3}; }

// Creation: ERR_BADDIMENSIONS for a width or height below 1, ERR_MEM when the memory cannot
// be had (or would pass kMaxPlaneBytes). On failure `out` is left empty.
ErrorCode CreatePixelBuffer(int32_t width, int32_t height, std::unique_ptr<PixelBuffer>& out);
ErrorCode CreateMaskPlane(int32_t width, int32_t height, bool zero_fill,
                          std::unique_ptr<MaskPlane>& out);
ErrorCode CreateAlphaPlane(int32_t width, int32_t height, bool zero_fill,
                           std::unique_ptr<AlphaPlane>& out);

// Wrapping constructors: the plane points into memory it does not own.
std::unique_ptr<MaskPlane> WrapMaskPlane(uint8_t* bits, int32_t width, int32_t height,
                                         int32_t bytes_per_row);
std::unique_ptr<AlphaPlane> WrapAlphaPlane(uint8_t* bytes, int32_t width, int32_t height,
                                           int32_t bytes_per_row);

// Sets all pixel memory to 0, or with padding_only just the spare pixels after each row.
void ClearPixelBuffer(PixelBuffer& buffer, bool padding_only);

// What an operation needs to touch the pixels of a buffer. A missing buffer gives an invalid
// descriptor (commands report ERR_LOCKBMAP); operations leave buffers alone whose
// bytesPerPixel is not 4.
struct PixelAccess {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerPixel = 0;
  int32_t pixelsPerRow = 0;
  int32_t pixelFormat = 0;
  bool valid = false;

  bool Usable() const { return valid && bytesPerPixel == 4; }
};
PixelAccess LockPixels(const PixelBuffer* buffer);

// A picture with at most one transparency plane, all of the same size.
struct Bitmap {
  std::unique_ptr<PixelBuffer> pixels;
  std::unique_ptr<MaskPlane> mask;
  std::unique_ptr<AlphaPlane> alpha;

  int32_t Width() const { return pixels ? pixels->width : 0; }
  int32_t Height() const { return pixels ? pixels->height : 0; }
};

}  // namespace tembrovia::gfx
