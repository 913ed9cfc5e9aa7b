// The BMP reader on arbitrary bytes after "BM": paletted, RLE8, 24-bit, 16- and 32-bit
// through channel masks, and the 12-byte header. Seeds (files without their "BM"): seeds/bmp.
#include <string>

#include "formats/codecs.h"
#include "fuzz_picture.h"

using namespace tembrovia::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = "BM" + std::string(reinterpret_cast<const char*>(data), size);
  LoadedPicture picture;
  CheckLoaded(ReadBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture), picture);
  return 0;
}
