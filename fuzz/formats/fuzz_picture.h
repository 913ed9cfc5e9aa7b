// Checks shared by the picture fuzz targets: what a reader returns must be whole.
#pragma once

#include <cstdlib>

#include "formats/loaded_picture.h"

namespace tembrovia::formats {

// Touches every pixel and alpha byte (so a short buffer shows under the sanitizer) and stops
// the run when a successful load gave an inconsistent picture.
inline void CheckLoaded(ErrorCode error, const LoadedPicture& picture) {
  if (error != ERR_NONE) {
    if (picture.pixels != nullptr) std::abort();  // failures return nothing
    return;
  }
  if (picture.pixels == nullptr || CheckPictureSize(picture.Width(), picture.Height()) != ERR_NONE) std::abort();
  uint32_t sum = 0;
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) sum += picture.pixels->At(x, y);
    if (picture.alpha) {
      for (int32_t x = 0; x < picture.Width(); ++x) sum += picture.alpha->Row(y)[x];
    }
  }
  if (picture.alpha && (picture.alpha->width != picture.Width() || picture.alpha->height != picture.Height())) std::abort();
  if (!picture.palette.empty() && picture.palette.size() != 256) std::abort();
  volatile uint32_t keep = sum;
  (void)keep;
}

}  // namespace tembrovia::formats
