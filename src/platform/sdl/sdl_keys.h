// SDL's key codes and modifier bits in the player's terms (key_names.h, window_event.h).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace tembrovia {

// The player's code for an SDL key, 0 when it has none.
uint32_t PlayerKeyFromSdl(SDL_Keycode key);

// KeyModifier bits of SDL's modifier state.
uint32_t PlayerModifiersFromSdl(uint16_t modifiers);

}  // namespace tembrovia
