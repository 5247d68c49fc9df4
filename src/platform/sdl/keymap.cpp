#include "platform/sdl/keymap.h"

#include <SDL2/SDL_keycode.h>

#include <array>

namespace platform::sdl {

namespace {

// BIOS words (scan code << 8 | character) of one key: plain, with Shift, Ctrl and Alt.
// None marks a combination the BIOS ignored.
constexpr uint16_t None = 0xFFFF;
struct KeyCodes {
    SDL_Scancode Key;
    uint16_t Plain, Shift, Ctrl, Alt;
};

// Keys whose words do not follow the letter pattern (US layout, as the BIOS knew it).
constexpr KeyCodes Keys[] = {
    {SDL_SCANCODE_1, 0x0231, 0x0221, None, 0x7800},
    {SDL_SCANCODE_2, 0x0332, 0x0340, 0x0300, 0x7900},
    {SDL_SCANCODE_3, 0x0433, 0x0423, None, 0x7A00},
    {SDL_SCANCODE_4, 0x0534, 0x0524, None, 0x7B00},
    {SDL_SCANCODE_5, 0x0635, 0x0625, None, 0x7C00},
    {SDL_SCANCODE_6, 0x0736, 0x075E, 0x071E, 0x7D00},
    {SDL_SCANCODE_7, 0x0837, 0x0826, None, 0x7E00},
    {SDL_SCANCODE_8, 0x0938, 0x092A, None, 0x7F00},
    {SDL_SCANCODE_9, 0x0A39, 0x0A28, None, 0x8000},
    {SDL_SCANCODE_0, 0x0B30, 0x0B29, None, 0x8100},
    {SDL_SCANCODE_MINUS, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {SDL_SCANCODE_EQUALS, 0x0D3D, 0x0D2B, None, 0x8300},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {SDL_SCANCODE_SEMICOLON, 0x273B, 0x273A, None, 0x2700},
    {SDL_SCANCODE_APOSTROPHE, 0x2827, 0x2822, None, 0x2800},
    {SDL_SCANCODE_GRAVE, 0x2960, 0x297E, None, 0x2900},
    {SDL_SCANCODE_BACKSLASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {SDL_SCANCODE_NONUSHASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x565C, 0x567C, None, None},
    {SDL_SCANCODE_COMMA, 0x332C, 0x333C, None, 0x3300},
    {SDL_SCANCODE_PERIOD, 0x342E, 0x343E, None, 0x3400},
    {SDL_SCANCODE_SLASH, 0x352F, 0x353F, None, 0x3500},
    {SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {SDL_SCANCODE_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {SDL_SCANCODE_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {SDL_SCANCODE_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100},
    {SDL_SCANCODE_SPACE, 0x3920, 0x3920, 0x3920, 0x3920},
    {SDL_SCANCODE_F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {SDL_SCANCODE_F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {SDL_SCANCODE_HOME, 0x4700, 0x4700, 0x7700, 0x9700},
    {SDL_SCANCODE_UP, 0x4800, 0x4800, 0x8D00, 0x9800},
    {SDL_SCANCODE_PAGEUP, 0x4900, 0x4900, 0x8400, 0x9900},
    {SDL_SCANCODE_LEFT, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {SDL_SCANCODE_RIGHT, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {SDL_SCANCODE_END, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {SDL_SCANCODE_DOWN, 0x5000, 0x5000, 0x9100, 0xA000},
    {SDL_SCANCODE_PAGEDOWN, 0x5100, 0x5100, 0x7600, 0xA100},
    {SDL_SCANCODE_INSERT, 0x5200, 0x5200, 0x9200, 0xA200},
    {SDL_SCANCODE_DELETE, 0x5300, 0x5300, 0x9300, 0xA300},
    {SDL_SCANCODE_KP_DIVIDE, 0x352F, 0x352F, 0x9500, 0xA400},
    {SDL_SCANCODE_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x3700},
    {SDL_SCANCODE_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {SDL_SCANCODE_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {SDL_SCANCODE_KP_ENTER, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
};

// Keypad keys that type a digit with NumLock and move without it: digit word, moving word,
// and the Ctrl word. With Alt they compose a character code, which gives no key of its own.
struct PadCodes {
    SDL_Scancode Key;
    uint16_t Digit, Move, Ctrl;
};
constexpr PadCodes Pad[] = {
    {SDL_SCANCODE_KP_7, 0x4737, 0x4700, 0x7700},      {SDL_SCANCODE_KP_8, 0x4838, 0x4800, 0x8D00},
    {SDL_SCANCODE_KP_9, 0x4939, 0x4900, 0x8400},      {SDL_SCANCODE_KP_4, 0x4B34, 0x4B00, 0x7300},
    {SDL_SCANCODE_KP_5, 0x4C35, 0x4C00, 0x8F00},      {SDL_SCANCODE_KP_6, 0x4D36, 0x4D00, 0x7400},
    {SDL_SCANCODE_KP_1, 0x4F31, 0x4F00, 0x7500},      {SDL_SCANCODE_KP_2, 0x5032, 0x5000, 0x9100},
    {SDL_SCANCODE_KP_3, 0x5133, 0x5100, 0x7600},      {SDL_SCANCODE_KP_0, 0x5230, 0x5200, 0x9200},
    {SDL_SCANCODE_KP_PERIOD, 0x532E, 0x5300, 0x9300},
};

// Scan codes of the letters a..z.
constexpr uint8_t LetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

std::optional<KeyStroke> FromWord(uint16_t word) {
    if (word == None) return std::nullopt;
    return KeyStroke{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
}

// The word the key gives with the modifiers, the way the BIOS chose: Alt first, then Ctrl,
// then Shift.
uint16_t Word(SDL_Scancode key, KeyMods mods) {
    const bool alt = mods.Alt || mods.AltGr;
    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) {
        const int letter = key - SDL_SCANCODE_A;
        const uint16_t scan = static_cast<uint16_t>(LetterScan[letter] << 8);
        if (alt) return scan;
        if (mods.Ctrl) return scan | (letter + 1);
        return scan | ((mods.Shift != mods.CapsLock ? 'A' : 'a') + letter);
    }
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) {
        const int n = key - SDL_SCANCODE_F1;
        if (alt) return (0x68 + n) << 8;
        if (mods.Ctrl) return (0x5E + n) << 8;
        if (mods.Shift) return (0x54 + n) << 8;
        return (0x3B + n) << 8;
    }
    for (const PadCodes& pad : Pad) {
        if (pad.Key != key) continue;
        if (alt) return None;
        if (mods.Ctrl) return pad.Ctrl;
        return mods.NumLock != mods.Shift ? pad.Digit : pad.Move;
    }
    for (const KeyCodes& codes : Keys) {
        if (codes.Key != key) continue;
        if (alt) return codes.Alt;
        if (mods.Ctrl) return codes.Ctrl;
        return mods.Shift ? codes.Shift : codes.Plain;
    }
    return None;
}

}  // namespace

KeyMods ModsFromSdl(uint16_t mod) {
    KeyMods mods;
    mods.Shift = (mod & KMOD_SHIFT) != 0;
    mods.Ctrl = (mod & KMOD_CTRL) != 0;
    mods.Alt = (mod & KMOD_LALT) != 0;
    mods.AltGr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
    mods.NumLock = (mod & KMOD_NUM) != 0;
    mods.CapsLock = (mod & KMOD_CAPS) != 0;
    return mods;
}

std::optional<KeyStroke> BiosKey(SDL_Scancode key, KeyMods mods) {
    return FromWord(Word(key, mods));
}

bool TypesText(SDL_Scancode key, KeyMods mods) {
    if (mods.Ctrl || mods.Alt) return false;
    mods.AltGr = false;
    const uint16_t word = Word(key, mods);
    const uint8_t ch = word & 0xFF;
    return word != None && ch >= 0x20 && ch < 0x7F;
}

}  // namespace platform::sdl
