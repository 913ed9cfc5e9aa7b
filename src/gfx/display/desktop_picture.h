// The desktop's picture as a PixelBuffer, for GrabDesktop and desktop snapshots.
#pragma once

#include <memory>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "platform/pixel_rect.h"
#include "platform/window_system.h"

namespace tembrovia::gfx {

// `area` is cut to the desktop first; an area that is then empty is ERR_WRONGUSAGE. A host
// that does not let us read the screen gives ERR_SYSIMAGE.
ErrorCode GrabDesktopPicture(WindowSystem& windows, PixelRect area,
                             std::unique_ptr<PixelBuffer>& out);

}  // namespace tembrovia::gfx
