// What the PC keyboard BIOS gave for each key, whichever keyboard the backend reads. Keys are
// named by their place on the keyboard, numbered as USB keyboards number them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace platform {

enum class PcKey : uint16_t {
    Unknown = 0,
    KeyA = 4,
    KeyZ = 29,
    Digit1 = 30,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Digit0,
    Enter,
    Escape,
    Backspace,
    Tab,
    Space,
    Minus,
    Equal,
    BracketLeft,
    BracketRight,
    Backslash,
    NonUsHash,
    Semicolon,
    Quote,
    Backquote,
    Comma,
    Period,
    Slash,
    CapsLock,
    F1,
    F10 = 67,
    F11,
    F12,
    PrintScreen,
    ScrollLock,
    Pause,
    Insert,
    Home,
    PageUp,
    Delete,
    End,
    PageDown,
    ArrowRight,
    ArrowLeft,
    ArrowDown,
    ArrowUp,
    NumLock,
    NumpadDivide,
    NumpadMultiply,
    NumpadSubtract,
    NumpadAdd,
    NumpadEnter,
    Numpad1,
    Numpad2,
    Numpad3,
    Numpad4,
    Numpad5,
    Numpad6,
    Numpad7,
    Numpad8,
    Numpad9,
    Numpad0,
    NumpadDecimal,
    IntlBackslash,
};

struct KeyMods {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;    // left Alt
    bool AltGr = false;  // right Alt: Alt on a US keyboard, a third level on many layouts
    bool NumLock = false;
    bool CapsLock = false;
};

// The character and scan code the BIOS put in its buffer for the key with these modifiers
// (INT 16h function 0, so the grey keys give 0 rather than 0xE0 as their character); nullopt
// for a key or combination that gave nothing.
std::optional<KeyStroke> BiosKey(PcKey key, KeyMods mods);

// True when the key types a character with these modifiers. Its character then comes from the
// keyboard layout the system uses (a typed č), and BiosKey gives its scan code.
bool TypesText(PcKey key, KeyMods mods);

// The key a KeyboardEvent.code names, as browsers name the keys ("KeyA", "ArrowUp",
// "Numpad5"); Unknown for others.
PcKey KeyFromCode(std::string_view code);

// What the BIOS put in its buffer for a key press whose layout character is known (a code
// point, 0 for a dead key or none). A key that types text gives that character in Kamenický
// with the key's own scan code, so a Czech layout types Czech letters; other keys give the
// BIOS's word for the key.
std::optional<KeyStroke> TypedKey(PcKey key, KeyMods mods, char32_t character);

// Backspace, which the game does not use, stands for Alt+F1 (back in the help) in the window
// and the page, since desktops keep Alt+F1 for themselves. With Ctrl or Alt it stays itself.
void AliasBackKey(PcKey& key, KeyMods& mods);

}  // namespace platform
