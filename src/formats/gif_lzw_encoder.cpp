/*
 * LZW-encodes palette indices for GIF and packs the codes into sub-blocks. The current string is
 * kept as a code. String plus next byte is looked up in an open-addressing hash table. On a miss,
 * the string's code is emitted, the new entry is added, and the string restarts from that byte.
 * BlockWriter gathers the codes least significant bit first into sub-blocks of at most 255 bytes.
 */
#include "formats/gif_lzw_encoder.h"

#include <array>

namespace tembrovia::formats {
namespace {

constexpr int kMaxCodes = 4096;
// At most 4096 minus the root and control codes are ever stored, so linear probing always meets a
// free slot.
constexpr uint32_t kHashSize = 5003;  // prime, above 4096

class BlockWriter {
 public:
  explicit BlockWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(int code, int width) {
    accumulator_ |= static_cast<uint32_t>(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      Byte(static_cast<uint8_t>(accumulator_));
      accumulator_ >>= 8;
      bits_ -= 8;
    }
  }
  // Writes out a partly filled last byte, the last short sub-block and the zero-length terminator.
  void Finish() {
    if (bits_ > 0) Byte(static_cast<uint8_t>(accumulator_));
    FlushBlock();
    out_.push_back(0);
  }

 private:
  void Byte(uint8_t b) {
    block_[fill_++] = b;
    if (fill_ == 255) FlushBlock();
  }
  void FlushBlock() {
    if (fill_ == 0) return;
    out_.push_back(static_cast<uint8_t>(fill_));
    out_.insert(out_.end(), block_.begin(), block_.begin() + fill_);
    fill_ = 0;
  }
  std::vector<uint8_t>& out_;
  std::array<uint8_t, 255> block_{};
  int fill_ = 0;
  uint32_t accumulator_ = 0;
  int bits_ = 0;
};

}  // namespace

void EncodeGifLzw(const uint8_t* indices, size_t count, int minimumCodeSize, std::vector<uint8_t>& out) {
  const int clear = 1 << minimumCodeSize;
  const int end = clear + 1;
  std::vector<int32_t> keys(kHashSize, -1);
  std::vector<int16_t> codes(kHashSize, 0);
  BlockWriter writer(out);
  int width = minimumCodeSize + 1;
  int next = clear + 2;
  writer.Put(clear, width);
  if (count == 0) {
    writer.Put(end, width);
    writer.Finish();
    return;
  }
  int prefix = indices[0];
  for (size_t i = 1; i < count; ++i) {
    const int c = indices[i];
    // The prefix code is below 4096, so prefix and byte give each string its own key.
    const int32_t key = (prefix << 8) | c;
    uint32_t slot = static_cast<uint32_t>(key) % kHashSize;
    while (keys[slot] != -1 && keys[slot] != key) slot = (slot + 1) % kHashSize;
    if (keys[slot] == key) {
      prefix = codes[slot];
      continue;
    }
    writer.Put(prefix, width);
    if (next >= (1 << width) && width < 12) ++width;
    if (next < kMaxCodes) {
      keys[slot] = key;
      codes[slot] = static_cast<int16_t>(next++);
    } else {
      // When the table is full, a clear code goes out at the current width and the table is
      // emptied. Resetting the keys alone marks every slot free.
      writer.Put(clear, width);
      std::fill(keys.begin(), keys.end(), -1);
      width = minimumCodeSize + 1;
      next = clear + 2;
    }
    prefix = c;
  }
  writer.Put(prefix, width);
  if (next >= (1 << width) && width < 12) ++width;
  writer.Put(end, width);
  writer.Finish();
}

}  // namespace tembrovia::formats
