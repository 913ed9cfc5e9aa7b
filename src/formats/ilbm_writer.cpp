// IFF ILBM writing: always 24 planes (red 0-7, green 0-7, blue 0-7), ByteRun1-packed plane by
// plane; transparency is not stored.
#include <cstring>
#include <new>

#include "formats/byte_run1.h"
#include "formats/codecs.h"

namespace tembrovia::formats {
namespace {

// IFF fields are big-endian.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v >> 16);
  PutU16(out, v & 0xFFFF);
}
// Fills in size fields once the packed body length is known.
void PatchU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

ErrorCode WriteIlbm(const ExportedPicture& picture, std::vector<uint8_t>& out) {
  if (picture.width < 1 || picture.height < 1 || picture.width > 0xFFFF || picture.height > 0xFFFF) {
    return ERR_BADDIMENSIONS;
  }
  const uint32_t width = static_cast<uint32_t>(picture.width);
  const size_t planeBytes = ((width + 15) / 16) * 2;
  try {
    out.clear();
    // The FORM size at offset 4 is a placeholder, patched at the end.
    out.insert(out.end(), {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'L', 'B', 'M', 'B', 'M', 'H', 'D'});
    PutU32(out, 20);
    PutU16(out, width);
    PutU16(out, static_cast<uint32_t>(picture.height));
    PutU16(out, 0);
    PutU16(out, 0);
    out.insert(out.end(), {24, 0, 1, 0});  // planes, no masking, ByteRun1, pad
    PutU16(out, 0);                        // transparent colour
    out.insert(out.end(), {1, 1});         // aspect
    PutU16(out, width);
    PutU16(out, static_cast<uint32_t>(picture.height));
    // The BODY size sits at offset 44, after 16 bytes of FORM, ILBM and BMHD ids, its size field
    // and the 20-byte BMHD, so the body starts at 48.
    out.insert(out.end(), {'B', 'O', 'D', 'Y', 0, 0, 0, 0});
    const size_t bodyStart = out.size();

    std::vector<uint8_t> plane(planeBytes);
    for (int32_t y = 0; y < picture.height; ++y) {
      const uint32_t* row = picture.argb.data() + static_cast<size_t>(y) * width;
      // Planes go out red bit 0 first through blue bit 7, the order the reader gathers them, with
      // plane k as bit k.
      for (int component = 0; component < 3; ++component) {
        const int shift = 16 - 8 * component;
        for (int bit = 0; bit < 8; ++bit) {
          std::memset(plane.data(), 0, planeBytes);
          for (uint32_t x = 0; x < width; ++x) {
            // Leftmost pixel into the most significant bit; the memset keeps the padding bits of
            // the last word zero.
            if ((row[x] >> (shift + bit)) & 1) plane[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
          }
          // Each plane row is packed on its own, so no run crosses planes or rows.
          PackByteRun1(plane.data(), planeBytes, out);
        }
      }
    }
    const size_t bodySize = out.size() - bodyStart;
    if (bodySize & 1) out.push_back(0);
    if (out.size() > 0xFFFFFFFFu) return ERR_BADDIMENSIONS;
    // The BODY size leaves out the pad byte; the FORM size counts everything after its own field:
    // 40 header bytes, the body and the pad.
    PatchU32(out, 44, static_cast<uint32_t>(bodySize));
    PatchU32(out, 4, static_cast<uint32_t>(bodySize + (bodySize & 1) + 40));
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  return ERR_NONE;
}

}  // namespace tembrovia::formats
