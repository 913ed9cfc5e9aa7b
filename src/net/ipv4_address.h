// IPv4 addresses as scripts write them: four numbers 0..255 separated by dots, nothing
// before or after. Addresses are kept in host byte order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tembrovia::net {

// The address of a dotted text; nullopt for anything else ("300.1.1.1", "1.2.3.4x", a name).
std::optional<uint32_t> ParseDottedIPv4(std::string_view text);

// "a.b.c.d".
std::string FormatIPv4(uint32_t address);

}  // namespace tembrovia::net
