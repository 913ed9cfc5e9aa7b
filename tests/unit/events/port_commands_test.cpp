// CreatePort as scripts call it: a name under 128 characters, and only while a display is
// open.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "platform/headless/headless_window_system.h"
#include "platform/platform_windows.h"
#include "support/command_fixture.h"

namespace tembrovia {
namespace {

TEST(CreatePort, NeedsAnOpenDisplayAndAShortName) {
  HeadlessWindowSystem windows;
  struct Install {
    explicit Install(WindowSystem* w) { SetPlatformWindows(w); }
    ~Install() { SetPlatformWindows(nullptr); }
  } install{&windows};
  CommandFixture fx;
  const std::string name = "tembrovia-port-test-" + std::to_string(::getpid());
  EXPECT_EQ(fx.Call("CreatePort", {name}).error, ERR_WRONGUSAGE);
  ASSERT_TRUE(fx.Call("CreateDisplay", {1}).ok());
  ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  ASSERT_TRUE(fx.Call("CloseDisplay", {1}).ok());
  EXPECT_EQ(fx.Call("CreatePort", {name}).error, ERR_WRONGUSAGE) << "the current display is closed";
  ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  EXPECT_EQ(fx.Call("CreatePort", {std::string(128, 'p')}).error, ERR_WRONGUSAGE);
  EXPECT_TRUE(fx.Call("CreatePort", {name}).ok());
}

}  // namespace
}  // namespace tembrovia
