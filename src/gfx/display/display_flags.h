// The attribute bits of a display, set by the keys of CreateDisplay and SetDisplayAttributes
// and by the applet's display settings.
#pragma once

#include <cstdint>

namespace tembrovia::gfx {

enum DisplayFlag : uint32_t {
  kFlagBorderless = 0x1,
  kFlagSizeable = 0x2,
  kFlagFixed = 0x4,
  kFlagNoModeSwitch = 0x8,
  kFlagHidePointer = 0x10,
  kFlagNoHide = 0x20,
  kFlagAutoScale = 0x40,
  kFlagSmoothScale = 0x80,
  kFlagLayerScale = 0x100,
  kFlagActive = 0x400,
  kFlagHidden = 0x800,
  kFlagLayers = 0x1000,
  kFlagUseQuartz = 0x2000,
  kFlagNoClose = 0x4000,
  kFlagKeepProportions = 0x8000,
  kFlagFitScale = 0x10000,
  kFlagFakeFullScreen = 0x20000,
  kFlagKeepScreenOn = 0x40000,
};

enum class ScaleMode : int32_t { kNone = 0, kAuto = 1, kLayer = 2 };

enum DisplayState : int32_t { kStateClosed = 0, kStateOpen = 1, kStateMinimized = 2 };

// Output device kinds (object-type numbers).
enum OutputKind : int32_t {
  kOutputBgPic = 1,
  kOutputBrush = 3,  // also the double buffer
  kOutputAnim = 4,
  kOutputDisplay = 21,
  kOutputLayer = 22,
  kOutputMask = 28,
  kOutputAlpha = 30,
};

}  // namespace tembrovia::gfx
