// The button, key and joystick commands as scripts call them, on the in-memory window system.
#include <gtest/gtest.h>

#include <regex>

#include "platform/headless/headless_window_system.h"
#include "platform/platform_windows.h"
#include "support/command_fixture.h"
#include "support/headless_windows.h"

namespace tembrovia {
namespace {

int Nothing(VMState*) { return 0; }

class ButtonCommandsTest : public ::testing::Test {
 protected:
  InstalledHeadlessWindows installed;
  HeadlessWindowSystem& windows = installed.windows;
  CommandFixture fx;

  void OpenDisplay() {
    ASSERT_TRUE(fx.Call("CreateDisplay", {1}).ok());
    ASSERT_TRUE(fx.Call("OpenDisplay", {1}).ok());
  }

  // Functions and user values ("user") the registry holds for native code: the buttons'
  // references (the fixture keeps results there too, never functions).
  int RegistryCount() {
    VMState* state = fx.state();
    int count = 0;
    PushNil(state);
    while (Next(state, kRegistryIndex) != 0) {
      size_t length = 0;
      const char* text = Type(state, -1) == TagString ? ToLString(state, -1, &length) : nullptr;
      if (Type(state, -1) == TagFunction || (text && std::string_view(text, length) == "user")) {
        ++count;
      }
      Pop(state, 1);
    }
    return count;
  }

  Arg Handlers() {
    return Arg::Table({{"OnMouseDown", Arg::Function(Nothing)},
                       {"onmouseup", Arg::Function(Nothing)},
                       {"onmouseover", Arg::Function(Nothing)}});
  }
};

TEST_F(ButtonCommandsTest, MakeButtonChecksItsArguments) {
  EXPECT_EQ(fx.Call("MakeButton", {1, 0, 0, 0, 10, 10, Handlers()}).error, ERR_BGPICBUTTON);
  OpenDisplay();
  struct Case {
    std::vector<Arg> args;
    ErrorCode error;
  } cases[] = {
      {{1, 0, 0, 0, 0, 10, Handlers()}, ERR_WRONGUSAGE},   // no width
      {{1, 0, 0, 0, 10, -1, Handlers()}, ERR_WRONGUSAGE},  // negative height
      {{1, 0, 0, 0, 10, 10, Arg::Table({{"onclick", Arg::Function(Nothing)}})}, ERR_WRONGUSAGE},
      {{1, 2, 0, 0, 10, 10, Handlers()}, ERR_WRONGUSAGE},  // no such type
      {{1, 1, 1, 1, 0, Handlers()}, ERR_NOLAYERS},          // no layers here
      {{1, 0, 0, 0, 10, 10, 5}, ERR_TABEXPECTED},
  };
  for (const Case& c : cases) EXPECT_EQ(fx.Call("MakeButton", c.args).error, c.error);
  CallResult missing = fx.Call("DeleteButton", {5});
  EXPECT_EQ(missing.error, ERR_FINDBUTTON);
  EXPECT_EQ(missing.message, "Could not find button 5!");
  EXPECT_EQ(fx.Call("EnableButton", {5}).error, ERR_FINDBUTTON);
}

// Making a button with the id of an existing one replaces it and lets go of its handlers and
// user value; deleting it lets go of the rest.
TEST_F(ButtonCommandsTest, ReplacingAndDeletingReleaseTheReferences) {
  OpenDisplay();
  const int before = RegistryCount();
  ASSERT_TRUE(fx.Call("MakeButton", {1, 0, 0, 0, 10, 10, Handlers(), "user"}).ok());
  const int one = RegistryCount();
  EXPECT_EQ(one, before + 4);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(fx.Call("MakeButton", {1, 0, i, i, 10, 10, Handlers(), "user"}).ok());
  }
  EXPECT_EQ(RegistryCount(), one);
  CallResult automatic = fx.Call("MakeButton", {kNil, 0, 0, 0, 10, 10, Handlers()});
  ASSERT_TRUE(automatic.ok());
  EXPECT_EQ(RegistryCount(), one + 3);
  ASSERT_TRUE(fx.Call("DeleteButton", {automatic.value(0)}).ok());
  ASSERT_TRUE(fx.Call("DeleteButton", {1}).ok());
  EXPECT_EQ(RegistryCount(), before);
  EXPECT_EQ(fx.Call("DeleteButton", {1}).error, ERR_FINDBUTTON);
}

// A BGPic freed with its buttons takes their references with it.
TEST_F(ButtonCommandsTest, FreeingTheBgPicReleasesItsButtons) {
  OpenDisplay();
  ASSERT_TRUE(fx.Call("CreateBGPic", {2, 100, 100}).ok());
  const int before = RegistryCount();
  ASSERT_TRUE(fx.Call("DisplayBGPic", {2}).ok());
  ASSERT_TRUE(fx.Call("MakeButton", {1, 0, 0, 0, 10, 10, Handlers()}).ok());
  EXPECT_EQ(RegistryCount(), before + 3);
  // Showing another BGPic switches the set: button 1 is not there.
  ASSERT_TRUE(fx.Call("CreateBGPic", {3, 100, 100}).ok());
  ASSERT_TRUE(fx.Call("DisplayBGPic", {3}).ok());
  EXPECT_EQ(fx.Call("DeleteButton", {1}).error, ERR_FINDBUTTON);
  ASSERT_TRUE(fx.Call("FreeBGPic", {2}).ok());
  EXPECT_EQ(RegistryCount(), before);
}

TEST_F(ButtonCommandsTest, DumpButtonsListsTheCurrentBgPic) {
  OpenDisplay();
  ASSERT_TRUE(fx.Call("MakeButton", {1, 0, 5, 6, 10, 20, Handlers()}).ok());
  ASSERT_TRUE(fx.Call("MakeButton", {2, 0, 0, 0, 1, 1, Handlers()}).ok());
  fx.TakeDebugOutput();
  ASSERT_TRUE(fx.Call("DumpButtons").ok());
  const std::string dump = fx.TakeDebugOutput();
  EXPECT_TRUE(std::regex_match(
      dump, std::regex("BUTTON SYSTEM INFO - BGPIC: 0 \\(0x[0-9a-f]+\\)\n"
                       "sizeof\\(vxBGPicButton\\): 100\nButtons: 2\n"
                       "\\(1\\) Type: 0 - X1: 0 - Y1: 0 - X2: 0 - Y2: 0\n"
                       "\\(2\\) Type: 0 - X1: 5 - Y1: 6 - X2: 14 - Y2: 25\n")))
      << dump;
}

// Key names: one printable character, a named key (arrows and function keys included) in
// any case, and for IsKeyDown the qualifiers.
TEST_F(ButtonCommandsTest, KeyNames) {
  OpenDisplay();
  for (const char* name : {"a", "PageUp", "pageup", "UP", "f1", "F16", "LSHIFT", "RControl", " "}) {
    CallResult r = fx.Call("IsKeyDown", {name});
    ASSERT_TRUE(r.ok()) << name << ": " << r.message;
    EXPECT_EQ(r.number(0), 0) << name;
  }
  for (const char* name : {"Shift", "", "ab", "\t", "F17"}) {
    EXPECT_EQ(fx.Call("IsKeyDown", {name}).error, ERR_WRONGUSAGE) << name;
  }
  for (const char* name : {"DOWN", "F10", "HELP", "x"}) {
    EXPECT_TRUE(fx.Call("CreateKeyDown", {1, name}).ok()) << name;
    EXPECT_TRUE(fx.Call("ModifyKeyDown", {1, name}).ok()) << name;
  }
  EXPECT_EQ(fx.Call("CreateKeyDown", {1, "LSHIFT"}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("WaitKeyDown", {"RSHIFT"}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("WaitKeyDown", {"Shift"}).error, ERR_WRONGUSAGE);
}

// No window system with a screen: the joysticks are virtual ones only, and there are none.
TEST_F(ButtonCommandsTest, JoystickPorts) {
  CallResult count = fx.Call("CountJoysticks");
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(count.number(0), 0);
  EXPECT_EQ(fx.Call("JoyDir", {-1}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("JoyFire", {-3}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("JoyDir", {0}).error, ERR_NOJOYATPORT);
  EXPECT_EQ(fx.Call("JoyFire", {0, 33}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("JoyFire", {0, -1}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("JoyFire", {0, 32}).error, ERR_NOJOYATPORT);
}

}  // namespace
}  // namespace tembrovia
