// What the host tells the player about its windows: close requests, moves, sizes, focus,
// minimising, and the raw input (pointer, buttons, wheel, keys, dropped files), and changes
// of the clipboard.
//
// Events are produced on the window thread (the host's own, or queued with
// WindowSystem::InjectEvent) and handed to every WindowEventSink on that same thread, with no
// lock of the window system held: a sink may call the window system (the call then runs
// directly) but must not wait for the script thread. A sink that feeds the script thread
// copies what it needs under its own lock and wakes the script thread; that is the
// window-thread -> script-thread handoff.
#pragma once

#include <cstdint>
#include <string>

namespace tembrovia {

using WindowHandle = uint32_t;  // 0 is no window
constexpr WindowHandle kNoWindow = 0;

enum class WindowEventKind : uint8_t {
  kCloseRequest,  // the user asked to close the window (close box, window manager)
  kMoved,         // x, y: the client area's new top-left corner on the desktop
  kResized,       // width, height: the client area's new size (by the user or the host)
  kActivated,     // the window got the keyboard focus
  kDeactivated,   // the window lost the keyboard focus
  kMinimised,
  kRestored,      // back from minimised
  kExposed,       // the host lost the window's contents; the next present repaints it
  kPointerMove,   // x, y in client pixels
  kPointerEnter,  // the pointer came over the window
  kPointerLeave,
  kButton,        // x, y, button, pressed
  kWheel,         // x, y of the pointer; wheel > 0 up, < 0 down
  kKey,           // key, pressed, repeat, modifiers
  kText,          // text: UTF-8 the user typed (after the keyboard layout)
  kDropFile,      // text: the paths of the files dropped together, joined by NUL bytes (no
                  // NUL after the last); x, y where they were dropped
  kModeSwitch,    // the full-screen toggle shortcut (Alt+Enter)
  kClipboardChange,  // the clipboard's contents changed (window: none, it concerns every
                     // window that watches the clipboard)
  kDisplayLost,   // the display server went away (window: none); every window is gone and
                  // the run should end: later window operations fail
};

enum class PointerButton : uint8_t { kNone, kLeft, kRight, kMiddle };

// Modifier bits, the qualifier key codes of the event library without their 0x80000000 flag.
enum KeyModifier : uint32_t {
  kModLeftShift = 0x10000,
  kModRightShift = 0x20000,
  kModLeftAlt = 0x40000,
  kModRightAlt = 0x80000,
  kModLeftCommand = 0x100000,
  kModRightCommand = 0x200000,
  kModLeftControl = 0x400000,
  kModRightControl = 0x800000,
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::kExposed;
  WindowHandle window = kNoWindow;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  PointerButton button = PointerButton::kNone;
  bool pressed = false;
  bool repeat = false;
  int wheel = 0;
  // The player's key code (see key_names.h): a printable key is its character code, a named
  // key 256..290, a qualifier its 0x80xx0000 code; 0 for a key the player has no code for.
  uint32_t key = 0;
  uint32_t modifiers = 0;  // KeyModifier bits held when the event happened
  std::string text;
  int64_t timeUs = 0;  // PlatformClock().PeekUs() when the event was produced
};

class WindowEventSink {
 public:
  virtual ~WindowEventSink() = default;
  // On the window thread; see the top of this file.
  virtual void OnWindowEvent(const WindowEvent& event) = 0;
};

}  // namespace tembrovia
