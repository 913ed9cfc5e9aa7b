// Display sizes and screen modes.
#include <cmath>

#include "common/numeric_conversion.h"
#include "gfx/display/scale_geometry.h"
#include "lib/core/arguments.h"
#include "lib/core/option_fields.h"
#include "lib/display/display_attributes.h"
#include "lib/display/display_commands.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

// #KEEPASPRAT for a side, #KEEPPOSITION for a coordinate.
constexpr double kKeepAspectRatio = 100000;
// The same value as kKeepAspectRatio as an integer, since x and y are truncated to int32 before
// they are compared.
constexpr int32_t kKeepPosition = 100000;

// A side given as pixels or as a percentage of the current size; #KEEPASPRAT comes back as
// nullopt.
std::optional<double> ReadSide(VMState* state, int i, int32_t current) {
  // A percentage is taken of current: 50 percent of a current 640 gives 320.
  const NumberOrPercent side = CheckNumberOrPercent(state, i, current, true);
  // Only a plain number equal to 100000 means keep the ratio; a percentage that works out to
  // 100000 stays a size.
  if (side.value == kKeepAspectRatio && Type(state, i) == TagNumber) return std::nullopt;
  return side.value;
}

// Infinite or NaN sides become 0, which the size checks reject.
int32_t Side(double value) { return std::isfinite(value) ? TruncToInt32(value) : 0; }

}  // namespace

// ChangeDisplaySize(width, height[, {x, y, smooth} or smooth])
int CmdChangeDisplaySize(VMState* state) {
  CheckArgCount(state, 2, 3);
  gfx::Display* display = nullptr;
  if (ErrorCode e = SyncedCurrentDisplay(state, &display)) return e;
  const bool autoScale = display->scaleMode() == gfx::ScaleMode::kAuto;
  // Under auto scaling the window's size changes; the script keeps drawing at its size.
  const int32_t curW = autoScale ? display->ScaleWidth() : display->width;
  const int32_t curH = autoScale ? display->ScaleHeight() : display->height;
  std::optional<double> w = ReadSide(state, 1, curW), h = ReadSide(state, 2, curH);
  int32_t x = gfx::kPosCenter, y = gfx::kPosCenter;
  bool smooth = false;
  // The third argument is either a table of x, y and smooth or a flag on its own; absent or Nil
  // keeps the window centred and unsmoothed.
  if (!IsNone(state, 3) && !IsNil(state, 3)) {
    if (IsTable(state, 3)) {
      double v = 0;
      if (OptFieldNumber(state, 3, "x", &v)) x = TruncToInt32(v);
      if (OptFieldNumber(state, 3, "y", &v)) y = TruncToInt32(v);
      if (OptFieldNumber(state, 3, "smooth", &v)) smooth = v != 0;
    } else {
      smooth = OptFlagArgument(state, 3, false);
    }
  }
  // Both sides given as #KEEPASPRAT leave nothing to follow.
  if (!w && !h) return ERR_WRONGUSAGE;
  // A side given as #KEEPASPRAT is computed by FollowAspect from the other side and the current
  // size, with width and height swapped for the height.
  const int32_t width = w ? Side(*w) : gfx::FollowAspect(Side(*h), curW, curH);
  const int32_t height = h ? Side(*h) : gfx::FollowAspect(Side(*w), curH, curW);
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  if (ErrorCode e = CheckDisplaySize(width, height)) return e;
  gfx::DisplaySystem& system = Displays(state);
  // Under auto scaling only the scale settings change and every part is redrawn; otherwise the
  // display itself is resized.
  if (autoScale) {
    display->scaleWidthSetting = width;
    display->scaleHeightSetting = height;
    if (ErrorCode e = system.ApplyScale(*display, true)) return e;
    system.RefreshAll(*display);
  } else if (ErrorCode e = system.Resize(*display, width, height, smooth)) {
    return e;
  }
  // Either way the window is then moved; #KEEPPOSITION keeps the display's own x or y, and the
  // default centres it.
  return system.Move(*display, x == kKeepPosition ? display->x : x,
                     y == kKeepPosition ? display->y : y);
}

// ChangeDisplayMode(mode[, width, height])
int CmdChangeDisplayMode(VMState* state) {
  CheckArgCount(state, 1, 3);
  const int32_t mode = CheckInteger(state, 1);
  gfx::Display* display = CurrentDisplay(state);
  // Without a current display both start at 0, so full screen then needs width and height given.
  int32_t width = display ? display->ScaleWidth() : 0;
  int32_t height = display ? display->ScaleHeight() : 0;
  if (!IsNone(state, 2)) width = CheckInteger(state, 2);
  if (!IsNone(state, 3)) height = CheckInteger(state, 3);
  // The mode is checked only after both sizes are read.
  if (mode != gfx::kModeWindowed && mode != gfx::kModeFullScreen) return ERR_WRONGUSAGE;
  if (mode == gfx::kModeFullScreen && (width <= 0 || height <= 0)) return ERR_WRONGUSAGE;
  return Displays(state).ChangeMode(mode, width, height);
}

// GetDisplayModes(): {{width, height}, ...} from index 0, each size once.
int CmdGetDisplayModes(VMState* state) {
  CheckArgCount(state, 0, 0);
  const std::vector<ScreenMode> modes = Displays(state).windows().ScreenModes();
  const std::vector<ScreenMode> sizes = DistinctModeSizes(modes);
  // DistinctModeSizes drops repeated sizes; no sizes at all gives ERR_NODISPMODES.
  if (sizes.empty()) return ERR_NODISPMODES;
  // Room for the outer table, an inner table and a value being stored.
  if (!CheckStack(state, 4)) return ERR_STACK;
  NewTable(state);
  for (size_t i = 0; i < sizes.size(); ++i) {
    NewTable(state);
    PushNumber(state, sizes[i].width);
    SetField(state, -2, "width");
    PushNumber(state, sizes[i].height);
    SetField(state, -2, "height");
    // Each size is stored at index i, so the first is at 0.
    RawSetI(state, -2, static_cast<int>(i));
  }
  return 1;
}

}  // namespace tembrovia
