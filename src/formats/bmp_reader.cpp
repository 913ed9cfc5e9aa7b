// BMP pictures: 1, 4 and 8 bits through a palette, 8 bits RLE-packed, 24 bits, and 16 and 32
// bits through channel masks (the fixed 5-5-5 and 8-8-8 layouts, or masks the file gives);
// rows bottom-up, or top-down when the height is negative. Besides the 40-byte info header
// and its longer versions, the old 12-byte header (16-bit sizes, palette entries of three
// bytes) is read, as many tools still write it.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "formats/byte_cursor.h"
#include "formats/codecs.h"

namespace tembrovia::formats {
namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kLargestInfoHeader = 124;  // the version 5 header
// Headers from this size on carry the red, green and blue masks (and from 56 on the alpha
// mask) themselves; the 40-byte header has them after it.
constexpr uint32_t kHeaderWithMasks = 52;
constexpr uint32_t kHeaderWithAlphaMask = 56;

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiBitfields = 3, kBiAlphaBitfields = 6;

struct BmpHeader {
  uint32_t pixelOffset = 0, infoSize = 0, bitCount = 0, compression = 0, coloursUsed = 0;
  int64_t width = 0, height = 0;
  bool topDown = false;
  bool core = false;  // the 12-byte header
};

ErrorCode ParseHeader(ByteCursor& cursor, size_t fileSize, BmpHeader& h) {
  if (!cursor.Skip(10) || !cursor.U32LE(h.pixelOffset) || !cursor.U32LE(h.infoSize)) {
    return ERR_IMAGEERROR;
  }
  uint32_t width = 0, height = 0, planes = 0, v = 0;
  if (h.infoSize == kCoreHeaderSize) {
    h.core = true;
    if (!cursor.U16LE(width) || !cursor.U16LE(height) || !cursor.U16LE(planes) || !cursor.U16LE(h.bitCount)) {
      return ERR_IMAGEERROR;
    }
    h.width = width;
    h.height = height;
    return CheckPictureSize(h.width, h.height);
  }
  if (h.infoSize < kInfoHeaderSize) return ERR_LOADPICTURE2;  // other short headers
  if (h.infoSize > kLargestInfoHeader || kFileHeaderSize + uint64_t{h.infoSize} > fileSize) return ERR_IMAGEERROR;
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

// One channel of a 16- or 32-bit pixel: the bits under its mask, widened to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;  // from the lowest to the highest bit of the mask

  explicit Channel(uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    bits = std::bit_width(m >> shift);
  }
  // 5- and 6-bit values repeat their top bits below themselves (31 becomes 255, as other
  // readers give it), as do the shorter ones so that a full value stays full (a set 1-bit
  // alpha is 255); wider values keep their top 8 bits.
  uint32_t Expand(uint32_t pixel) const {
    if (bits == 0) return 0;
    uint32_t value = (pixel & mask) >> shift;
    if (bits >= 8) return value >> (bits - 8);
    uint32_t wide = 0;
    for (int filled = 0; filled < 8; filled += bits) wide = (wide << bits) | value;
    return (wide >> ((8 + bits - 1) / bits * bits - 8)) & 0xFF;
  }
};

struct ChannelMasks {
  Channel red, green, blue, alpha;
  // The fourth byte of a 32-bit BI_RGB pixel: alpha only where some pixel has it non-zero,
  // since many writers leave it 0 in opaque pictures.
  bool alphaOnlyWhenUsed = false;
};

ErrorCode ReadMasks(const uint8_t* data, size_t size, const BmpHeader& h, ChannelMasks& masks) {
  if (h.compression == kBiRgb) {
    if (h.bitCount == 16) {
      masks = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel(), false};
    } else {
      masks = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF), Channel(0xFF000000), true};
    }
    return ERR_NONE;
  }
  // Bit fields: in the header when it is long enough, else right after it.
  const bool inHeader = h.infoSize >= kHeaderWithMasks;
  const bool hasAlpha = inHeader ? h.infoSize >= kHeaderWithAlphaMask : h.compression == kBiAlphaBitfields;
  ByteCursor cursor(data, size);
  std::array<uint32_t, 4> m{};
  if (!cursor.Seek(kFileHeaderSize + kInfoHeaderSize)) return ERR_IMAGEERROR;
  for (int i = 0; i < (hasAlpha ? 4 : 3); ++i) {
    if (!cursor.U32LE(m[i])) return ERR_IMAGEERROR;
  }
  masks = {Channel(m[0]), Channel(m[1]), Channel(m[2]), Channel(m[3]), false};
  return ERR_NONE;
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

uint32_t MaskedPixel(const uint8_t* in, uint32_t bitCount) {
  if (bitCount == 16) return uint32_t{in[0]} | uint32_t{in[1]} << 8;
  return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

// Rows of 16- or 32-bit pixels through the masks; the alpha plane is made when the alpha
// channel counts.
ErrorCode ReadMaskedRows(const uint8_t* pixels, uint64_t rowBytes, const BmpHeader& h, const ChannelMasks& masks,
                         LoadedPicture& result) {
  const int32_t width = static_cast<int32_t>(h.width), height = static_cast<int32_t>(h.height);
  const uint32_t step = h.bitCount / 8;
  bool withAlpha = masks.alpha.bits > 0;
  if (withAlpha && masks.alphaOnlyWhenUsed) {
    withAlpha = false;
    for (int32_t y = 0; y < height && !withAlpha; ++y) {
      const uint8_t* in = pixels + rowBytes * static_cast<uint64_t>(y);
      for (int32_t x = 0; x < width && !withAlpha; ++x) withAlpha = masks.alpha.Expand(MaskedPixel(in + x * step, h.bitCount)) != 0;
    }
  }
  if (withAlpha) {
    if (ErrorCode error = CreatePictureAlpha(result)) return error;
  }
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = pixels + rowBytes * static_cast<uint64_t>(y);
    const int32_t outY = h.topDown ? y : height - 1 - y;
    uint32_t* out = result.pixels->Row(outY);
    uint8_t* alpha = withAlpha ? result.alpha->Row(outY) : nullptr;
    for (int32_t x = 0; x < width; ++x, in += step) {
      const uint32_t pixel = MaskedPixel(in, h.bitCount);
      out[x] = masks.red.Expand(pixel) << 16 | masks.green.Expand(pixel) << 8 | masks.blue.Expand(pixel);
      if (alpha != nullptr) alpha[x] = static_cast<uint8_t>(masks.alpha.Expand(pixel));
    }
  }
  return ERR_NONE;
}

void ReadRow(const uint8_t* in, uint32_t bitCount, int32_t width, const uint32_t* palette, uint32_t* out) {
  switch (bitCount) {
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

}  // namespace

ErrorCode ReadBmp(const uint8_t* data, size_t size, LoadedPicture& picture) {
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return ERR_LOADPICTURE2;
  ByteCursor cursor(data, size);
  BmpHeader h;
  if (ErrorCode error = ParseHeader(cursor, size, h)) return error;

  const bool paletted = h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8;
  const bool rle8 = h.bitCount == 8 && h.compression == kBiRle8;
  const bool direct = h.bitCount == 24 && h.compression == kBiRgb;
  const bool masked = (h.bitCount == 16 || h.bitCount == 32) &&
                      (h.compression == kBiRgb || h.compression == kBiBitfields ||
                       h.compression == kBiAlphaBitfields);
  if (!(paletted && h.compression == kBiRgb) && !rle8 && !direct && !masked) return ERR_LOADPICTURE2;
  if (h.core && !paletted && !direct) return ERR_LOADPICTURE2;
  if (rle8 && h.topDown) return ERR_IMAGEERROR;  // packed pictures are always bottom-up

  std::vector<uint32_t> palette;
  if (paletted) {
    // The 12-byte header has no colour count: the entries are those before the pixels.
    const uint32_t entrySize = h.core ? 3 : 4;
    const uint32_t paletteStart = kFileHeaderSize + h.infoSize;
    uint32_t entries = h.coloursUsed != 0 ? h.coloursUsed : (1u << h.bitCount);
    if (h.core && h.pixelOffset > paletteStart) {
      entries = std::min(entries, (h.pixelOffset - paletteStart) / entrySize);
    }
    if (entries > 256) return ERR_IMAGEERROR;
    palette.assign(256, 0);
    if (!cursor.Seek(paletteStart) || !cursor.Has(size_t{entries} * entrySize)) return ERR_IMAGEERROR;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* e = cursor.Here() + entrySize * i;
      palette[i] = (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
    }
  }
  ChannelMasks masks;
  if (masked) {
    if (ErrorCode error = ReadMasks(data, size, h, masks)) return error;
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
    if (masked) {
      if (ErrorCode error = ReadMaskedRows(pixels.Here(), rowBytes, h, masks, result)) return error;
    } else {
      const int32_t width = static_cast<int32_t>(h.width);
      const int32_t height = static_cast<int32_t>(h.height);
      for (int32_t y = 0; y < height; ++y) {
        ReadRow(pixels.Here() + rowBytes * static_cast<uint64_t>(y), h.bitCount, width, palette.data(),
                result.pixels->Row(h.topDown ? y : height - 1 - y));
      }
    }
  }
  if (paletted) result.palette = std::move(palette);
  result.format = ImageFormat::Bmp;
  picture = std::move(result);
  return ERR_NONE;
}

}  // namespace tembrovia::formats
