// The main thread's loop as the window thread: it serves the script thread's window requests,
// a window's close request stops the script, and scripted input is checked before the start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/run/main_loop.h"
#include "app/run/quit_request.h"
#include "platform/headless/headless_window_system.h"
#include "platform/platform_windows.h"
#include "scoped_environment.h"

namespace tembrovia {
namespace {

class MainLoopWithWindows : public ::testing::Test {
 protected:
  void SetUp() override { SetPlatformWindows(&windows_); }
  void TearDown() override { SetPlatformWindows(nullptr); }
  HeadlessWindowSystem windows_;
};

struct NullSink : WindowEventSink {
  void OnWindowEvent(const WindowEvent&) override {}
};

TEST_F(MainLoopWithWindows, AWindowsCloseRequestStopsTheScript) {
  QuitRequest quit;
  MainLoop loop(quit);
  std::thread script([&] {
    WindowEvent close;
    close.kind = WindowEventKind::kCloseRequest;
    close.window = 1;
    windows_.InjectEvent(close);
    // The script runs until it sees the request (at most five seconds here).
    for (int i = 0; i < 5000 && !quit.Pending(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loop.NotifyScriptEnded();
  });
  loop.Run();
  script.join();
  EXPECT_TRUE(quit.Pending());
}

TEST_F(MainLoopWithWindows, ServesTheScriptThreadsRequestsUntilItEnds) {
  QuitRequest quit;
  MainLoop loop(quit);
  NullSink sink;
  std::atomic<bool> served{false};
  std::thread script([&] {
    // Both are requests the window thread must run: they return only if the loop pumps.
    windows_.AddEventSink(&sink);
    windows_.RemoveEventSink(&sink);
    served = true;
    loop.NotifyScriptEnded();
  });
  loop.Run();
  script.join();
  EXPECT_TRUE(served);
  EXPECT_FALSE(quit.Pending());
}

TEST(MainLoop, ChecksTheScriptedInputBeforeTheScriptStarts) {
  const std::string path = std::filesystem::temp_directory_path() /
                           ("tembrovia-loop-input-" + std::to_string(::getpid()) + ".txt");
  ScopedEnvironment environment;
  environment.Set("TEMBROVIA_INPUT", path.c_str());
  QuitRequest quit;
  std::ofstream(path) << "0 move 1 2\n10 close\n";
  {
    MainLoop loop(quit);
    EXPECT_TRUE(loop.scripted_input_usable());
    EXPECT_EQ(loop.scripted_input().size(), 2u);
  }
  std::ofstream(path) << "0 move 1\n";
  {
    MainLoop loop(quit);
    EXPECT_FALSE(loop.scripted_input_usable());
    EXPECT_TRUE(loop.scripted_input().empty());
  }
  std::filesystem::remove(path);
  {
    MainLoop loop(quit);
    EXPECT_FALSE(loop.scripted_input_usable());
  }
  environment.Set("TEMBROVIA_INPUT", nullptr);
  MainLoop without(quit);
  EXPECT_TRUE(without.scripted_input_usable());
  EXPECT_FALSE(quit.Pending());
}

}  // namespace
}  // namespace tembrovia
