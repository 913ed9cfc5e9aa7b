// Small pictures for the engine tests, written as rows of words or of "1"/"0" characters.
#pragma once

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "gfx/bitmap/pixel_buffer.h"
#include "gfx/bitmap/scale.h"

namespace tembrovia::gfx::testing {

using Rows = std::vector<std::vector<uint32_t>>;

// A buffer holding `rows`; padding and the spare row hold `padding`.
inline std::unique_ptr<PixelBuffer> Picture(const Rows& rows, uint32_t padding = 0xDEADBEEF) {
  // The width comes from the first row, so rows must be non-empty and no row may be longer than
  // the first.
  std::unique_ptr<PixelBuffer> buffer;
  EXPECT_EQ(CreatePixelBuffer(static_cast<int32_t>(rows[0].size()),
                              static_cast<int32_t>(rows.size()), buffer),
            ERR_NONE);
  const int32_t per_row = buffer->PixelsPerRow();
  // Padding covers each row's spare words and one whole row past the last, so a write outside its
  // rectangle shows up as changed padding. This needs the buffer to hold height + 1 rows of
  // PixelsPerRow words.
  for (int32_t i = 0; i < per_row * (buffer->height + 1); ++i) buffer->pixels[i] = padding;
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) buffer->At(int32_t(x), int32_t(y)) = rows[y][x];
  }
  return buffer;
}

// A w x h buffer filled with one word.
inline std::unique_ptr<PixelBuffer> Filled(int32_t w, int32_t h, uint32_t word) {
  return Picture(Rows(size_t(h), std::vector<uint32_t>(size_t(w), word)));
}

inline Rows RowsOf(const PixelBuffer& buffer) {
  Rows rows(size_t(buffer.height));
  for (int32_t y = 0; y < buffer.height; ++y) {
    // Only width pixels per row are copied, so padding never enters comparisons.
    rows[size_t(y)].assign(buffer.Row(y), buffer.Row(y) + buffer.width);
  }
  return rows;
}

// The whole picture as the source of a scale or transform.
inline ScaleSource Whole(const PixelBuffer& pixels, const MaskPlane* mask = nullptr,
                         const AlphaPlane* alpha = nullptr) {
  // Origin (0,0) with the full width and height selects the whole picture.
  return {&pixels, mask, alpha, 0, 0, pixels.width, pixels.height};
}

// A mask from strings of '1' and '0', one per row.
inline std::unique_ptr<MaskPlane> Mask(std::initializer_list<std::string> rows) {
  std::unique_ptr<MaskPlane> mask;
  // Every string must be at least as long as the first; any character other than '1' marks the
  // pixel hidden.
  const int32_t w = static_cast<int32_t>(rows.begin()->size());
  EXPECT_EQ(CreateMaskPlane(w, static_cast<int32_t>(rows.size()), true, mask), ERR_NONE);
  int32_t y = 0;
  for (const std::string& row : rows) {
    for (int32_t x = 0; x < w; ++x) mask->Set(x, y, row[size_t(x)] == '1');
    ++y;
  }
  return mask;
}

// Rows come back in the same '1'/'0' form that Mask takes, so the two round-trip.
inline std::vector<std::string> MaskRows(const MaskPlane& mask) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < mask.height; ++y) {
    std::string row;
    for (int32_t x = 0; x < mask.width; ++x) row += mask.Get(x, y) ? '1' : '0';
    rows.push_back(row);
  }
  return rows;
}

inline std::unique_ptr<AlphaPlane> Alpha(const std::vector<std::vector<uint8_t>>& rows) {
  std::unique_ptr<AlphaPlane> alpha;
  EXPECT_EQ(CreateAlphaPlane(static_cast<int32_t>(rows[0].size()),
                             static_cast<int32_t>(rows.size()), true, alpha),
            ERR_NONE);
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) alpha->Row(int32_t(y))[x] = rows[y][x];
  }
  return alpha;
}

inline std::vector<std::vector<uint8_t>> AlphaRows(const AlphaPlane& alpha) {
  std::vector<std::vector<uint8_t>> rows(size_t(alpha.height));
  for (int32_t y = 0; y < alpha.height; ++y) {
    rows[size_t(y)].assign(alpha.Row(y), alpha.Row(y) + alpha.width);
  }
  return rows;
}

// `bytes` of memory that end exactly where an inaccessible page begins: reading one byte past
// the end faults.
class GuardedMemory {
 public:
  explicit GuardedMemory(size_t bytes) {
    // With 4096-byte pages, 100 bytes need 1 data page. Then 2 pages are mapped, the second
    // becomes PROT_NONE, and data_ starts 100 bytes before it.
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    data_pages_ = (bytes + page_ - 1) / page_;
    base_ = static_cast<uint8_t*>(mmap(nullptr, (data_pages_ + 1) * page_,
                                       PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                                       0));
    EXPECT_NE(base_, MAP_FAILED);
    mprotect(base_ + data_pages_ * page_, page_, PROT_NONE);
    data_ = base_ + data_pages_ * page_ - bytes;
  }
  // Data pages and the guard page are unmapped together.
  ~GuardedMemory() { munmap(base_, (data_pages_ + 1) * page_); }
  // Copying is deleted because each copy's destructor would unmap the same mapping.
  GuardedMemory(const GuardedMemory&) = delete;
  GuardedMemory& operator=(const GuardedMemory&) = delete;
  uint8_t* data() { return data_; }

 private:
  size_t page_ = 0;
  size_t data_pages_ = 0;
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
};

}  // namespace tembrovia::gfx::testing
