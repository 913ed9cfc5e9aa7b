/*
 * Validates loaded picture dimensions and allocates pixel and alpha buffers through the gfx layer.
 * Also holds two key-colour helpers: one picks a colour no other palette entry has, the other
 * rewrites a keyed colour while repacking strided rows.
 */
#include "formats/loaded_picture.h"

#include <string>

#include "common/error_state.h"

namespace tembrovia::formats {

ErrorCode CheckPictureSize(int64_t width, int64_t height) {
  std::string problem;
  if (width < 1 || height < 1) {
    problem = "has no pixels";
  } else if (width > kMaxPicturePixels || height > kMaxPicturePixels ||
             width * height > kMaxPicturePixels) {
    problem = "is more than the " + std::to_string(kMaxPicturePixels) + " pixels a picture may have";
  } else {
    return ERR_NONE;
  }
  // Gives e.g. "0 x 5 has no pixels" as the error text.
  SetErrorText(std::to_string(width) + " x " + std::to_string(height) + " " + problem);
  return ERR_IMAGEERROR;
}

ErrorCode CreatePicturePixels(int64_t width, int64_t height, LoadedPicture& picture) {
  if (ErrorCode error = CheckPictureSize(width, height)) return error;
  // The size check above bounds both values before the casts to int32.
  return gfx::CreatePixelBuffer(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                picture.pixels);
}

ErrorCode CreatePictureAlpha(LoadedPicture& picture) {
  return gfx::CreateAlphaPlane(picture.Width(), picture.Height(), false, picture.alpha);
}

std::vector<uint32_t> ReplaceKeyColour(std::span<const uint32_t> words, int32_t width, int32_t height,
                                       int32_t stride, uint32_t from, uint32_t to) {
  std::vector<uint32_t> packed(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* in = words.data() + static_cast<size_t>(y) * stride;
    uint32_t* out = packed.data() + static_cast<size_t>(y) * width;
    // Only the low 24 bits are compared; a match becomes `to` whole, while every other word keeps
    // its top byte as it was.
    for (int32_t x = 0; x < width; ++x) out[x] = (in[x] & 0xFFFFFF) == from ? to : in[x];
  }
  return packed;
}

uint32_t UniqueKeyColour(const uint32_t* palette, int count, int skip) {
  // The step of 15 is odd, so adding it modulo 2^24 visits every colour before repeating; the loop
  // ends whenever fewer than 2^24 entries are compared. Example: if entry 3 holds $A8A8A8 and skip
  // is not 3, the next try is $A8A8B7.
  uint32_t colour = 0xA8A8A8;
  for (;;) {
    bool taken = false;
    for (int i = 0; i < count && !taken; ++i) {
      // The top byte of an entry is ignored, and the entry at `skip` never counts as taken,
      // because that is the slot being filled.
      taken = i != skip && (palette[i] & 0xFFFFFF) == colour;
    }
    if (!taken) return colour;
    colour = (colour + 15) & 0xFFFFFF;
  }
}

}  // namespace tembrovia::formats
