// IsPicture and SaveSnapshot: the picture files of the graphics library.
#include <string>

#include "formats/picture_io.h"
#include "gfx/display/desktop_picture.h"
#include "lib/brush/picture_args.h"
#include "lib/core/arguments.h"
#include "lib/display/display_data.h"
#include "lib/graphics/graphics_commands.h"
#include "platform/platform_windows.h"

namespace tembrovia {
namespace {

// Same numbers as #SNAPWINDOW, #SNAPDISPLAY and #SNAPDESKTOP. The range check below relies on them
// being consecutive.
enum SnapshotType : int32_t { kSnapWindow = 0, kSnapDisplay = 1, kSnapDesktop = 2 };

}  // namespace

// IsPicture(file) -> 1 or 0, {width, height, alpha, vector}
int CmdIsPicture(VMState* state) {
  // The command returns two values: 1 or 0, then a table of picture info.
  CheckArgCount(state, 1, 1);
  const std::string file(CheckString(state, 1));
  formats::PictureInfo info;
  const bool picture = formats::IsPicture(file, info);
  PushNumber(state, picture ? 1 : 0);
  NewTable(state);
  const std::pair<const char*, double> fields[] = {
      {"width", info.width}, {"height", info.height}, {"alpha", info.alpha ? 1 : 0},
      {"vector", info.vector ? 1 : 0}};
  for (const auto& [key, value] : fields) {
    // For a file that is not a picture, every field is 0. The table therefore always has all four
    // keys, for example {width = 0, height = 0, alpha = 0, vector = 0}.
    PushNumber(state, picture ? value : 0);
    SetField(state, -2, key);
  }
  return 2;
}

// SaveSnapshot(file[, type = #SNAPWINDOW[, format = #IMGFMT_BMP[, table or quality]]])
int CmdSaveSnapshot(VMState* state) {
  CheckArgCount(state, 1, 4);
  const std::string file(CheckString(state, 1));
  const int32_t type = OptInteger(state, 2, kSnapWindow);
  const int32_t format = OptInteger(state, 3, 0);
  formats::SaveSettings settings;
  // Argument 4 is read before the type is checked, so a bad settings argument fails first even
  // when the type is also out of range.
  if (ErrorCode e = ReadSaveSettings(state, 4, settings)) return e;
  if (type < kSnapWindow || type > kSnapDesktop) return ERR_WRONGUSAGE;
  // A desktop snapshot needs no current display; it grabs the whole desktop rectangle.
  if (type == kSnapDesktop) {
    WindowSystem& windows = PlatformWindows();
    std::unique_ptr<gfx::PixelBuffer> desktop;
    if (ErrorCode e = gfx::GrabDesktopPicture(windows, windows.DesktopBounds(), desktop)) return e;
    formats::SaveSource source{desktop.get(), nullptr, nullptr, 0};
    return formats::SavePicture(format, source, file, settings);
  }
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  // The display is synced first, so IsOpen and the window info reflect the display's present
  // state.
  Displays(state).Sync(*display);
  // Only #SNAPWINDOW needs an open display. #SNAPDISPLAY of a closed display still saves its
  // picture.
  if (type == kSnapWindow && !display->IsOpen()) return ERR_CLOSEDDISPDRAW;
  WindowSystem& windows = Displays(state).windows();
  WindowInfo info;
  // When there is no screen, or no info for the window, the command falls through to saving the
  // display's picture.
  if (type == kSnapWindow && windows.HasScreen() && windows.GetWindowInfo(display->window, info)) {
    // The window with its frame, as the screen shows it (a host that keeps the screen to
    // itself gives ERR_SYSIMAGE).
    const PixelRect area{info.client.x - display->border.left, info.client.y - display->border.top,
                         info.client.width + display->border.left + display->border.right,
                         info.client.height + display->border.top + display->border.bottom};
    std::unique_ptr<gfx::PixelBuffer> window;
    if (ErrorCode e = gfx::GrabDesktopPicture(windows, area, window)) return e;
    formats::SaveSource source{window.get(), nullptr, nullptr, 0};
    return formats::SavePicture(format, source, file, settings);
  }
  // Without a screen the window shows exactly the display's picture.
  const gfx::PixelBuffer* picture = display->Picture();
  // A display without a picture has nothing to save.
  if (!picture) return ERR_LOCKBMAP;
  formats::SaveSource source{picture, nullptr, nullptr, 0};
  return formats::SavePicture(format, source, file, settings);
}

}  // namespace tembrovia
