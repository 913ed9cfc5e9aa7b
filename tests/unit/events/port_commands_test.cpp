// CreatePort as scripts call it: a name under 128 characters, and only while a display is
// open.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "support/command_fixture.h"
#include "support/headless_windows.h"

namespace tembrovia {
namespace {

TEST(CreatePort, NeedsAnOpenDisplayAndAShortName) {
  InstalledHeadlessWindows windows;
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
