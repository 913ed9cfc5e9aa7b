#include "formats/byte_run1.h"

#include <cstring>

namespace tembrovia::formats {

bool UnpackByteRun1(const uint8_t* in, size_t inSize, size_t* position, uint8_t* out, size_t count) {
  size_t p = *position;
  size_t done = 0;
  while (done < count) {
    if (p >= inSize) return false;
    const int n = static_cast<int8_t>(in[p++]);
    if (n >= 0) {
      const size_t length = static_cast<size_t>(n) + 1;
      if (length > count - done || length > inSize - p) return false;
      // Short runs copy a fixed 16 bytes when both sides have room: one vector move instead
      // of a call; the bytes past the run are written again by the runs that follow.
      if (length <= 16 && count - done >= 16 && inSize - p >= 16) {
        std::memcpy(out + done, in + p, 16);
      } else {
        std::memcpy(out + done, in + p, length);
      }
      p += length;
      done += length;
    } else {
      const size_t length = static_cast<size_t>(1 - n);  // -128 gives 129
      if (length > count - done || p >= inSize) return false;
      if (length <= 16 && count - done >= 16) {
        std::memset(out + done, in[p++], 16);
      } else {
        std::memset(out + done, in[p++], length);
      }
      done += length;
    }
  }
  *position = p;
  return true;
}

void PackByteRun1(const uint8_t* in, size_t count, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < count) {
    size_t run = 1;
    while (i + run < count && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    // A literal run ends where a run of three equal bytes starts.
    size_t length = 0;
    while (i + length < count && length < 128) {
      const size_t at = i + length;
      if (at + 2 < count && in[at] == in[at + 1] && in[at] == in[at + 2]) break;
      ++length;
    }
    out.push_back(static_cast<uint8_t>(length - 1));
    out.insert(out.end(), in + i, in + i + length);
    i += length;
  }
}

}  // namespace tembrovia::formats
