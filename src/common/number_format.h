// Numbers as text, byte for byte what snprintf's "%.14g" gives, without the C library's
// multi-precision formatting: the VM's number-to-string conversion and the string commands
// share it.
#pragma once

#include <cstddef>
#include <string>

namespace tembrovia {

constexpr size_t kNumberTextSize = 32;
// Writes n into buffer (kNumberTextSize bytes, not terminated) and returns the length.
size_t FormatNumberTo(char* buffer, double n);
std::string FormatNumber(double n);

}  // namespace tembrovia
