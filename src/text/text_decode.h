// Reads code points from script strings in the two text encodings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tembrovia::text {

// The code point at text[pos], advancing pos past it. Latin-1 bytes are code points; in
// UTF-8 a malformed or truncated sequence yields its first byte as a Latin-1 character so
// nothing is lost and the reader always moves on.
inline uint32_t NextCodepoint(std::string_view text, size_t& pos, int32_t encoding) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint32_t c = byte(pos);
  if (encoding != 1 || c < 0x80) {
    ++pos;
    return c;
  }
  size_t extra = c >= 0xF5 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
  if (extra == 0 || pos + extra >= text.size()) {
    ++pos;
    return c;
  }
  uint32_t value = c & (0x3F >> extra);
  for (size_t i = 1; i <= extra; ++i) {
    uint32_t next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return c;
    }
    value = (value << 6) | (next & 0x3F);
  }
  static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
  if (value < kMinimum[extra] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
    ++pos;
    return c;
  }
  pos += extra + 1;
  return value;
}

}  // namespace tembrovia::text
