// The queue of window input between the window thread (which appends) and the script thread
// (which takes entries off the front inside WaitEvent and CheckEvent): a fixed capacity of
// 256 entries, new input dropped when full, one lock.
//
// Lock order: a caller holding the window-input lock (window_input.h) may take this one,
// never the reverse.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/window_event.h"

namespace tembrovia::events {

// Entry kinds as the dispatcher sees them.
enum InputKind : uint32_t {
  kInputLeftButton = 1,
  kInputRightButton = 2,
  kInputKey = 3,
  kInputMoved = 4,
  kInputResized = 5,
  kInputInactive = 6,
  kInputClose = 7,
  kInputActive = 8,
  kInputMinimised = 9,
  kInputRestored = 10,
  kInputWheelUp = 11,
  kInputWheelDown = 12,
  kInputModeSwitch = 13,
  kInputDropFiles = 14,
  kInputClipboard = 15,
  kInputMiddleButton = 16,
  kInputHotkey = 20,
  kInputTrayIcon = 21,
  kInputFirstPluginKind = 22,
};

struct InputEntry {
  uint32_t kind = 0;
  int32_t a = 0;  // x, or the pressed flag of a key
  int32_t b = 0;  // y
  int32_t c = 0;  // pressed flag of a button, or the key code
  int64_t timeUs = 0;  // clock time when queued
  WindowHandle window = kNoWindow;
  std::string data;  // dropped file names: NUL-separated, ended by an empty name
};

class EventQueue {
 public:
  static constexpr size_t kCapacity = 256;

  // Appends; false (and nothing queued) when 256 entries are waiting.
  bool Post(InputEntry entry);
  // Takes the first entry off the queue.
  std::optional<InputEntry> TakeFirst();
  // Takes the first entry that `match` accepts off the queue. match runs under the lock: it
  // must not take another lock or call back into the queue.
  std::optional<InputEntry> TakeFirstWhere(const std::function<bool(const InputEntry&)>& match);
  // Removes every entry older than timeoutUs at nowUs together with all entries before it.
  void DropStale(int64_t nowUs, int64_t timeoutUs);
  void Clear();
  size_t Count() const;

 private:
  mutable std::mutex lock_;
  std::array<InputEntry, kCapacity> entries_;
  size_t count_ = 0;
};

}  // namespace tembrovia::events
