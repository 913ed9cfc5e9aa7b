/*
 * Converts the key names and joystick axes scripts use into engine codes.
 */
#include "events/input_queries.h"

#include "platform/key_names.h"

namespace tembrovia::events {

uint32_t ScriptKeyCode(std::string_view name, bool qualifiers) {
  // A single byte maps to itself when printable ASCII or 0xA0 and above; space becomes kKeySpace,
  // and control bytes and 0x7F give 0.
  if (name.size() == 1) {
    const auto byte = static_cast<unsigned char>(name[0]);
    if (byte == ' ') return kKeySpace;
    if ((byte > 0x20 && byte < 0x7f) || byte >= 0xa0) return byte;
    return 0;
  }
  const uint32_t code = KeyCodeFromName(name);
  if (code >= kKeyUp && code <= kKeyF13 + 3) return code;
  // Qualifier keys count only when the caller allows qualifiers, and otherwise give 0.
  if (code & kKeyQualifierFlag) return qualifiers ? code : 0;
  // One character written in UTF-8.
  return code;
}

JoyDirection DirectionOfAxes(int32_t x, int32_t y) {
  // Axis values within ±500 count as centred. Example: x 800 and y −600 give horizontal 1 and
  // vertical −1, so kTable[0][2] is kJoyUpRight.
  const int horizontal = x < -500 ? -1 : x > 500 ? 1 : 0;
  const int vertical = y < -500 ? -1 : y > 500 ? 1 : 0;
  static constexpr JoyDirection kTable[3][3] = {
      {kJoyUpLeft, kJoyUp, kJoyUpRight},
      {kJoyLeft, kJoyNoDir, kJoyRight},
      {kJoyDownLeft, kJoyDown, kJoyDownRight},
  };
  return kTable[vertical + 1][horizontal + 1];
}

}  // namespace tembrovia::events
