// The player's key codes and their names: a printable key is its character code; named keys
// have the codes 256..290 ("UP" 256 ... "F16" 290); the qualifier keys the codes
// 0x80010000 ("LSHIFT") ... 0x80800000 ("RCONTROL").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tembrovia {

constexpr uint32_t kKeyUp = 256;
constexpr uint32_t kKeyDown = 257;
constexpr uint32_t kKeyRight = 258;
constexpr uint32_t kKeyLeft = 259;
constexpr uint32_t kKeyHelp = 260;
constexpr uint32_t kKeyF1 = 261;  // F1..F10 are 261..270
constexpr uint32_t kKeyBackspace = 271;
constexpr uint32_t kKeyTab = 272;
constexpr uint32_t kKeyEnter = 273;
constexpr uint32_t kKeyReturn = 274;
constexpr uint32_t kKeyEsc = 275;
constexpr uint32_t kKeySpace = 276;
constexpr uint32_t kKeyDel = 277;
constexpr uint32_t kKeyF11 = 278;
constexpr uint32_t kKeyF12 = 279;
constexpr uint32_t kKeyInsert = 280;
constexpr uint32_t kKeyHome = 281;
constexpr uint32_t kKeyEnd = 282;
constexpr uint32_t kKeyPageUp = 283;
constexpr uint32_t kKeyPageDown = 284;
constexpr uint32_t kKeyPrint = 285;
constexpr uint32_t kKeyPause = 286;
constexpr uint32_t kKeyF13 = 287;  // F13..F16 are 287..290
constexpr uint32_t kKeyQualifierFlag = 0x80000000u;

// The code of a key name, case-insensitively: a named key or qualifier, or a single
// character written as it is (its Latin-1 code; UTF-8 accepted). 0 for anything else.
uint32_t KeyCodeFromName(std::string_view name);

// The name of a named key or qualifier, the character of a printable code, else "".
std::string KeyNameFromCode(uint32_t code);

}  // namespace tembrovia
