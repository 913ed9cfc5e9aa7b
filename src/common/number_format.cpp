#include "common/number_format.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace tembrovia {

size_t FormatNumberTo(char* buffer, double n) {
  // Integral values with at most 14 digits print as the integer ("%.14g" switches to the
  // exponent form at 10^14); -0 keeps its sign through the general path.
  if (n > -1e14 && n < 1e14 && n != 0) {
    int64_t whole = static_cast<int64_t>(n);
    if (static_cast<double>(whole) == n) {
      char digits[16];
      char* end = digits + sizeof digits;
      char* p = end;
      uint64_t magnitude = whole < 0 ? 0 - static_cast<uint64_t>(whole) : static_cast<uint64_t>(whole);
      do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
      } while (magnitude != 0);
      char* out = buffer;
      if (whole < 0) *out++ = '-';
      std::memcpy(out, p, static_cast<size_t>(end - p));
      return static_cast<size_t>(out - buffer) + static_cast<size_t>(end - p);
    }
  }
  // The C++ library's precision form is defined as printf's and computed exactly.
  std::to_chars_result r = std::to_chars(buffer, buffer + kNumberTextSize, n, std::chars_format::general, 14);
  return static_cast<size_t>(r.ptr - buffer);
}

std::string FormatNumber(double n) {
  char buffer[kNumberTextSize];
  return std::string(buffer, FormatNumberTo(buffer, n));
}

}  // namespace tembrovia
