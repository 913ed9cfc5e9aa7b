// Row layouts and allocation of the picture records.
#include "gfx/bitmap/pixel_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tembrovia::gfx {
namespace {

// Pixel rows hold floor(width / 4) * 4 + 4 pixels, so width 4 gets 8 pixels (32 bytes) and width 8
// still gets a spare column. Mask rows take floor(width / 8) + 1 bytes. Alpha rows round the width
// up to a multiple of 4, so 5 gives 8.
TEST(PixelBufferTest, RowLayoutsFollowTheAllocationRules) {
  struct Case {
    int32_t width;
    int32_t pixel_row_bytes;
    int32_t mask_row_bytes;
    int32_t alpha_row_bytes;
  };
  const Case cases[] = {
      {1, 16, 1, 4}, {3, 16, 1, 4}, {4, 32, 1, 4}, {5, 32, 1, 8},
      {7, 32, 1, 8}, {8, 48, 2, 8}, {9, 48, 2, 12}, {16, 80, 3, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::unique_ptr<PixelBuffer> buffer;
    std::unique_ptr<MaskPlane> mask;
    std::unique_ptr<AlphaPlane> alpha;
    ASSERT_EQ(CreatePixelBuffer(c.width, 3, buffer), ERR_NONE);
    ASSERT_EQ(CreateMaskPlane(c.width, 3, true, mask), ERR_NONE);
    ASSERT_EQ(CreateAlphaPlane(c.width, 3, true, alpha), ERR_NONE);
    EXPECT_EQ(buffer->bytesPerRow, c.pixel_row_bytes);
    EXPECT_EQ(buffer->bytesPerPixel, 4);
    EXPECT_EQ(buffer->pixelFormat, 10);
    EXPECT_EQ(mask->bytesPerRow, c.mask_row_bytes);
    EXPECT_EQ(alpha->bytesPerRow, c.alpha_row_bytes);
    // Height + 1 rows: the spare row is writable.
    buffer->Row(3)[buffer->PixelsPerRow() - 1] = 7;
  }
}

TEST(PixelBufferTest, ClearingThePaddingKeepsThePixels) {
  std::unique_ptr<PixelBuffer> buffer;
  ASSERT_EQ(CreatePixelBuffer(5, 2, buffer), ERR_NONE);
  // Width 5 gives 8 pixels a row. The loop fills both rows and the spare third row, padding
  // included, so the clear has something to remove.
  for (int32_t i = 0; i < buffer->PixelsPerRow() * 3; ++i) buffer->pixels[i] = 0x11223344;
  // With true, only columns 5 and up and the spare row go to zero. The 5 x 2 picture must stay
  // untouched.
  ClearPixelBuffer(*buffer, true);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < buffer->PixelsPerRow(); ++x) {
      EXPECT_EQ(buffer->Row(y)[x], (y < 2 && x < 5) ? 0x11223344u : 0u) << x << "," << y;
    }
  }
  // With false, the picture's own pixels are cleared too, shown at (0, 0).
  ClearPixelBuffer(*buffer, false);
  EXPECT_EQ(buffer->At(0, 0), 0u);
}

TEST(PixelBufferTest, RefusesEmptyAndOversizedPictures) {
  std::unique_ptr<PixelBuffer> buffer;
  EXPECT_EQ(CreatePixelBuffer(0, 5, buffer), ERR_BADDIMENSIONS);
  EXPECT_EQ(CreatePixelBuffer(5, -1, buffer), ERR_BADDIMENSIONS);
  EXPECT_EQ(CreatePixelBuffer(100000, 100000, buffer), ERR_MEM);
  // This is checked after all three refusals: a failed creation leaves the out pointer null.
  EXPECT_EQ(buffer, nullptr);
}

// Row lengths of widths near 2^31 pass 32 bits: computed in 64, refused by the creators.
static_assert(PixelRowPixels(INT32_MAX) == int64_t{1} << 31);
// 2147483644 is already a multiple of 4, yet the spare group still lifts it to 2^31, one past
// INT32_MAX.
static_assert(PixelRowPixels(INT32_MAX - 3) == int64_t{1} << 31);
static_assert(AlphaRowBytes(INT32_MAX) == int64_t{1} << 31);
// 2147483647 / 8 = 268435455, and the spare byte makes it exactly 2^28.
static_assert(MaskRowBytes(INT32_MAX) == (int64_t{1} << 28));

TEST(PixelBufferTest, RefusesRowsPastThirtyTwoBits) {
  std::unique_ptr<PixelBuffer> buffer;
  std::unique_ptr<AlphaPlane> alpha;
  // Width 2^29 has a row of 2^29 + 4 pixels, and 4 * (2^29 + 4) bytes passes 32 bits.
  for (const int32_t width : {INT32_MAX, INT32_MAX - 3, (1 << 29)}) {
    SCOPED_TRACE(width);
    EXPECT_EQ(CreatePixelBuffer(width, 1, buffer), ERR_MEM);
    EXPECT_EQ(buffer, nullptr);
  }
  EXPECT_EQ(CreateAlphaPlane(INT32_MAX, 1, false, alpha), ERR_MEM);
  // INT32_MAX - 2 rounds up to 2^31 bytes, so it is refused like INT32_MAX.
  EXPECT_EQ(CreateAlphaPlane(INT32_MAX - 2, 1, false, alpha), ERR_MEM);
  EXPECT_EQ(alpha, nullptr);
}

TEST(PixelBufferTest, AccessDescriptor) {
  EXPECT_FALSE(LockPixels(nullptr).valid);
  std::unique_ptr<PixelBuffer> buffer;
  ASSERT_EQ(CreatePixelBuffer(6, 2, buffer), ERR_NONE);
  const PixelAccess access = LockPixels(buffer.get());
  EXPECT_TRUE(access.Usable());
  // Width 6 rounds to 8 pixels a row, the same stride rule as the buffer.
  EXPECT_EQ(access.pixelsPerRow, 8);
  EXPECT_EQ(access.width, 6);
  // Changing the recorded pixel size alone makes LockPixels report the descriptor as unusable.
  buffer->bytesPerPixel = 2;
  EXPECT_FALSE(LockPixels(buffer.get()).Usable());
}

}  // namespace
}  // namespace tembrovia::gfx
