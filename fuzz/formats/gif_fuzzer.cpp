// The GIF reader on arbitrary bytes after the signature: the picture path (first frame
// composed on the screen) and the frame decoder as the anim reader uses it (all frames).
#include <string>

#include "formats/codecs.h"
#include "formats/gif_decoder.h"
#include "fuzz_picture.h"

using namespace tembrovia::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = "GIF89a" + std::string(reinterpret_cast<const char*>(data), size);
  const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
  LoadOptions options;
  options.transparency = size > 0 && (data[size - 1] & 1);
  LoadedPicture picture;
  CheckLoaded(ReadGif(begin, bytes.size(), options, picture), picture);
  GifImage image;
  if (DecodeGif(begin, bytes.size(), 64, image) == tembrovia::ERR_NONE) {
    for (const GifFrame& frame : image.frames) {
      if (frame.indices.size() != static_cast<size_t>(frame.width) * frame.height) std::abort();
      if (frame.x + frame.width > image.width || frame.y + frame.height > image.height) std::abort();
      if (frame.transparentIndex >= frame.paletteSize) std::abort();
    }
  }
  return 0;
}
