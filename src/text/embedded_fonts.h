// The three Bitstream Vera faces compiled into the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tembrovia::text {

// The embedded file of "Bitstream Vera Sans", "Bitstream Vera Sans Mono" or
// "Bitstream Vera Serif" (case-insensitive); empty for any other name.
std::span<const uint8_t> EmbeddedFontData(std::string_view family);

}  // namespace tembrovia::text
