// What the keyboard, mouse and joystick commands decide without a VM: which key a script's
// key name means, when a wait for a press and release is over, and which way a joystick
// points.
#pragma once

#include <cstdint>
#include <string_view>

namespace tembrovia::events {

// The key code a key name of IsKeyDown, WaitKeyDown or CreateKeyDown stands for, 0 for a
// name that is none: one printable character (Latin-1; a space is the Space key), or a named
// key 256..290 in any letter case ("UP", "F1", "PageUp" ...); with qualifiers also
// "LSHIFT" .. "RCONTROL".
uint32_t ScriptKeyCode(std::string_view name, bool qualifiers);

// A wait for a mouse button or key to go down and up again, seen through the counts of
// presses and releases so that a quick click between two looks still counts. With
// releaseFirst, a key held when the wait starts must first be released (WaitKeyDown).
class PressReleaseWait {
 public:
  PressReleaseWait(bool heldAtStart, uint32_t presses, uint32_t releases, bool releaseFirst)
      : held_(heldAtStart), presses_(presses), releases_(releases), releaseFirst_(releaseFirst) {}
  bool Done(uint32_t presses, uint32_t releases) const {
    const uint32_t pressed = presses - presses_;
    const uint32_t released = releases - releases_;
    if (held_ && releaseFirst_) return released >= 2 && pressed >= 1;
    return (held_ || pressed >= 1) && released >= 1;
  }

 private:
  bool held_;
  uint32_t presses_;
  uint32_t releases_;
  bool releaseFirst_;
};

// Joystick directions (#JOYUP 0 ... #JOYUPLEFT 7, #JOYNODIR 8).
enum JoyDirection : int32_t {
  kJoyUp = 0,
  kJoyUpRight = 1,
  kJoyRight = 2,
  kJoyDownRight = 3,
  kJoyDown = 4,
  kJoyDownLeft = 5,
  kJoyLeft = 6,
  kJoyUpLeft = 7,
  kJoyNoDir = 8,
};

// The direction of axes ranged -1000..1000: beyond -500 or 500 counts, -500..500 is centre.
JoyDirection DirectionOfAxes(int32_t x, int32_t y);

constexpr int32_t kJoyButtons = 32;

}  // namespace tembrovia::events
