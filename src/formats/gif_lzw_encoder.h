// GIF LZW coding: clear code 2^size, end code clear + 1, codes growing to 12 bits, and a clear
// code whenever the table is full; the result is cut into sub-blocks of at most 255 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tembrovia::formats {

// Appends the sub-blocks and the zero-length terminator (the code size byte is not written).
void EncodeGifLzw(const uint8_t* indices, size_t count, int minimumCodeSize, std::vector<uint8_t>& out);

}  // namespace tembrovia::formats
