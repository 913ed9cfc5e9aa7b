// Wait and WaitTimer take in what the window thread reported each time they wake, as
// WaitEvent does, and so does the script's line hook when a window change is posted to it:
// the display knows its new place and focus at once, before any display command looks at it
// (those would sync by themselves).
#include <gtest/gtest.h>

#include "app/run/quit_request.h"
#include "gfx/display/display_system.h"
#include "lib/display/display_data.h"
#include "support/command_fixture.h"
#include "support/headless_windows.h"

namespace tembrovia {
namespace {

constexpr int kMilliseconds = 1;

class WaitDisplaySyncTest : public ::testing::Test {
 protected:
  InstalledHeadlessWindows windows;
  CommandFixture fx;

  gfx::Display* OpenDisplayOne() {
    if (!fx.Call("CreateDisplay", {1}).ok() || !fx.Call("OpenDisplay", {1}).ok()) return nullptr;
    gfx::Display* found = nullptr;
    DisplayData(fx.state()).list.ForEach([&](DisplayObject& object) {
      if (object.id().number == 1) found = &object.display;
    });
    return found;
  }
  // What the window thread hands the display system when the host moves or unfocuses it.
  void Report(gfx::Display& display, WindowEventKind kind, int x = 0, int y = 0) {
    WindowEvent event;
    event.kind = kind;
    event.window = display.window;
    event.x = x;
    event.y = y;
    Displays(fx.state()).OnWindowEvent(event);
  }
};

TEST_F(WaitDisplaySyncTest, WaitAndWaitTimerTakeInTheWindowsReports) {
  gfx::Display* display = OpenDisplayOne();
  ASSERT_NE(display, nullptr);
  ASSERT_TRUE(display->active);
  const struct {
    const char* command;
    std::vector<Arg> args;
    int x;
  } waits[] = {{"Wait", {5, kMilliseconds}, 301}, {"WaitTimer", {1, 5}, 402}};
  ASSERT_TRUE(fx.Call("StartTimer", {1}).ok());
  for (const auto& wait : waits) {
    SCOPED_TRACE(wait.command);
    Report(*display, WindowEventKind::kMoved, wait.x, 200);
    Report(*display, WindowEventKind::kDeactivated);
    // WaitTimer waits only for what its timer has left.
    ASSERT_TRUE(fx.Call("ResetTimer", {1}).ok());
    ASSERT_TRUE(fx.Call(wait.command, wait.args).ok());
    EXPECT_EQ(display->x, wait.x - display->border.left);
    EXPECT_EQ(display->y, 200 - display->border.top);
    EXPECT_FALSE(display->active);
    Report(*display, WindowEventKind::kActivated);
    ASSERT_TRUE(fx.Call("ResetTimer", {1}).ok());
    ASSERT_TRUE(fx.Call(wait.command, wait.args).ok());
    EXPECT_TRUE(display->active);
  }
}

// The window thread posts a change to the script's line hook, which takes it in before the
// script's next line, however busy the script is.
TEST_F(WaitDisplaySyncTest, ThePostedLineHookTakesInTheWindowsReports) {
  gfx::Display* display = OpenDisplayOne();
  ASSERT_NE(display, nullptr);
  InstallScriptLineHook(fx.state());
  const int before = display->x;
  Report(*display, WindowEventKind::kMoved, before + 50, 10);
  ASSERT_TRUE(fx.Run(".function main\n"
                     "        loadconst r0, 1\n"
                     "        return r0, 2\n"
                     ".end\n")
                  .ok());
  EXPECT_EQ(display->x, before) << "nothing posted: the hook stays away";
  PostHookWork(fx.state());
  ASSERT_TRUE(fx.Run(".function main\n"
                     "        loadconst r0, 1\n"
                     "        return r0, 2\n"
                     ".end\n")
                  .ok());
  EXPECT_EQ(display->x, before + 50 - display->border.left);
  ProcessQuitRequest().Detach(fx.state());
}

}  // namespace
}  // namespace tembrovia
