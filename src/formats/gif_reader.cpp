// A GIF as a picture: the logical screen filled with the background colour and the first
// frame drawn over it. A transparent index always becomes the key colour, as viewers show
// these files transparent: the colour of that entry when no pixel that shows has it, else a
// colour that none has, so the mask made from the key hides exactly the transparent pixels.
#include <algorithm>
#include <array>
#include <vector>

#include "formats/codecs.h"
#include "formats/gif_decoder.h"

namespace tembrovia::formats {
namespace {

// The key for the transparent index `t`: its own colour unless a pixel that shows has it.
uint32_t KeyFor(const GifFrame& frame, int t, bool backgroundShows, uint32_t background) {
  std::array<bool, 256> used{};
  for (uint8_t index : frame.indices) used[index] = true;
  std::vector<uint32_t> shown;
  for (int i = 0; i < 256; ++i) {
    if (used[i] && i != t) shown.push_back(frame.palette[i]);
  }
  if (backgroundShows) shown.push_back(background);
  const uint32_t own = frame.palette[t];
  if (std::find(shown.begin(), shown.end(), own) == shown.end()) return own;
  return UniqueKeyColour(shown.data(), static_cast<int>(shown.size()), -1);
}

}  // namespace

ErrorCode ReadGif(const uint8_t* data, size_t size, const LoadOptions&, LoadedPicture& picture) {
  GifImage image;
  if (ErrorCode error = DecodeGif(data, size, 1, image)) return error;
  const GifFrame& frame = image.frames.front();

  const int32_t left = frame.x, right = frame.x + frame.width, top = frame.y, bottom = frame.y + frame.height;
  const int32_t screenWidth = image.width, frameWidth = frame.width;
  const bool covered = left == 0 && top == 0 && right == screenWidth && bottom == image.height;
  uint32_t background = 0;
  if (image.backgroundIndex < image.globalSize) background = image.globalPalette[image.backgroundIndex];
  const int t = frame.transparentIndex;
  // A background of the transparent index is transparent too.
  const bool backgroundIsKey = t >= 0 && image.backgroundIndex == t;

  std::array<uint32_t, 256> colours = frame.palette;
  int64_t key = -1;
  if (t >= 0) {
    key = KeyFor(frame, t, !covered && !backgroundIsKey, background);
    colours[t] = static_cast<uint32_t>(key);
    if (backgroundIsKey) background = static_cast<uint32_t>(key);
  }

  LoadedPicture result;
  if (ErrorCode error = CreatePicturePixels(image.width, image.height, result)) return error;
  // The background shows where the first frame does not cover the screen.
  for (int32_t y = 0; y < image.height; ++y) {
    uint32_t* row = result.pixels->Row(y);
    const bool inside = y >= top && y < bottom;
    for (int32_t x = 0; x < (inside ? left : screenWidth); ++x) row[x] = background;
    if (!inside) continue;
    const uint8_t* in = frame.indices.data() + static_cast<size_t>(y - top) * frameWidth;
    for (int32_t x = 0; x < frameWidth; ++x) row[left + x] = colours[in[x]];
    for (int32_t x = right; x < screenWidth; ++x) row[x] = background;
  }
  result.keyColour = key;
  result.keyIsOwnTransparency = key >= 0;
  if (t >= 0) result.ownTransparentColour = frame.palette[t];
  result.palette.assign(colours.begin(), colours.end());
  result.format = ImageFormat::Gif;
  picture = std::move(result);
  return ERR_NONE;
}

}  // namespace tembrovia::formats
