#include "events/input_recorder.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/key_names.h"

namespace tembrovia::events {
namespace {

const char* ButtonWord(PointerButton button) {
  switch (button) {
    case PointerButton::kLeft: return "left";
    case PointerButton::kRight: return "right";
    case PointerButton::kMiddle: return "middle";
    default: return nullptr;
  }
}

// A file name as the drop line reads it: quoted when it holds blanks or quotes or starts
// with a quote. Empty when it cannot be written on one line.
std::string DropName(std::string_view name) {
  if (name.empty() || name.find_first_of("\r\n") != std::string_view::npos) return {};
  if (name.find_first_of(" \t\"") == std::string_view::npos) return std::string(name);
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

}  // namespace

std::string InputScriptLine(const WindowEvent& event, int64_t ms) {
  std::string line = std::to_string(ms < 0 ? 0 : ms) + " ";
  switch (event.kind) {
    case WindowEventKind::kPointerMove:
      return line + "move " + std::to_string(event.x) + " " + std::to_string(event.y) + "\n";
    case WindowEventKind::kButton: {
      const char* button = ButtonWord(event.button);
      if (!button) return {};
      // The pointer position goes first so that the replayed click lands where this one did.
      return line + "move " + std::to_string(event.x) + " " + std::to_string(event.y) + "\n" +
             line + (event.pressed ? "down " : "up ") + button + "\n";
    }
    case WindowEventKind::kWheel:
      if (event.wheel == 0) return {};
      return line + (event.wheel > 0 ? "wheel up\n" : "wheel down\n");
    case WindowEventKind::kKey: {
      if (event.repeat) return {};
      const std::string name = KeyNameFromCode(event.key);
      if (name.empty() || name.find_first_of(" \t\r\n") != std::string::npos) return {};
      return line + (event.pressed ? "keydown " : "keyup ") + name + "\n";
    }
    case WindowEventKind::kCloseRequest: return line + "close\n";
    case WindowEventKind::kActivated: return line + "activate\n";
    case WindowEventKind::kDeactivated: return line + "deactivate\n";
    case WindowEventKind::kClipboardChange: return line + "clipboard\n";
    case WindowEventKind::kDropFile: {
      // The drop lands where the pointer is: it goes there first.
      std::string drop = line + "move " + std::to_string(event.x) + " " +
                         std::to_string(event.y) + "\n" + line + "drop";
      const std::string_view names = event.text;
      for (size_t start = 0; start <= names.size();) {
        size_t end = names.find('\0', start);
        if (end == std::string_view::npos) end = names.size();
        const std::string name = DropName(names.substr(start, end - start));
        if (name.empty()) return {};
        drop += " " + name;
        start = end + 1;
      }
      return drop + "\n";
    }
    default: return {};
  }
}

InputRecorder::~InputRecorder() { Close(); }

bool InputRecorder::Open(const std::string& path, int64_t startUs) {
  std::lock_guard guard(lock_);
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error_ = "TEMBROVIA_RECORD: cannot write \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  startUs_ = startUs;
  std::fputs("# Input recorded by the player (TEMBROVIA_RECORD); replay with TEMBROVIA_INPUT.\n",
             file_);
  return true;
}

void InputRecorder::Record(const WindowEvent& event, int64_t nowUs) {
  std::lock_guard guard(lock_);
  if (!file_) return;
  const std::string line = InputScriptLine(event, (nowUs - startUs_) / 1000);
  if (!line.empty()) std::fputs(line.c_str(), file_);
  // Each line reaches the file at once: a session that ends abruptly keeps what it had.
  std::fflush(file_);
}

void InputRecorder::Close() {
  std::lock_guard guard(lock_);
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace tembrovia::events
