// A GIF as a picture: the logical screen filled with the background colour and the first
// frame drawn over it. The transparent index becomes the key colour; when that colour also
// stands for another entry of the table it is replaced by a unique one, so the mask made from
// the key hides only the transparent pixels.
#include "formats/codecs.h"
#include "formats/gif_decoder.h"

namespace tembrovia::formats {

ErrorCode ReadGif(const uint8_t* data, size_t size, const LoadOptions& options, LoadedPicture& picture) {
  GifImage image;
  if (ErrorCode error = DecodeGif(data, size, 1, image)) return error;
  GifFrame& frame = image.frames.front();

  int64_t key = -1;
  const int t = frame.transparentIndex;
  if (options.transparency && t >= 0) {
    bool shared = false;
    for (int i = 0; i < frame.paletteSize; ++i) shared = shared || (i != t && frame.palette[i] == frame.palette[t]);
    if (shared) frame.palette[t] = UniqueKeyColour(frame.palette.data(), frame.paletteSize, t);
    key = frame.palette[t];
  }
  uint32_t background = 0;
  if (image.backgroundIndex < image.globalSize) background = image.globalPalette[image.backgroundIndex];
  if (key >= 0 && image.backgroundIndex == t) background = static_cast<uint32_t>(key);

  LoadedPicture result;
  if (ErrorCode error = CreatePicturePixels(image.width, image.height, result)) return error;
  // The background shows where the first frame does not cover the screen.
  const int32_t left = frame.x, right = frame.x + frame.width, top = frame.y, bottom = frame.y + frame.height;
  const int32_t screenWidth = image.width, frameWidth = frame.width;
  const uint32_t* palette = frame.palette.data();
  for (int32_t y = 0; y < image.height; ++y) {
    uint32_t* row = result.pixels->Row(y);
    const bool inside = y >= top && y < bottom;
    for (int32_t x = 0; x < (inside ? left : screenWidth); ++x) row[x] = background;
    if (!inside) continue;
    const uint8_t* in = frame.indices.data() + static_cast<size_t>(y - top) * frameWidth;
    for (int32_t x = 0; x < frameWidth; ++x) row[left + x] = palette[in[x]];
    for (int32_t x = right; x < screenWidth; ++x) row[x] = background;
  }
  result.keyColour = key;
  result.palette.assign(frame.palette.begin(), frame.palette.end());
  result.format = ImageFormat::Gif;
  picture = std::move(result);
  return ERR_NONE;
}

}  // namespace tembrovia::formats
