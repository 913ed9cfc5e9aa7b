// The choice of the screen mode to switch to for a full-screen display.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/window_system.h"

namespace tembrovia::gfx {

// The smallest mode (both sides smaller than the choice so far, in the platform's order)
// whose sides are at least the requested ones and whose depth is at least desktop_depth.
// nullopt when none fits: the caller reports ERR_SCREEN instead of asking for an impossible
// size.
std::optional<ScreenMode> ChooseScreenMode(std::span<const ScreenMode> modes, int32_t width,
                                           int32_t height, int32_t desktop_depth);

}  // namespace tembrovia::gfx
