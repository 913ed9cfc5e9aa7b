// BMP writing: 24 bits, bottom-up rows padded to four bytes; transparency is not stored.
#include <new>

#include "formats/codecs.h"

namespace tembrovia::formats {
namespace {

// Appends the low `bytes` bytes of `v`, least significant first, as every multi-byte BMP field is
// stored.
void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// Replaces `out` with the whole file: a 14-byte file header and a 40-byte info header (54 in all),
// then the rows. `picture.argb` must hold width * height words.
ErrorCode WriteBmp(const ExportedPicture& picture, std::vector<uint8_t>& out) {
  if (picture.width < 1 || picture.height < 1) return ERR_BADDIMENSIONS;
  // A row of 3 * width bytes needs width % 4 bytes to reach a multiple of four: width 5 gives 15
  // bytes plus 1, so 16.
  const uint64_t padding = static_cast<uint64_t>(picture.width) % 4;
  const uint64_t rowSize = static_cast<uint64_t>(picture.width) * 3 + padding;
  const uint64_t fileSize = rowSize * static_cast<uint64_t>(picture.height) + 54;
  if (fileSize > 0xFFFFFFFFu) return ERR_BADDIMENSIONS;
  try {
    out.clear();
    out.reserve(static_cast<size_t>(fileSize));
    out.push_back('B');
    out.push_back('M');
    PutLE(out, static_cast<uint32_t>(fileSize), 4);
    PutLE(out, 0, 4);
    PutLE(out, 54, 4);
    PutLE(out, 40, 4);
    PutLE(out, static_cast<uint32_t>(picture.width), 4);
    PutLE(out, static_cast<uint32_t>(picture.height), 4);
    PutLE(out, 1, 2);
    PutLE(out, 24, 2);
    for (int i = 0; i < 6; ++i) PutLE(out, 0, 4);
    for (int32_t y = picture.height - 1; y >= 0; --y) {
      const uint32_t* row = picture.argb.data() + static_cast<size_t>(y) * picture.width;
      // Masking drops alpha, and the three low bytes go out as blue, green, red.
      for (int32_t x = 0; x < picture.width; ++x) PutLE(out, row[x] & 0xFFFFFF, 3);
      for (uint64_t i = 0; i < padding; ++i) out.push_back(0);
    }
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  return ERR_NONE;
}

}  // namespace tembrovia::formats
