// PNG and JPEG through libpng and libjpeg, reached the way scripts reach them: detection and
// loading from a file-layer stream. The first byte picks the signature put in front.
#include <memory>
#include <string>

#include "files/file_stream.h"
#include "formats/picture_io.h"
#include "fuzz_picture.h"

using namespace tembrovia;
using namespace tembrovia::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string kHeads[] = {
      std::string("\x89PNG\r\n\x1A\n", 8),
      std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10),
      std::string("\xFF\xD8\xFF\xEE\x00\x0E" "Adobe", 11),
      std::string(),
  };
  const std::string bytes = kHeads[data[0] & 3] + std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto stream = FileStream::FromString(std::make_shared<const std::string>(bytes));
  LoadedPicture picture;
  const ImagePlugins none;
  CheckLoaded(LoadPicture(*stream, LoadOptions{}, picture, none), picture);
  return 0;
}
