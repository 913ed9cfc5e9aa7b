// ByteRun1, the run-length packing of IFF pictures: a control byte n; 0..127 copies the next
// n + 1 bytes, -127..-1 repeats the next byte 1 - n times, -128 repeats it 129 times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tembrovia::formats {

// Unpacks exactly `count` bytes into `out` starting at `*position` of `in`. False when the
// input ends first or a run passes the end of the row.
bool UnpackByteRun1(const uint8_t* in, size_t inSize, size_t* position, uint8_t* out, size_t count);

// Appends the packed form of `count` bytes: runs of three or more equal bytes (at most 128)
// as replicate runs, everything else as literal runs (at most 128).
void PackByteRun1(const uint8_t* in, size_t count, std::vector<uint8_t>& out);

}  // namespace tembrovia::formats
