// Builds small Amiga disk fonts in memory for the reader's tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tembrovia::text::testing {

inline void PutBE16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
inline void PutBE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  PutBE16(b, at, v >> 16);
  PutBE16(b, at + 2, v & 0xFFFF);
}

// A contents file with the given (name, ysize) entries.
inline std::vector<uint8_t> ContentsFile(uint16_t id, const std::vector<std::pair<std::string, int>>& entries) {
  std::vector<uint8_t> b(4 + 260 * entries.size(), 0);
  PutBE16(b, 0, id);
  PutBE16(b, 2, static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = 4 + 260 * i;
    std::copy(entries[i].first.begin(), entries[i].first.end(), b.begin() + at);
    PutBE16(b, at + 256, entries[i].second);
  }
  return b;
}

// A font segment with characters 'A'..'B' (plus the undefined glyph), 4 rows high, each
// glyph 3 pixels wide: 'A' a filled block, 'B' a left column, the undefined glyph a dot.
// With `color`, two planes and a palette of four colours follow. The tables lie at the end
// of the file, so every shorter prefix is incomplete.
inline std::vector<uint8_t> FontFile(bool color, bool spacing = true) {
  const int ysize = 4, modulo = 2, count = 3;
  std::vector<uint8_t> b(color ? 186 : 142, 0);
  PutBE16(b, 50, 0x0F80);
  const auto seg = [&] { return static_cast<uint32_t>(b.size() - 32); };
  const auto append = [&](const std::vector<uint8_t>& bytes) {
    const uint32_t at = seg();
    b.insert(b.end(), bytes.begin(), bytes.end());
    return at;
  };
  // Bitmap rows: A = bits 0..2 all set, B = bit 3 set, undefined = bit 6 on row 1.
  std::vector<uint8_t> bitmap;
  for (int y = 0; y < ysize; ++y) {
    bitmap.push_back(0xF0);
    bitmap.push_back(0x00);
  }
  bitmap[2] |= 0x02;
  const uint32_t chardata = append(bitmap);
  std::vector<uint8_t> loc(count * 4, 0);
  const uint32_t locs[count] = {(0u << 16) | 3, (3u << 16) | 1, (6u << 16) | 1};
  for (int i = 0; i < count; ++i) PutBE32(loc, i * 4, locs[i]);
  const uint32_t charloc = append(loc);
  uint32_t charspace = 0, charkern = 0;
  if (spacing) {
    std::vector<uint8_t> space(count * 2, 0), kern(count * 2, 0);
    PutBE16(space, 0, 4);
    PutBE16(space, 2, 2);
    PutBE16(space, 4, 3);
    PutBE16(kern, 2, 1);
    charspace = append(space);
    charkern = append(kern);
  }
  const size_t t = 110;
  PutBE16(b, t, ysize);
  b[t + 2] = color ? 0x40 : 0;
  PutBE16(b, t + 4, 5);   // xsize
  PutBE16(b, t + 6, 2);   // baseline
  b[t + 12] = 'A';
  b[t + 13] = 'B';
  PutBE32(b, t + 14, chardata);
  PutBE16(b, t + 18, modulo);
  PutBE32(b, t + 20, charloc);
  PutBE32(b, t + 24, charspace);
  PutBE32(b, t + 28, charkern);
  if (color) {
    // Plane 0 = the glyph bitmap, plane 1 = the top row of 'A' only: colour 3 on top, 1 below.
    std::vector<uint8_t> plane1(modulo * ysize, 0);
    plane1[0] = 0xE0;
    const uint32_t p1 = append(plane1);
    std::vector<uint8_t> colors(8, 0);
    PutBE16(colors, 0, 0x000);
    PutBE16(colors, 2, 0xF00);
    PutBE16(colors, 4, 0x0F0);
    PutBE16(colors, 6, 0x12F);
    const uint32_t colorData = append(colors);
    std::vector<uint8_t> table(8, 0);
    PutBE16(table, 2, 4);
    PutBE32(table, 4, colorData);
    const uint32_t tableAt = append(table);
    b[144] = 2;     // depth
    b[148] = 0x03;  // plane pick
    PutBE32(b, 150, tableAt);
    PutBE32(b, 154, chardata);
    PutBE32(b, 158, p1);
  }
  return b;
}

}  // namespace tembrovia::text::testing
