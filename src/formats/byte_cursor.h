// Bounds-checked reading of numbers from a block of bytes, and reading a whole stream into
// memory with a size cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/error_codes.h"

namespace tembrovia {
class FileStream;
}

namespace tembrovia::formats {

class ByteCursor {
 public:
  ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Position() const { return position_; }
  size_t Remaining() const { return size_ - position_; }
  bool Has(size_t count) const { return count <= Remaining(); }
  // False (and nothing moved) when the bytes are not there.
  bool Skip(size_t count) {
    if (!Has(count)) return false;
    position_ += count;
    return true;
  }
  bool Seek(size_t position) {
    if (position > size_) return false;
    position_ = position;
    return true;
  }
  const uint8_t* Here() const { return data_ + position_; }

  // Each returns false at the end, leaving `value` untouched.
  bool U8(uint32_t& value) { return Take(1, false, value); }
  bool U16BE(uint32_t& value) { return Take(2, true, value); }
  bool U32BE(uint32_t& value) { return Take(4, true, value); }
  bool U16LE(uint32_t& value) { return Take(2, false, value); }
  bool U32LE(uint32_t& value) { return Take(4, false, value); }

 private:
  bool Take(size_t count, bool bigEndian, uint32_t& value) {
    if (!Has(count)) return false;
    uint32_t v = 0;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t byte = data_[position_ + (bigEndian ? i : count - 1 - i)];
      v = (v << 8) | byte;
    }
    position_ += count;
    value = v;
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// The stream's bytes from its current position to the end. ERR_IMAGEERROR past `cap` bytes,
// ERR_MEM when the memory cannot be had.
ErrorCode ReadRestOfStream(FileStream& stream, int64_t cap, std::vector<uint8_t>& bytes);

}  // namespace tembrovia::formats
