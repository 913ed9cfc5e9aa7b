/*
 * Reads what is left of a stream into memory under a byte cap. A breach gives an image error whose
 * text names the cap, and a failed allocation gives ERR_MEM.
 */
#include "formats/byte_cursor.h"

#include <new>
#include <string>

#include "common/error_state.h"
#include "files/file_stream.h"

namespace tembrovia::formats {
namespace {

ErrorCode TooLarge(int64_t cap) {
  SetErrorText("more than the " + std::to_string(cap) + " bytes a picture file may have");
  return ERR_IMAGEERROR;
}

}  // namespace

ErrorCode ReadRestOfStream(FileStream& stream, int64_t cap, std::vector<uint8_t>& bytes) {
  bytes.clear();
  try {
    const int64_t known = stream.Size() >= 0 ? stream.Size() - stream.Position() : -1;
    if (known > cap) return TooLarge(cap);
    // A known remainder is read in one call and trimmed to what arrived. An unknown or zero size
    // falls through to 64 KiB chunks, each checked against the cap before it is appended.
    if (known > 0) {
      bytes.resize(static_cast<size_t>(known));
      bytes.resize(stream.Read(bytes.data(), bytes.size()));
      return ERR_NONE;
    }
    uint8_t chunk[65536];
    while (size_t got = stream.Read(chunk, sizeof chunk)) {
      if (static_cast<int64_t>(bytes.size() + got) > cap) return TooLarge(cap);
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
  } catch (const std::bad_alloc&) {
    bytes.clear();
    return ERR_MEM;
  }
  return ERR_NONE;
}

}  // namespace tembrovia::formats
