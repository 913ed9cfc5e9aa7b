// The in-memory window system, installed as the platform's for as long as it lives. A test
// fixture declares it before its CommandFixture: the displays close their windows first.
#pragma once

#include "platform/headless/headless_window_system.h"
#include "platform/platform_windows.h"

namespace tembrovia {

struct InstalledHeadlessWindows {
  HeadlessWindowSystem windows;
  InstalledHeadlessWindows() { SetPlatformWindows(&windows); }
  ~InstalledHeadlessWindows() { SetPlatformWindows(nullptr); }
  InstalledHeadlessWindows(const InstalledHeadlessWindows&) = delete;
  InstalledHeadlessWindows& operator=(const InstalledHeadlessWindows&) = delete;
};

}  // namespace tembrovia
