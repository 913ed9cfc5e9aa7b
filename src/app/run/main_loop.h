// The main thread's loop while the script runs. The main thread is the window thread: each
// pass it waits for something to do (the script thread's end, a wake-up, a window event or
// request of the script thread, or the next tick of its 20-millisecond timer), handles what
// was signalled, pumps the window system (its requests, presents and events), turns pending
// close and break conditions into the quit request, and goes back to waiting. The break
// conditions: a window's close request (no script takes it over yet) and an interrupt from
// the terminal (SIGINT, SIGTERM, SIGHUP). A second interrupt, when the script does not stop,
// ends the process the usual way. Without a started window system the loop only waits.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/input_script.h"

namespace tembrovia {

class QuitRequest;
class WindowSystem;

class MainLoop {
 public:
  // Reads the scripted input that TEMBROVIA_INPUT names, before the script starts. A file
  // that cannot be read or has a malformed line is reported on the debug channel, and the
  // run must not start the script (scripted_input_usable() is false).
  explicit MainLoop(QuitRequest& quit);
  bool scripted_input_usable() const { return scriptedInputUsable_; }

  // The scripted input events, in the file's order (empty without TEMBROVIA_INPUT).
  const std::vector<ScriptedInput>& scripted_input() const { return scriptedInput_; }

  // The event loop takes window close requests over (a script with a "CloseWindow" handler
  // keeps its window); without this call a close request ends the script.
  void LeaveCloseRequestsToScript() { closeRequestsToScript_ = true; }

  // From the script thread, as its last act.
  void NotifyScriptEnded();
  // From any thread: run a pass now.
  void Wake();

  // Loops until the script thread has ended. Interrupt signals are caught while it runs.
  void Run();

  static constexpr std::chrono::milliseconds kTick{20};

 private:
  // One pass after a wait: the break conditions become the quit request.
  void HandleBreakConditions();
  bool ScriptEnded();

  QuitRequest& quit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool scriptEnded_ = false;
  bool woken_ = false;
  // The window system the loop pumps while it runs.
  std::atomic<WindowSystem*> windows_{nullptr};
  std::vector<ScriptedInput> scriptedInput_;
  bool scriptedInputUsable_ = true;
  bool closeRequestsToScript_ = false;
};

}  // namespace tembrovia
