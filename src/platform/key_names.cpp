/*
 * Converts between key names and the player's key codes in both directions through one table of
 * named keys and qualifiers, searched in order. Anything the table lacks falls back to a single
 * printable character: its Latin-1 code is read from ASCII or two-byte UTF-8 and written back the
 * same way. KeyCodeFromName(KeyNameFromCode(c)) gives c back for every table code and for codes
 * 0x21..0x7E and 0xA0..0xFF.
 */
#include "platform/key_names.h"

namespace tembrovia {
namespace {

// One row of the lookup table: the name in capitals, as SameNameIgnoringCase expects, and its
// code.
struct NamedKey {
  const char* name;
  uint32_t code;
};

// Both lookups search front to back, so a name or code listed twice resolves to its first row.
// F2..F10 and F14..F16 are offsets from kKeyF1 and kKeyF13.
constexpr NamedKey kNamedKeys[] = {
    {"UP", kKeyUp},           {"DOWN", kKeyDown},         {"RIGHT", kKeyRight},
    {"LEFT", kKeyLeft},       {"HELP", kKeyHelp},         {"F1", kKeyF1},
    {"F2", kKeyF1 + 1},       {"F3", kKeyF1 + 2},         {"F4", kKeyF1 + 3},
    {"F5", kKeyF1 + 4},       {"F6", kKeyF1 + 5},         {"F7", kKeyF1 + 6},
    {"F8", kKeyF1 + 7},       {"F9", kKeyF1 + 8},         {"F10", kKeyF1 + 9},
    {"BACKSPACE", kKeyBackspace}, {"TAB", kKeyTab},       {"ENTER", kKeyEnter},
    {"RETURN", kKeyReturn},   {"ESC", kKeyEsc},           {"SPACE", kKeySpace},
    {"DEL", kKeyDel},         {"F11", kKeyF11},           {"F12", kKeyF12},
    {"INSERT", kKeyInsert},   {"HOME", kKeyHome},         {"END", kKeyEnd},
    {"PAGEUP", kKeyPageUp},   {"PAGEDOWN", kKeyPageDown}, {"PRINT", kKeyPrint},
    {"PAUSE", kKeyPause},     {"F13", kKeyF13},           {"F14", kKeyF13 + 1},
    {"F15", kKeyF13 + 2},     {"F16", kKeyF13 + 3},
    {"LSHIFT", 0x80010000u},  {"RSHIFT", 0x80020000u},    {"LALT", 0x80040000u},
    {"RALT", 0x80080000u},    {"LCOMMAND", 0x80100000u},  {"RCOMMAND", 0x80200000u},
    {"LCONTROL", 0x80400000u}, {"RCONTROL", 0x80800000u},
};

// Only the bytes of a are folded to capitals, so upper must already be in capitals. The lengths
// must match: "f1" matches "F1", but "f10" against "F1" fails at the final length check.
bool SameNameIgnoringCase(std::string_view a, const char* upper) {
  size_t i = 0;
  for (; upper[i] != '\0'; ++i) {
    if (i >= a.size()) return false;
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return i == a.size();
}

// The Latin-1 code of a text that is exactly one character (ASCII or two-byte UTF-8 up to
// U+00FF), else 0.
uint32_t SingleCharacter(std::string_view text) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  // Space (0x20), DEL and control bytes are excluded; space is reached only through the name
  // SPACE.
  if (text.size() == 1 && byte(0) > 0x20 && byte(0) < 0x7f) return byte(0);
  // Lead bytes 0xC2 and 0xC3 cover U+0080..U+00FF. For "é" (C3 A9): ((0xC3 & 0x1F) << 6) | (0xA9 &
  // 0x3F) = 192 + 41 = 0xE9. Codes below 0xA0 give 0.
  if (text.size() == 2 && (byte(0) == 0xc2 || byte(0) == 0xc3) && (byte(1) & 0xc0) == 0x80) {
    uint32_t code = ((byte(0) & 0x1fu) << 6) | (byte(1) & 0x3fu);
    return code >= 0xa0 ? code : 0;
  }
  return 0;
}

}  // namespace

uint32_t KeyCodeFromName(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    // Names are tried before the single-character fallback, and case is folded only for named
    // keys: "a" yields 97 and "A" yields 65.
    if (SameNameIgnoringCase(name, key.name)) return key.code;
  }
  return SingleCharacter(name);
}

std::string KeyNameFromCode(uint32_t code) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.code == code) return key.name;
  }
  if ((code > 0x20 && code < 0x7f)) return std::string(1, static_cast<char>(code));
  if (code >= 0xa0 && code <= 0xff) {
    // Two-byte UTF-8 for codes above 0x9F: 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    return {static_cast<char>(0xc0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3f))};
  }
  return {};
}

}  // namespace tembrovia
