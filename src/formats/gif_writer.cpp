// GIF writing: the picture is reduced to at most "colors" colours by the colour quantiser and
// written as one image with a local colour table. A picture with a mask or an alpha channel
// keeps the last table entry for the transparent index named in the graphic control
// extension: no visible pixel maps to it, and its colour occurs nowhere else in the table. A
// picture without transparency uses every entry and leaves the transparency flag off, so no
// real colour ever turns transparent.
#include <algorithm>
#include <cstring>
#include <new>

#include "formats/codecs.h"
#include "formats/gif_lzw_encoder.h"
#include "gfx/quantize/quantize_colors.h"

namespace tembrovia::formats {
namespace {

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// A colour that no opaque pixel of the picture has: $A8A8A8, then 15 more each time.
uint32_t UnusedColour(const ExportedPicture& picture) {
  std::vector<uint64_t> used(1u << 18, 0);
  for (uint32_t p : picture.argb) {
    if ((p >> 24) == 0) continue;
    const uint32_t rgb = p & 0xFFFFFF;
    used[rgb >> 6] |= uint64_t{1} << (rgb & 63);
  }
  uint32_t colour = 0xA8A8A8;
  while ((used[colour >> 6] >> (colour & 63)) & 1) colour = (colour + 15) & 0xFFFFFF;
  return colour;
}

}  // namespace

ErrorCode WriteGif(const ExportedPicture& picture, const SaveSettings& settings, std::vector<uint8_t>& out) {
  if (picture.width < 1 || picture.height < 1 || picture.width > 0xFFFF || picture.height > 0xFFFF) {
    return ERR_BADDIMENSIONS;
  }
  const int colours = std::clamp(settings.colours, 2, 256);
  int bits = 1;
  while ((1 << bits) < colours) ++bits;
  const int transparentIndex = colours - 1;
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  try {
    std::vector<uint32_t> rgb(count);
    int64_t key = -1;
    if (picture.hasTransparency) key = UnusedColour(picture);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t p = picture.argb[i];
      rgb[i] = key >= 0 && (p >> 24) == 0 ? static_cast<uint32_t>(key) : (p & 0xFFFFFF);
    }
    std::vector<uint8_t> indices(count);
    gfx::QuantizeResult quantized;
    const gfx::QuantizeSource source{rgb.data(), picture.width, picture.height, picture.width};
    const gfx::QuantizeRequest request{key >= 0 ? colours - 1 : colours, key, settings.dither};
    if (ErrorCode error = gfx::QuantizeColors(source, request, indices.data(), quantized)) return error;
    if (quantized.transparentIndex >= 0) {
      for (uint8_t& index : indices) {
        if (index == quantized.transparentIndex) index = static_cast<uint8_t>(transparentIndex);
      }
    }

    std::vector<uint32_t> table(size_t{1} << bits, 0xFFFFFF);
    std::copy_n(quantized.palette.begin(), quantized.colours, table.begin());
    if (key >= 0) {
      table[transparentIndex] = UniqueKeyColour(table.data(), static_cast<int>(table.size()), transparentIndex);
    }

    out.clear();
    out.insert(out.end(), {'G', 'I', 'F', '8', '9', 'a'});
    PutU16(out, static_cast<uint32_t>(picture.width));
    PutU16(out, static_cast<uint32_t>(picture.height));
    out.insert(out.end(), {0xF7, 0, 0});
    const size_t globalTable = out.size();
    out.resize(globalTable + 768, 0);
    std::memcpy(out.data() + globalTable, "Amiga rules!", 12);
    const uint8_t controlFlags = key >= 0 ? 0x05 : 0x04;  // disposal 1, transparency on or off
    out.insert(out.end(), {0x21, 0xF9, 0x04, controlFlags, 0, 0, static_cast<uint8_t>(transparentIndex), 0});
    out.insert(out.end(), {0x21, 0xFF, 0x0B});
    out.insert(out.end(), {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
    out.insert(out.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
    out.push_back(0x2C);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<uint32_t>(picture.width));
    PutU16(out, static_cast<uint32_t>(picture.height));
    out.push_back(static_cast<uint8_t>(0x80 | (bits - 1)));
    for (uint32_t c : table) {
      out.insert(out.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    }
    const int minimumCodeSize = std::max(bits, 2);
    out.push_back(static_cast<uint8_t>(minimumCodeSize));
    EncodeGifLzw(indices.data(), count, minimumCodeSize, out);
    out.push_back(0x3B);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  return ERR_NONE;
}

}  // namespace tembrovia::formats
