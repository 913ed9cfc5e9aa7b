#include "app/run/main_loop.h"

#include <csignal>
#include <cstdlib>

#include "app/run/quit_request.h"
#include "common/debug_output.h"
#include "platform/clock.h"
#include "platform/platform_windows.h"

namespace tembrovia {
namespace {

volatile std::sig_atomic_t interruptCount = 0;

void OnInterrupt(int signal) {
  if (interruptCount > 0) {
    // The script did not stop after the first request.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  interruptCount = interruptCount + 1;
}

constexpr int kBreakSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Catches the break signals for its lifetime and restores the earlier handlers.
class BreakSignals {
 public:
  BreakSignals() {
    interruptCount = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kBreakSignals); ++i) {
      sigaction(kBreakSignals[i], &action, &previous_[i]);
    }
  }
  ~BreakSignals() {
    for (size_t i = 0; i < std::size(kBreakSignals); ++i) {
      sigaction(kBreakSignals[i], &previous_[i], nullptr);
    }
  }
  BreakSignals(const BreakSignals&) = delete;
  BreakSignals& operator=(const BreakSignals&) = delete;

 private:
  struct sigaction previous_[std::size(kBreakSignals)] {};
};

// The loss of the display server ends the script, always; a window's close request too,
// unless the event loop takes close requests over.
class CloseRequests final : public WindowEventSink {
 public:
  CloseRequests(QuitRequest& quit, bool closesToScript)
      : quit_(quit), closesToScript_(closesToScript) {}
  void OnWindowEvent(const WindowEvent& event) override {
    const bool ends = event.kind == WindowEventKind::kDisplayLost ||
                      (event.kind == WindowEventKind::kCloseRequest && !closesToScript_);
    if (!ends || quit_.Pending()) return;
    quit_.Request();
    PlatformClock().Wake();
  }

 private:
  QuitRequest& quit_;
  const bool closesToScript_;
};

}  // namespace

MainLoop::MainLoop(QuitRequest& quit) : quit_(quit) {
  const char* inputFile = std::getenv("TEMBROVIA_INPUT");
  if (inputFile == nullptr || *inputFile == '\0') return;
  InputScriptResult input = LoadInputScript(inputFile);
  if (!input.error.empty()) {
    DebugWriteText(input.error + "\n");
    scriptedInputUsable_ = false;
    return;
  }
  scriptedInput_ = std::move(input.events);
}

void MainLoop::NotifyScriptEnded() {
  {
    std::lock_guard lock(mutex_);
    scriptEnded_ = true;
  }
  wake_.notify_all();
  if (WindowSystem* windows = windows_.load()) windows->Wake();
}

void MainLoop::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
  if (WindowSystem* windows = windows_.load()) windows->Wake();
}

bool MainLoop::ScriptEnded() {
  std::lock_guard lock(mutex_);
  return scriptEnded_;
}

void MainLoop::HandleBreakConditions() {
  if (interruptCount > 0 && !quit_.Pending()) {
    quit_.Request();
    // A script waiting on the clock looks at the request at once.
    PlatformClock().Wake();
  }
}

void MainLoop::Run() {
  BreakSignals signals;
  WindowSystem* windows = StartedPlatformWindows();
  if (!windows) {
    std::unique_lock lock(mutex_);
    while (!scriptEnded_) {
      wake_.wait_for(lock, kTick, [this] { return scriptEnded_ || woken_; });
      woken_ = false;
      if (scriptEnded_) break;
      lock.unlock();
      HandleBreakConditions();
      lock.lock();
    }
    return;
  }
  CloseRequests closes(quit_, closeRequestsToScript_);
  windows->AddEventSink(&closes);
  windows_.store(windows);
  // The script thread's window requests are served here until it has ended.
  while (!ScriptEnded()) {
    windows->WaitAndPump(static_cast<int>(kTick.count()));
    HandleBreakConditions();
  }
  windows_.store(nullptr);
  windows->RemoveEventSink(&closes);
}

}  // namespace tembrovia
