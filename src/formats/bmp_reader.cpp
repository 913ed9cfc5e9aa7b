// BMP pictures: 1, 4 and 8 bits through a palette, 8 bits RLE-packed, and 24 bits; rows
// bottom-up, or top-down when the height is negative.
#include <cstring>

#include "formats/byte_cursor.h"
#include "formats/codecs.h"

namespace tembrovia::formats {
namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kLargestInfoHeader = 124;  // the version 5 header

struct BmpHeader {
  uint32_t pixelOffset = 0, infoSize = 0, bitCount = 0, compression = 0, coloursUsed = 0;
  int64_t width = 0, height = 0;
  bool topDown = false;
};

ErrorCode ParseHeader(ByteCursor& cursor, size_t fileSize, BmpHeader& h) {
  uint32_t width = 0, height = 0, planes = 0, v = 0;
  if (!cursor.Skip(10) || !cursor.U32LE(h.pixelOffset) || !cursor.U32LE(h.infoSize)) {
    return ERR_IMAGEERROR;
  }
  if (h.infoSize < kInfoHeaderSize) return ERR_LOADPICTURE2;  // the old 12-byte core header
  if (h.infoSize > kLargestInfoHeader || 14 + uint64_t{h.infoSize} > fileSize) return ERR_IMAGEERROR;
  if (!cursor.U32LE(width) || !cursor.U32LE(height) || !cursor.U16LE(planes) ||
      !cursor.U16LE(h.bitCount) || !cursor.U32LE(h.compression) || !cursor.U32LE(v) ||
      !cursor.U32LE(v) || !cursor.U32LE(v) || !cursor.U32LE(h.coloursUsed) || !cursor.U32LE(v)) {
    return ERR_IMAGEERROR;
  }
  h.width = static_cast<int32_t>(width);
  const int64_t signedHeight = static_cast<int32_t>(height);
  h.topDown = signedHeight < 0;
  h.height = signedHeight < 0 ? -signedHeight : signedHeight;
  return CheckPictureSize(h.width, h.height);
}

// RLE8: (count, index) runs and escapes 0 (end of line), 1 (end of picture), 2 (move by the
// next two bytes) and 3..255 (that many literal indices, padded to an even length).
ErrorCode DecodeRle8(ByteCursor cursor, const BmpHeader& h, const uint32_t* palette, gfx::PixelBuffer& out) {
  const int64_t width = h.width, height = h.height;
  for (int64_t y = 0; y < height; ++y) {
    uint32_t* row = out.Row(static_cast<int32_t>(y));
    for (int64_t x = 0; x < width; ++x) row[x] = palette[0];
  }
  int64_t x = 0, line = 0;  // line counts from the bottom
  const auto put = [&](uint32_t index) {
    if (x < width && line < height) out.Row(static_cast<int32_t>(height - 1 - line))[x] = palette[index];
    ++x;
  };
  uint32_t count = 0, value = 0;
  while (line < height) {
    if (!cursor.U8(count) || !cursor.U8(value)) return ERR_IMAGEERROR;
    if (count > 0) {
      for (uint32_t i = 0; i < count; ++i) put(value);
    } else if (value == 0) {
      x = 0;
      ++line;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      uint32_t dx = 0, dy = 0;
      if (!cursor.U8(dx) || !cursor.U8(dy)) return ERR_IMAGEERROR;
      x += dx;
      line += dy;
    } else {
      if (!cursor.Has(value)) return ERR_IMAGEERROR;
      for (uint32_t i = 0; i < value; ++i) put(cursor.Here()[i]);
      cursor.Skip(value);
      if (value & 1) cursor.Skip(1);  // pad to an even length
    }
  }
  return ERR_NONE;
}

}  // namespace

ErrorCode ReadBmp(const uint8_t* data, size_t size, LoadedPicture& picture) {
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return ERR_LOADPICTURE2;
  ByteCursor cursor(data, size);
  BmpHeader h;
  if (ErrorCode error = ParseHeader(cursor, size, h)) return error;

  const bool paletted = h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8;
  const bool rle8 = h.bitCount == 8 && h.compression == 1;
  if (!(paletted && h.compression == 0) && !rle8 && !(h.bitCount == 24 && h.compression == 0)) {
    return ERR_LOADPICTURE2;
  }
  if (rle8 && h.topDown) return ERR_IMAGEERROR;  // packed pictures are always bottom-up

  std::vector<uint32_t> palette;
  if (paletted) {
    const uint32_t entries = h.coloursUsed != 0 ? h.coloursUsed : (1u << h.bitCount);
    if (entries > 256) return ERR_IMAGEERROR;
    palette.assign(256, 0);
    if (!cursor.Seek(14 + size_t{h.infoSize}) || !cursor.Has(size_t{entries} * 4)) return ERR_IMAGEERROR;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* e = cursor.Here() + 4 * i;
      palette[i] = (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
    }
  }
  if (h.pixelOffset >= size) return ERR_IMAGEERROR;

  LoadedPicture result;
  if (ErrorCode error = CreatePicturePixels(h.width, h.height, result)) return error;
  ByteCursor pixels(data + h.pixelOffset, size - h.pixelOffset);
  if (rle8) {
    if (ErrorCode error = DecodeRle8(pixels, h, palette.data(), *result.pixels)) return error;
  } else {
    const uint64_t rowBytes = ((static_cast<uint64_t>(h.width) * h.bitCount + 31) / 32) * 4;
    if (rowBytes * static_cast<uint64_t>(h.height) > pixels.Remaining()) return ERR_IMAGEERROR;
    const int32_t width = static_cast<int32_t>(h.width);
    const int32_t height = static_cast<int32_t>(h.height);
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* in = pixels.Here() + rowBytes * static_cast<uint64_t>(y);
      uint32_t* out = result.pixels->Row(h.topDown ? y : height - 1 - y);
      switch (h.bitCount) {
        case 24:
          for (int32_t x = 0; x < width; ++x, in += 3) {
            out[x] = (uint32_t{in[2]} << 16) | (uint32_t{in[1]} << 8) | in[0];
          }
          break;
        case 8:
          for (int32_t x = 0; x < width; ++x) out[x] = palette[in[x]];
          break;
        case 4:
          for (int32_t x = 0; x < width; ++x) out[x] = palette[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
          break;
        default:
          for (int32_t x = 0; x < width; ++x) out[x] = palette[(in[x >> 3] >> (7 - (x & 7))) & 1];
          break;
      }
    }
  }
  if (paletted) result.palette = std::move(palette);
  result.format = ImageFormat::Bmp;
  picture = std::move(result);
  return ERR_NONE;
}

}  // namespace tembrovia::formats
