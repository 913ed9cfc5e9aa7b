// The GIF reader on arbitrary bytes after the signature: the picture path (first frame
// composed on the screen, its transparent index made a key) and the frame decoder as the anim
// reader uses it (all frames, each clipped to the screen). Seeds: seeds/gif.
#include <string>

#include "formats/codecs.h"
#include "formats/gif_decoder.h"
#include "fuzz_picture.h"

using namespace tembrovia::formats;

namespace {

// The key is on exactly the pixels of the transparent index (and on the background around the
// frame when that is the transparent index too), so the mask made from it hides just those.
void CheckKeyMarksTransparency(const uint8_t* data, size_t size, const LoadedPicture& picture) {
  GifImage image;
  if (DecodeGif(data, size, 1, image) != tembrovia::ERR_NONE) std::abort();
  const GifFrame& frame = image.frames.front();
  const auto key = static_cast<uint32_t>(picture.keyColour);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const bool inside = x >= frame.x && x < frame.x + frame.width && y >= frame.y && y < frame.y + frame.height;
      const int index = inside ? frame.indices[static_cast<size_t>(y - frame.y) * frame.width + (x - frame.x)]
                               : image.backgroundIndex;
      if (((picture.pixels->At(x, y) & 0xFFFFFF) == key) != (index == frame.transparentIndex)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = "GIF89a" + std::string(reinterpret_cast<const char*>(data), size);
  const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
  LoadedPicture picture;
  CheckLoaded(ReadGif(begin, bytes.size(), LoadOptions{}, picture), picture);
  if (picture.keyIsOwnTransparency != (picture.keyColour >= 0)) std::abort();
  if (picture.pixels != nullptr && picture.keyColour >= 0) CheckKeyMarksTransparency(begin, bytes.size(), picture);
  GifImage image;
  if (DecodeGif(begin, bytes.size(), 64, image) == tembrovia::ERR_NONE) {
    for (const GifFrame& frame : image.frames) {
      if (frame.indices.size() != static_cast<size_t>(frame.width) * frame.height) std::abort();
      if (frame.x + frame.width > image.width || frame.y + frame.height > image.height) std::abort();
      if (frame.x < 0 || frame.y < 0 || frame.transparentIndex >= frame.paletteSize) std::abort();
    }
  }
  return 0;
}
