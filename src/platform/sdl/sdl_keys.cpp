/*
 * Translates SDL key codes and modifier states into the player's codes through two tables searched
 * linearly. Named keys and each left or right qualifier key have a fixed player code. A key
 * outside the table whose SDL code lies in the printable ASCII or Latin-1 range passes through as
 * that character, and anything else maps to 0. Modifier bits are translated bit by bit.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/key_names.h"
#include "platform/window_event.h"

namespace tembrovia {
namespace {

struct KeyPair {
  SDL_Keycode sdl;
  uint32_t player;
};

// SDLK_RETURN and SDLK_KP_ENTER both give kKeyReturn. Qualifier keys carry kKeyQualifierFlag
// together with their KeyModifier bit; for example, left shift is kKeyQualifierFlag |
// kModLeftShift.
constexpr KeyPair kKeys[] = {
    {SDLK_UP, kKeyUp},           {SDLK_DOWN, kKeyDown},         {SDLK_RIGHT, kKeyRight},
    {SDLK_LEFT, kKeyLeft},       {SDLK_HELP, kKeyHelp},         {SDLK_F1, kKeyF1},
    {SDLK_F2, kKeyF1 + 1},       {SDLK_F3, kKeyF1 + 2},         {SDLK_F4, kKeyF1 + 3},
    {SDLK_F5, kKeyF1 + 4},       {SDLK_F6, kKeyF1 + 5},         {SDLK_F7, kKeyF1 + 6},
    {SDLK_F8, kKeyF1 + 7},       {SDLK_F9, kKeyF1 + 8},         {SDLK_F10, kKeyF1 + 9},
    {SDLK_BACKSPACE, kKeyBackspace}, {SDLK_TAB, kKeyTab},       {SDLK_RETURN, kKeyReturn},
    {SDLK_KP_ENTER, kKeyReturn}, {SDLK_ESCAPE, kKeyEsc},        {SDLK_SPACE, kKeySpace},
    {SDLK_DELETE, kKeyDel},      {SDLK_F11, kKeyF11},           {SDLK_F12, kKeyF12},
    {SDLK_INSERT, kKeyInsert},   {SDLK_HOME, kKeyHome},         {SDLK_END, kKeyEnd},
    {SDLK_PAGEUP, kKeyPageUp},   {SDLK_PAGEDOWN, kKeyPageDown}, {SDLK_PRINTSCREEN, kKeyPrint},
    {SDLK_PAUSE, kKeyPause},     {SDLK_F13, kKeyF13},           {SDLK_F14, kKeyF13 + 1},
    {SDLK_F15, kKeyF13 + 2},     {SDLK_F16, kKeyF13 + 3},
    {SDLK_LSHIFT, kKeyQualifierFlag | kModLeftShift},
    {SDLK_RSHIFT, kKeyQualifierFlag | kModRightShift},
    {SDLK_LALT, kKeyQualifierFlag | kModLeftAlt},
    {SDLK_RALT, kKeyQualifierFlag | kModRightAlt},
    {SDLK_LGUI, kKeyQualifierFlag | kModLeftCommand},
    {SDLK_RGUI, kKeyQualifierFlag | kModRightCommand},
    {SDLK_LCTRL, kKeyQualifierFlag | kModLeftControl},
    {SDLK_RCTRL, kKeyQualifierFlag | kModRightControl},
};

struct ModifierPair {
  uint16_t sdl;
  uint32_t player;
};

constexpr ModifierPair kModifiers[] = {
    {KMOD_LSHIFT, kModLeftShift}, {KMOD_RSHIFT, kModRightShift},
    {KMOD_LALT, kModLeftAlt},     {KMOD_RALT, kModRightAlt},
    {KMOD_LGUI, kModLeftCommand}, {KMOD_RGUI, kModRightCommand},
    {KMOD_LCTRL, kModLeftControl}, {KMOD_RCTRL, kModRightControl},
};

}  // namespace

uint32_t PlayerKeyFromSdl(SDL_Keycode key) {
  for (const KeyPair& pair : kKeys) {
    if (pair.sdl == key) return pair.player;
  }
  // Printable keys are their character (SDL gives the unshifted one).
  if ((key > 0x20 && key < 0x7f) || (key >= 0xa0 && key <= 0xff)) return static_cast<uint32_t>(key);
  // SDL codes such as space (0x20), Delete (0x7F) and 0x80..0x9F reach here only if listed above,
  // and otherwise give 0.
  return 0;
}

// Each SDL side bit sets its own player bit; for example, KMOD_LSHIFT | KMOD_RCTRL gives
// kModLeftShift | kModRightControl. SDL bits without a row, such as caps lock and num lock, are
// dropped.
uint32_t PlayerModifiersFromSdl(uint16_t modifiers) {
  uint32_t bits = 0;
  for (const ModifierPair& pair : kModifiers) {
    if (modifiers & pair.sdl) bits |= pair.player;
  }
  return bits;
}

}  // namespace tembrovia
