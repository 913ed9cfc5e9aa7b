/*
 * Converts between dotted-quad text and a 32-bit IPv4 address in host byte order: the parser reads
 * four decimal parts left to right and shifts each into the low byte, and the formatter shifts
 * them back out.
 */
#include "net/ipv4_address.h"

namespace tembrovia::net {

std::optional<uint32_t> ParseDottedIPv4(std::string_view text) {
  uint32_t address = 0;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    const size_t start = at;
    uint32_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + static_cast<uint32_t>(text[at] - '0');
      if (value > 255) return std::nullopt;
      ++at;
    }
    if (at == start) return std::nullopt;
    address = (address << 8) | value;
  }
  if (at != text.size()) return std::nullopt;
  return address;
}

std::string FormatIPv4(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

}  // namespace tembrovia::net
