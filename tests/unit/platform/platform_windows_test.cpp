#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/debug_output.h"
#include "platform/clock.h"
#include "platform/headless/headless_window_system.h"
#include "platform/headless/virtual_clock.h"
#include "platform/platform_windows.h"

namespace tembrovia {
namespace {

// Sets environment variables for one test and puts the old values back.
class Environment {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// What the debug channel received while the function ran.
template <class F>
std::string DebugOutputOf(F&& run) {
  const std::string path = std::filesystem::temp_directory_path() /
                           ("tembrovia-debug-" + std::to_string(::getpid()) + ".txt");
  EXPECT_EQ(OpenDebugDevice("::file" + path), ERR_NONE);
  run();
  CloseDebugDevice();
  std::ifstream in(path);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(path);
  return text;
}

TEST(PlatformWindows, WithoutADisplayServerTheRunIsHeadlessAndSaysSo) {
  Environment environment;
  for (const char* name : {"TEMBROVIA_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    environment.Set(name, nullptr);
  }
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
  EXPECT_NE(&PlatformClock(), virtualClock);
}

TEST(PlatformWindows, HeadlessWhenAskedWithoutANotice) {
  Environment environment;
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
