#include "gfx/display/screen_modes.h"

namespace tembrovia::gfx {

std::optional<ScreenMode> ChooseScreenMode(std::span<const ScreenMode> modes, int32_t width,
                                           int32_t height, int32_t desktop_depth) {
  // The search starts from an impossible size; a mode must beat it on both sides.
  constexpr int32_t kStart = 100000;
  std::optional<ScreenMode> choice;
  int32_t best_w = kStart, best_h = kStart;
  for (const ScreenMode& mode : modes) {
    if (mode.width < width || mode.height < height || mode.depth < desktop_depth) continue;
    if (mode.width < best_w && mode.height < best_h) {
      choice = mode;
      best_w = mode.width;
      best_h = mode.height;
    }
  }
  return choice;
}

}  // namespace tembrovia::gfx
