/*
 * Checks how the platform window system is chosen and reported. With no display variables the
 * choice falls to headless, with one notice on the debug channel. TEMBROVIA_HEADLESS chooses
 * headless silently, without trying DISPLAY. A system passed to SetPlatformWindows takes the
 * choice's place until it is cleared. Headless runs also switch PlatformClock to a VirtualClock,
 * which StopPlatformWindows undoes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/debug_output.h"
#include "platform/clock.h"
#include "platform/headless/headless_window_system.h"
#include "platform/headless/virtual_clock.h"
#include "platform/platform_windows.h"
#include "scoped_environment.h"

namespace tembrovia {
namespace {

// What the debug channel received while the function ran.
template <class F>
std::string DebugOutputOf(F&& run) {
  // Debug output goes to a per-process temporary file, opened through the "::file" device name.
  const std::string path = std::filesystem::temp_directory_path() /
                           ("tembrovia-debug-" + std::to_string(::getpid()) + ".txt");
  EXPECT_EQ(OpenDebugDevice("::file" + path), ERR_NONE);
  run();
  // The device is closed before the file is read back, and the file is removed afterwards.
  CloseDebugDevice();
  std::ifstream in(path);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(path);
  return text;
}

TEST(PlatformWindows, WithoutADisplayServerTheRunIsHeadlessAndSaysSo) {
  ScopedEnvironment environment;
  for (const char* name : {"TEMBROVIA_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    environment.Set(name, nullptr);
  }
  // Stopping first forces the choice to be made anew under the cleared environment, not kept from
  // an earlier test.
  StopPlatformWindows();
  const std::string said = DebugOutputOf([] {
    EXPECT_STREQ(PlatformWindows().Name(), "headless");
    EXPECT_TRUE(RunningHeadless());
    EXPECT_EQ(StartedPlatformWindows(), &PlatformWindows());
  });
  EXPECT_EQ(said, "No display server could be opened: running headless.\n");
  // Headless mode runs on virtual time, however it was chosen.
  Clock* virtualClock = &PlatformClock();
  EXPECT_NE(dynamic_cast<VirtualClock*>(virtualClock), nullptr);
  StopPlatformWindows();
  EXPECT_EQ(StartedPlatformWindows(), nullptr);
  // After the stop, the clock is no longer the virtual one.
  EXPECT_NE(&PlatformClock(), virtualClock);
}

TEST(PlatformWindows, HeadlessWhenAskedWithoutANotice) {
  ScopedEnvironment environment;
  environment.Set("TEMBROVIA_HEADLESS", "1");
  environment.Set("DISPLAY", ":12345");  // never tried
  StopPlatformWindows();
  const std::string said = DebugOutputOf([] { EXPECT_STREQ(PlatformWindows().Name(), "headless"); });
  EXPECT_EQ(said, "");
  StopPlatformWindows();
}

TEST(PlatformWindows, AReplacementTakesTheChoicesPlace) {
  HeadlessWindowSystem replacement;
  SetPlatformWindows(&replacement);
  EXPECT_EQ(&PlatformWindows(), &replacement);
  EXPECT_EQ(StartedPlatformWindows(), &replacement);
  SetPlatformWindows(nullptr);
  EXPECT_NE(StartedPlatformWindows(), &replacement);
}

}  // namespace
}  // namespace tembrovia
