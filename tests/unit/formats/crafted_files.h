// Small picture files built byte by byte, so every header field can be set to what a test
// needs (including hostile values).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/gif_lzw_encoder.h"

namespace tembrovia::formats::testing {

// Appends the low `bytes` bytes of v, most significant first; for example, BE(s, 0x0102, 2)
// appends 0x01, then 0x02. The char cast keeps the low 8 bits of each shift.
inline void BE(std::string& s, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
}
// The same, least significant byte first: LE(s, 0x0102, 2) appends 0x02, then 0x01.
inline void LE(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
}

// The size field counts only the data. An odd size gets one pad byte so the next chunk starts on
// an even offset: "abc" gives 4 + 4 + 3 + 1 = 12 bytes.
inline std::string IffChunk(const std::string& id, const std::string& data) {
  std::string s = id;
  BE(s, static_cast<uint32_t>(data.size()), 4);
  s += data;
  if (data.size() & 1) s += '\0';
  return s;
}

struct IlbmSpec {
  uint32_t width = 8, height = 2, planes = 2, masking = 0, compression = 0, transparent = 0;
  std::vector<uint32_t> cmap = {};
  // A negative value writes no CAMG chunk; zero or more writes a 4-byte CAMG with that value.
  int64_t camg = -1;
  std::vector<uint32_t> values = {};  // one plane value per pixel (width * height)
  std::string body = {};         // used as it is when not empty
  std::string extraChunks = {};  // put before BODY
};

// Rows of planes, uncompressed, from the pixel values.
inline std::string PlanarBody(const IlbmSpec& spec) {
  // Each plane row is padded to whole 16-bit words: width 3 gives 2 bytes, width 17 gives 4.
  // values must hold width * height entries, or the indexing below reads past its end.
  const uint32_t planeBytes = ((spec.width + 15) / 16) * 2;
  std::string body;
  for (uint32_t y = 0; y < spec.height; ++y)
    for (uint32_t p = 0; p < spec.planes; ++p) {
      std::string plane(planeBytes, '\0');
      for (uint32_t x = 0; x < spec.width; ++x)
        if ((spec.values[y * spec.width + x] >> p) & 1) plane[x >> 3] = static_cast<char>(plane[x >> 3] | (0x80 >> (x & 7)));
      body += plane;
    }
  return body;
}

// Writes a 20-byte BMHD from the spec's fields, then CMAP and CAMG only when asked for, then any
// extra chunks, then BODY.
inline std::string MakeIlbm(const IlbmSpec& spec) {
  std::string bmhd;
  BE(bmhd, spec.width, 2);
  BE(bmhd, spec.height, 2);
  BE(bmhd, 0, 4);
  bmhd += static_cast<char>(spec.planes);
  bmhd += static_cast<char>(spec.masking);
  bmhd += static_cast<char>(spec.compression);
  bmhd += '\0';
  BE(bmhd, spec.transparent, 2);
  bmhd += "\x01\x01";
  BE(bmhd, spec.width, 2);
  BE(bmhd, spec.height, 2);
  std::string inner = "ILBM" + IffChunk("BMHD", bmhd);
  if (!spec.cmap.empty()) {
    std::string cmap;
    for (uint32_t c : spec.cmap) BE(cmap, c, 3);
    inner += IffChunk("CMAP", cmap);
  }
  if (spec.camg >= 0) {
    std::string camg;
    BE(camg, static_cast<uint32_t>(spec.camg), 4);
    inner += IffChunk("CAMG", camg);
  }
  inner += spec.extraChunks;
  // A non-empty body is written as given, which lets tests supply packed or broken data that
  // PlanarBody cannot make.
  inner += IffChunk("BODY", spec.body.empty() ? PlanarBody(spec) : spec.body);
  std::string file = "FORM";
  // The FORM size covers "ILBM" and every chunk after it, but not the FORM id or the size field
  // itself.
  BE(file, static_cast<uint32_t>(inner.size()), 4);
  return file + inner;
}

struct BmpSpec {
  int32_t width = 2, height = 2;
  uint32_t bits = 24, compression = 0, coloursUsed = 0, infoSize = 40;
  std::vector<uint32_t> palette = {};  // 0x00RRGGBB; three bytes each under the 12-byte header
  // Channel masks: inside a header of 52 bytes or more (from its byte 40), else after it.
  std::vector<uint32_t> masks = {};
  std::string pixels = {};
};

// A 12-byte infoSize gives the short header with 16-bit width and height. Any other size gives the
// 40-byte layout, with the colour count at its end.
inline std::string MakeBmp(const BmpSpec& spec) {
  std::string info;
  LE(info, spec.infoSize, 4);
  if (spec.infoSize == 12) {
    LE(info, static_cast<uint32_t>(spec.width), 2);
    LE(info, static_cast<uint32_t>(spec.height), 2);
    LE(info, 1, 2);
    LE(info, spec.bits, 2);
  } else {
    LE(info, static_cast<uint32_t>(spec.width), 4);
    LE(info, static_cast<uint32_t>(spec.height), 4);
    LE(info, 1, 2);
    LE(info, spec.bits, 2);
    LE(info, spec.compression, 4);
    LE(info, 0, 4);
    LE(info, 0, 4);
    LE(info, 0, 4);
    LE(info, spec.coloursUsed, 4);
    LE(info, 0, 4);
  }
  // The header is padded to infoSize only below 4096, so an absurd size such as 0x7FFFFFF0 is
  // written into the header without the file growing to match. Masks go inside a header of 52 to
  // 4095 bytes, and after it otherwise.
  const bool masksInHeader = spec.infoSize >= 52 && spec.infoSize < 4096;
  if (masksInHeader) {
    for (uint32_t m : spec.masks) LE(info, m, 4);
  }
  if (spec.infoSize > 40 && spec.infoSize < 4096) info.resize(spec.infoSize, '\0');
  if (!masksInHeader) {
    for (uint32_t m : spec.masks) LE(info, m, 4);
  }
  std::string palette;
  for (uint32_t c : spec.palette) LE(palette, c, spec.infoSize == 12 ? 3 : 4);
  // 14 bytes of file header, then the info header and the palette. With a 40-byte header and three
  // 4-byte entries the offset is 14 + 40 + 12 = 66.
  const uint32_t offset = static_cast<uint32_t>(14 + info.size() + palette.size());
  std::string file = "BM";
  LE(file, static_cast<uint32_t>(offset + spec.pixels.size()), 4);
  LE(file, 0, 4);
  LE(file, offset, 4);
  return file + info + palette + spec.pixels;
}

// Little-endian pixel words of `bytes` bytes each, rows padded to four bytes.
inline std::string MaskedRows(const std::vector<std::vector<uint32_t>>& rows, int bytes) {
  std::string s;
  for (const auto& row : rows) {
    std::string r;
    for (uint32_t v : row) LE(r, v, bytes);
    // Rows are padded to four bytes: three 16-bit values take 6 bytes, stored as 8.
    r.resize((r.size() + 3) / 4 * 4, '\0');
    s += r;
  }
  return s;
}

struct GifSpec {
  uint32_t width = 4, height = 3;
  std::vector<uint32_t> global = {};  // size a power of two (2..256), or empty
  uint32_t background = 0;
  int transparent = -1;          // a graphic control extension when >= 0
  uint32_t x = 0, y = 0, frameWidth = 4, frameHeight = 3;
  std::vector<uint8_t> indices = {};  // frameWidth * frameHeight
  int minimumCodeSize = 2;
  bool interlaced = false;
  std::string data = {};         // LZW sub-blocks as they are, when not empty
};

inline std::string MakeGif(const GifSpec& spec) {
  std::string s = "GIF89a";
  LE(s, spec.width, 2);
  LE(s, spec.height, 2);
  int bits = 0;
  while (!spec.global.empty() && (2u << bits) < spec.global.size()) ++bits;
  s += static_cast<char>(spec.global.empty() ? 0 : 0x80 | bits);
  s += static_cast<char>(spec.background);
  s += '\0';
  for (uint32_t c : spec.global) BE(s, c, 3);
  // Written only when transparent is at least 0; only the low 8 bits of transparent are stored as
  // the index.
  if (spec.transparent >= 0) {
    s += "\x21\xF9\x04\x01";
    LE(s, 0, 2);
    s += static_cast<char>(spec.transparent);
    s += '\0';
  }
  s += '\x2C';
  LE(s, spec.x, 2);
  LE(s, spec.y, 2);
  LE(s, spec.frameWidth, 2);
  LE(s, spec.frameHeight, 2);
  s += static_cast<char>(spec.interlaced ? 0x40 : 0);
  s += static_cast<char>(spec.minimumCodeSize);
  if (spec.data.empty()) {
    std::vector<uint8_t> lzw;
    // Encodes indices at minimumCodeSize; a non-empty data replaces this with hand-made
    // sub-blocks.
    EncodeGifLzw(spec.indices.data(), spec.indices.size(), spec.minimumCodeSize, lzw);
    s.append(lzw.begin(), lzw.end());
  } else {
    s += spec.data;
  }
  // The trailer byte closes the file after the single image.
  return s + "\x3B";
}

}  // namespace tembrovia::formats::testing
