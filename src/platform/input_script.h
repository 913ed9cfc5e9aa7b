// Scripted input (TEMBROVIA_INPUT): timed input events, one per line,
//   <ms> <event> [args]
// where ms is the virtual time since the run started (a whole number, 0 or more) and event is
//   move X Y                      pointer to client coordinates of the active display
//   down left|right|middle        button pressed
//   up left|right|middle          button released
//   wheel up|down
//   keydown NAME / keyup NAME     NAME as in key_names.h, or one character
//   close                         the window's close button
//   activate / deactivate
//   joyaxis PORT AXIS VALUE       PORT 0..15, AXIS x|y|z or 0..7, VALUE -1000..1000
//   joybutton PORT BUTTON 0|1     BUTTON 1..32
//   drop NAME...                  files dropped at the pointer, all in one drop; a name
//                                 with blanks goes in double quotes, in which \" is a quote
//                                 and \\ a backslash
//   clipboard                     another program changed the clipboard
// Blank lines and lines starting with '#' (after leading blanks) are ignored. Words are
// separated by spaces or tabs; event and button words are case-insensitive. Events keep the
// file's order; a line whose time is earlier than the line before is delivered at the same
// time as that one. Any other line is malformed: parsing stops with a message naming the
// line ("TEMBROVIA_INPUT line 3: unknown event \"jump\"").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_event.h"

namespace tembrovia {

enum class ScriptedInputKind : uint8_t {
  kMove,
  kButton,
  kWheel,
  kKey,
  kClose,
  kActivate,
  kDeactivate,
  kJoyAxis,
  kJoyButton,
  kDrop,
  kClipboard,
};

struct ScriptedInput {
  int64_t timeMs = 0;
  ScriptedInputKind kind = ScriptedInputKind::kMove;
  int x = 0;  // kMove
  int y = 0;
  PointerButton button = PointerButton::kNone;  // kButton
  bool pressed = false;  // kButton, kKey, kJoyButton
  int wheel = 0;         // kWheel: 1 up, -1 down
  uint32_t key = 0;      // kKey: the player's key code
  int port = 0;          // kJoyAxis, kJoyButton
  int axis = 0;          // kJoyAxis: 0 x, 1 y, 2 z, ...
  int value = 0;         // kJoyAxis: -1000..1000; kJoyButton: the button number 1..32
  std::string names;     // kDrop: the file names, joined by NUL bytes
  int line = 0;          // the line of the file it came from
};

struct InputScriptResult {
  std::vector<ScriptedInput> events;
  std::string error;  // "" when the whole text was good
};

// Parses the text of an input file. Never throws; any text is safe.
InputScriptResult ParseInputScript(std::string_view text);

// Reads and parses the file (at most 16 MiB); a file that cannot be read is an error too.
InputScriptResult LoadInputScript(const std::string& path);

}  // namespace tembrovia
