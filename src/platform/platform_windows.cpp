#include "platform/platform_windows.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "common/debug_output.h"
#include "platform/clock.h"
#include "platform/headless/headless_window_system.h"
#include "platform/headless/virtual_clock.h"
#include "platform/sdl/sdl_window_system.h"

namespace tembrovia {
namespace {

struct ChosenWindows {
  // A process that ends without StopPlatformWindows (exit() from inside a library, a lost
  // display server) leaves its windows to the system: closing them would talk to a host that
  // may be gone.
  ~ChosenWindows() { (void)windows.release(); }

  std::mutex mutex;
  std::unique_ptr<WindowSystem> windows;
  std::atomic<WindowSystem*> current{nullptr};
  // The virtual clock of a run that fell back to headless mode.
  std::unique_ptr<VirtualClock> fallbackClock;
};

ChosenWindows& Chosen() {
  static ChosenWindows chosen;
  return chosen;
}

std::atomic<WindowSystem*> g_replacement{nullptr};

std::unique_ptr<WindowSystem> OpenBackend(ChosenWindows& chosen) {
  if (HeadlessRequested()) return std::make_unique<HeadlessWindowSystem>();
  std::string reason;
  if (std::unique_ptr<SdlWindowSystem> sdl = SdlWindowSystem::Open(&reason)) return sdl;
  DebugWrite("No display server could be opened: running headless.\n");
  // Headless mode runs on virtual time, whichever way it was chosen.
  chosen.fallbackClock = std::make_unique<VirtualClock>(
      VirtualCalendarStart(std::getenv("TEMBROVIA_CLOCK_START")));
  SetPlatformClock(chosen.fallbackClock.get());
  return std::make_unique<HeadlessWindowSystem>();
}

}  // namespace

WindowSystem& PlatformWindows() {
  if (WindowSystem* replacement = g_replacement.load()) return *replacement;
  ChosenWindows& chosen = Chosen();
  if (WindowSystem* current = chosen.current.load()) return *current;
  std::lock_guard lock(chosen.mutex);
  if (!chosen.windows) {
    chosen.windows = OpenBackend(chosen);
    chosen.current.store(chosen.windows.get());
  }
  return *chosen.windows;
}

WindowSystem* StartedPlatformWindows() {
  if (WindowSystem* replacement = g_replacement.load()) return replacement;
  return Chosen().current.load();
}

bool RunningHeadless() { return !PlatformWindows().HasScreen(); }

void StopPlatformWindows() {
  ChosenWindows& chosen = Chosen();
  std::lock_guard lock(chosen.mutex);
  chosen.current.store(nullptr);
  chosen.windows.reset();
  if (chosen.fallbackClock) {
    SetPlatformClock(nullptr);
    chosen.fallbackClock.reset();
  }
}

void SetPlatformWindows(WindowSystem* windows) { g_replacement.store(windows); }

}  // namespace tembrovia
