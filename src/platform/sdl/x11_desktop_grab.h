// Reading the screen of an X server: the root window's pixels through XGetImage, on a
// connection of its own so that any thread may ask.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel_rect.h"

namespace tembrovia {

// The pixels of `area` of the X screen named by DISPLAY, as 0x00RRGGBB words with packed
// rows. False without an X server, for an area off the screen, or for a visual that is not
// true colour.
bool GrabX11Desktop(const PixelRect& area, std::vector<uint32_t>& pixels);

}  // namespace tembrovia
