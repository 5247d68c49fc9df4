// What the PC keyboard BIOS gave for each key of a window's keyboard.
#pragma once

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace platform::sdl {

struct KeyMods {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;    // left Alt
    bool AltGr = false;  // right Alt: Alt on a US keyboard, a third level on many layouts
    bool NumLock = false;
    bool CapsLock = false;
};
KeyMods ModsFromSdl(uint16_t mod);

// The character and scan code the BIOS put in its buffer for the key with these modifiers
// (INT 16h function 0, so the grey keys give 0 rather than 0xE0 as their character); nullopt
// for a key or combination that gave nothing.
std::optional<KeyStroke> BiosKey(SDL_Scancode key, KeyMods mods);

// True when the key types a character with these modifiers. Its character then comes from the
// text the desktop's keyboard layout produced (a typed č), and BiosKey gives its scan code.
bool TypesText(SDL_Scancode key, KeyMods mods);

}  // namespace platform::sdl
