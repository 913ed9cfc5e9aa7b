// The start-up display settings as the display system takes them: display 1's screen mode
// and the back-fill of the full-screen backdrop.
#pragma once

#include "app/config/display_config.h"
#include "gfx/display/display_system.h"

namespace tembrovia {

gfx::ScreenSettings ScreenSettingsFrom(const DisplayConfig& display);

}  // namespace tembrovia
