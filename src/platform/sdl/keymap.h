// What the PC keyboard BIOS gave for each key of a window's keyboard.
#pragma once

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "platform/pckeys.h"

namespace platform::sdl {

using platform::KeyMods;
KeyMods ModsFromSdl(uint16_t mod);

// SDL numbers its scan codes as USB keyboards do, as PcKey does.
inline std::optional<KeyStroke> BiosKey(SDL_Scancode key, KeyMods mods) {
    return platform::BiosKey(static_cast<PcKey>(key), mods);
}
inline bool TypesText(SDL_Scancode key, KeyMods mods) {
    return platform::TypesText(static_cast<PcKey>(key), mods);
}
// Backspace as the help's back key, Alt+F1 (platform::AliasBackKey).
inline void AliasBackKey(SDL_Scancode& key, KeyMods& mods) {
    PcKey pcKey = static_cast<PcKey>(key);
    platform::AliasBackKey(pcKey, mods);
    key = static_cast<SDL_Scancode>(pcKey);
}

}  // namespace platform::sdl
