// The ILBM reader on arbitrary bytes behind a valid FORM header, with and without the key
// colour request (the last byte decides).
#include <string>

#include "formats/codecs.h"
#include "fuzz_picture.h"

using namespace tembrovia::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes = size >= 12 && data[0] == 'F' ? std::string(reinterpret_cast<const char*>(data), size)
                                                   : std::string("FORM\0\0\xFF\xFFILBM", 12) +
                                                         std::string(reinterpret_cast<const char*>(data), size);
  LoadOptions options;
  options.transparency = size > 0 && (data[size - 1] & 1);
  LoadedPicture picture;
  CheckLoaded(ReadIlbm(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), options, picture), picture);
  return 0;
}
