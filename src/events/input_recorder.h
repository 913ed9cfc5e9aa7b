// TEMBROVIA_RECORD: every input event of a run written as the window thread sees it, in the
// TEMBROVIA_INPUT format with the milliseconds since the run started, so that a session
// played by hand replays headless.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/window_event.h"

namespace tembrovia::events {

// The TEMBROVIA_INPUT line for an event at msSinceStart, "" for events the format has no
// word for (presents, pointer enter and leave, text).
std::string InputScriptLine(const WindowEvent& event, int64_t msSinceStart);

class InputRecorder {
 public:
  InputRecorder() = default;
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Creates (or empties) the file; false with the reason in error() when it cannot.
  bool Open(const std::string& path, int64_t startUs);
  const std::string& error() const { return error_; }
  void Record(const WindowEvent& event, int64_t nowUs);
  void Close();

 private:
  std::mutex lock_;
  std::FILE* file_ = nullptr;
  int64_t startUs_ = 0;
  std::string error_;
};

}  // namespace tembrovia::events
