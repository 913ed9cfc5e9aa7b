/*
 * Allocates and describes the three plane kinds. Each creator validates the size, works out a
 * padded row length in 64 bits and gets 64-byte-aligned memory from AllocatePixelMemory. Only
 * after that does it fill in the fields, so a failure leaves `out` empty. The wrappers point at
 * memory they do not own. LockPixels turns a buffer into the access descriptor that operations
 * check before touching pixels.
 */
#include "gfx/bitmap/pixel_buffer.h"

#include <cstdlib>
#include <cstring>

namespace tembrovia::gfx {

void PixelMemoryFree::operator()(void* p) const noexcept { std::free(p); }

PixelMemory AllocatePixelMemory(int64_t bytes, bool zero_fill) {
  if (bytes < 1 || bytes > kMaxPlaneBytes) return nullptr;
  // aligned_alloc wants a multiple of the alignment.
  size_t rounded = static_cast<size_t>((bytes + 63) & ~int64_t{63});
  // Rounding up to a multiple of 64 lets aligned_alloc accept the size. A request of 100 bytes
  // allocates 128.
  void* p = std::aligned_alloc(64, rounded);
  if (!p) return nullptr;
  // The whole rounded block is cleared, tail included, not just the bytes that were asked for.
  if (zero_fill) std::memset(p, 0, rounded);
  return PixelMemory(static_cast<uint8_t*>(p));
}

ErrorCode CreatePixelBuffer(int32_t width, int32_t height, std::unique_ptr<PixelBuffer>& out) {
  out.reset();
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  // Width 5 gives 5 - 1 + 4 = 8 pixels, which is 32 bytes per row.
  const int64_t row_bytes = PixelRowPixels(width) * 4;
  if (row_bytes > INT32_MAX) return ERR_MEM;
  auto buffer = std::make_unique<PixelBuffer>();
  // height + 1 rows make room for the spare row after the last. A total above kMaxPlaneBytes makes
  // AllocatePixelMemory return null, which is reported as ERR_MEM.
  buffer->storage = AllocatePixelMemory(row_bytes * (int64_t{height} + 1), false);
  if (!buffer->storage) return ERR_MEM;
  buffer->width = width;
  buffer->height = height;
  buffer->bytesPerRow = static_cast<int32_t>(row_bytes);
  buffer->pixels = reinterpret_cast<uint32_t*>(buffer->storage.get());
  out = std::move(buffer);
  return ERR_NONE;
}

ErrorCode CreateMaskPlane(int32_t width, int32_t height, bool zero_fill,
                          std::unique_ptr<MaskPlane>& out) {
  out.reset();
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  auto plane = std::make_unique<MaskPlane>();
  // Width 10 gives 10 / 8 + 1 = 2 bytes per row.
  plane->bytesPerRow = static_cast<int32_t>(MaskRowBytes(width));
  plane->storage = AllocatePixelMemory(int64_t{plane->bytesPerRow} * height, zero_fill);
  if (!plane->storage) return ERR_MEM;
  plane->bits = plane->storage.get();
  plane->width = width;
  plane->height = height;
  out = std::move(plane);
  return ERR_NONE;
}

ErrorCode CreateAlphaPlane(int32_t width, int32_t height, bool zero_fill,
                           std::unique_ptr<AlphaPlane>& out) {
  out.reset();
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  // Width 5 rounds up to 8 bytes per row.
  const int64_t row_bytes = AlphaRowBytes(width);
  if (row_bytes > INT32_MAX) return ERR_MEM;
  auto plane = std::make_unique<AlphaPlane>();
  plane->bytesPerRow = static_cast<int32_t>(row_bytes);
  plane->storage = AllocatePixelMemory(int64_t{plane->bytesPerRow} * height, zero_fill);
  if (!plane->storage) return ERR_MEM;
  plane->bytes = plane->storage.get();
  plane->width = width;
  plane->height = height;
  out = std::move(plane);
  return ERR_NONE;
}

std::unique_ptr<MaskPlane> WrapMaskPlane(uint8_t* bits, int32_t width, int32_t height,
                                         int32_t bytes_per_row) {
  auto plane = std::make_unique<MaskPlane>();
  plane->bits = bits;
  plane->width = width;
  plane->height = height;
  plane->bytesPerRow = bytes_per_row;
  // With no storage set, destroying the plane frees nothing. The caller must keep `bits` alive for
  // as long as the plane is in use.
  plane->borrowed = true;
  return plane;
}

std::unique_ptr<AlphaPlane> WrapAlphaPlane(uint8_t* bytes, int32_t width, int32_t height,
                                           int32_t bytes_per_row) {
  auto plane = std::make_unique<AlphaPlane>();
  plane->bytes = bytes;
  plane->width = width;
  plane->height = height;
  plane->bytesPerRow = bytes_per_row;
  plane->borrowed = true;
  return plane;
}

void ClearPixelBuffer(PixelBuffer& buffer, bool padding_only) {
  if (!buffer.pixels) return;
  const int32_t per_row = buffer.PixelsPerRow();
  if (!padding_only) {
    // This clears every row including the spare one, that is height + 1 rows of bytesPerRow bytes.
    std::memset(buffer.pixels, 0, size_t(buffer.bytesPerRow) * (size_t(buffer.height) + 1));
    return;
  }
  for (int32_t y = 0; y <= buffer.height; ++y) {
    uint32_t* row = buffer.Row(y);
    // In ordinary rows only the pixels from width to the padded row end are cleared. The spare row
    // (y == height) is cleared from column 0.
    int32_t from = y == buffer.height ? 0 : buffer.width;
    std::memset(row + from, 0, size_t(per_row - from) * 4);
  }
}

PixelAccess LockPixels(const PixelBuffer* buffer) {
  PixelAccess access;
  // Each of these cases returns the default descriptor with valid false.
  if (!buffer || !buffer->pixels || buffer->width < 1 || buffer->height < 1) return access;
  access.pixels = buffer->pixels;
  access.width = buffer->width;
  access.height = buffer->height;
  access.bytesPerPixel = buffer->bytesPerPixel;
  access.pixelsPerRow = buffer->PixelsPerRow();
  access.pixelFormat = buffer->pixelFormat;
  access.valid = true;
  return access;
}

}  // namespace tembrovia::gfx
