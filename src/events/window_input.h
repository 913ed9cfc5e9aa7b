// The window side of the event loop: a WindowEventSink that turns the window system's events
// into EventQueue entries (kinds, key codes, qualifiers), keeps each window's input state
// (key-state array, buttons, pointer with its moved flag, the closing flag) and raises the
// quit request for the break conditions (a left click with LeftMouseQuit, Escape with
// EscapeQuit, Ctrl+C with CtrlCQuit, a close request for a window whose display has no
// "CloseWindow" handler).
//
// Threads: OnWindowEvent runs on the window thread; the script thread reads the state with
// Snapshot and sets the per-window options. Lock order: this lock, then the EventQueue's.
// Neither side waits for the other while holding it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "events/event_queue.h"
#include "platform/window_event.h"

namespace tembrovia::events {

class InputRecorder;

constexpr size_t kKeyStates = 300;

// One window's input as the script thread copies it at each sync.
struct WindowInputState {
  std::array<uint8_t, kKeyStates> keys{};
  uint32_t modifiers = 0;  // qualifier bits held (KeyModifier)
  bool left = false;
  bool right = false;
  bool middle = false;
  int32_t pointerX = 0;  // client pixels
  int32_t pointerY = 0;
  bool moved = false;    // the pointer moved since the script last cleared it
  int64_t movedUs = 0;
  bool closing = false;
  // How often each mouse button (left, right, middle) and each key went down and came up:
  // the waits count on them, so that a press and release between two looks still counts.
  std::array<uint32_t, 3> presses{};
  std::array<uint32_t, 3> releases{};
  std::array<uint32_t, kKeyStates> keyPresses{};
  std::array<uint32_t, kKeyStates> keyReleases{};
};

// What the script side tells the window side about a window's display.
struct WindowOptions {
  bool hasCloseHandler = false;
  bool queueSizes = true;  // false for auto and layer scaling (the display resizes itself)
  bool acceptDrops = false;     // an "OnDropFile" handler: dropped files are queued
  bool watchClipboard = false;  // a "ClipboardChange" handler: clipboard changes are queued
  bool modeSwitch = true;       // Alt+Enter asks for the other mode (not with "nomodeswitch")
  bool operator==(const WindowOptions&) const = default;
};

class WindowInput final : public WindowEventSink {
 public:
  struct Callbacks {
    std::function<void()> requestQuit;  // a break condition was met
    std::function<void()> wake;         // input was queued: wake the script
    std::function<int64_t()> nowUs;     // the engine clock
    std::function<void()> displayChanged;  // a window's place, size or state changed
  };
  WindowInput(EventQueue& queue, Callbacks callbacks);

  void OnWindowEvent(const WindowEvent& event) override;

  // Script side. Returns the options the window had before.
  WindowOptions SetOptions(WindowHandle window, const WindowOptions& options);
  void ForgetWindow(WindowHandle window);
  WindowInputState Snapshot(WindowHandle window);
  void ClearMoved(WindowHandle window);
  void ResetKeyStates(WindowHandle window);
  // The window scripted input goes to: the focused one, else the first known.
  WindowHandle TargetWindow();

  std::atomic<bool> leftMouseQuit{false};
  std::atomic<bool> escapeQuit{false};
  std::atomic<bool> ctrlCQuit{true};

  // Scripted input carries a negative time stamp: -serial. The serial of the last one seen.
  uint64_t LastScriptedSerial() const { return lastScripted_.load(); }

  // Every input event is also written there (TEMBROVIA_RECORD); null: none.
  void SetRecorder(InputRecorder* recorder);

 private:
  struct Part {
    WindowInputState state;
    WindowOptions options;
    // The code a physical key (the host's unshifted code) produced when it went down, so
    // that its release matches whatever the Shift state is then.
    std::map<uint32_t, uint32_t> downCodes;
  };
  // Returns whether a break condition was met.
  bool Translate(Part& part, const WindowEvent& event, int64_t now, std::vector<InputEntry>& out);
  bool TranslateKey(Part& part, const WindowEvent& event, int64_t now, std::vector<InputEntry>& out);

  EventQueue& queue_;
  Callbacks callbacks_;
  std::mutex lock_;
  std::map<WindowHandle, Part> parts_;
  WindowHandle focused_ = kNoWindow;
  InputRecorder* recorder_ = nullptr;
  std::atomic<uint64_t> lastScripted_{0};
};

// The player's key code of a key event under the qualifiers held: letters follow Shift;
// other keys keep the host's code.
uint32_t ShiftedKeyCode(uint32_t hostCode, uint32_t modifiers);

}  // namespace tembrovia::events
