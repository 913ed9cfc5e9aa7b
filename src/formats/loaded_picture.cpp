#include "formats/loaded_picture.h"

namespace tembrovia::formats {

ErrorCode CheckPictureSize(int64_t width, int64_t height) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return ERR_IMAGEERROR;
  }
  if (width * height * 4 > kMaxPictureBytes) return ERR_IMAGEERROR;
  return ERR_NONE;
}

ErrorCode CreatePicturePixels(int64_t width, int64_t height, LoadedPicture& picture) {
  if (ErrorCode error = CheckPictureSize(width, height)) return error;
  return gfx::CreatePixelBuffer(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                picture.pixels);
}

ErrorCode CreatePictureAlpha(LoadedPicture& picture) {
  return gfx::CreateAlphaPlane(picture.Width(), picture.Height(), false, picture.alpha);
}

uint32_t UniqueKeyColour(const uint32_t* palette, int count, int skip) {
  uint32_t colour = 0xA8A8A8;
  for (;;) {
    bool taken = false;
    for (int i = 0; i < count && !taken; ++i) {
      taken = i != skip && (palette[i] & 0xFFFFFF) == colour;
    }
    if (!taken) return colour;
    colour = (colour + 15) & 0xFFFFFF;
  }
}

}  // namespace tembrovia::formats
