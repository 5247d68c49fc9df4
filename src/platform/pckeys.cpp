#include "platform/pckeys.h"

#include <string>

#include "platform/codepage.h"

namespace platform {

namespace {

// BIOS words (scan code << 8 | character) of one key: plain, with Shift, Ctrl and Alt.
// None marks a combination the BIOS ignored.
constexpr uint16_t None = 0xFFFF;
struct KeyCodes {
    PcKey Key;
    uint16_t Plain, Shift, Ctrl, Alt;
};

// Keys whose words do not follow the letter pattern (US layout, as the BIOS knew it).
constexpr KeyCodes Keys[] = {
    {PcKey::Digit1, 0x0231, 0x0221, None, 0x7800},
    {PcKey::Digit2, 0x0332, 0x0340, 0x0300, 0x7900},
    {PcKey::Digit3, 0x0433, 0x0423, None, 0x7A00},
    {PcKey::Digit4, 0x0534, 0x0524, None, 0x7B00},
    {PcKey::Digit5, 0x0635, 0x0625, None, 0x7C00},
    {PcKey::Digit6, 0x0736, 0x075E, 0x071E, 0x7D00},
    {PcKey::Digit7, 0x0837, 0x0826, None, 0x7E00},
    {PcKey::Digit8, 0x0938, 0x092A, None, 0x7F00},
    {PcKey::Digit9, 0x0A39, 0x0A28, None, 0x8000},
    {PcKey::Digit0, 0x0B30, 0x0B29, None, 0x8100},
    {PcKey::Minus, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {PcKey::Equal, 0x0D3D, 0x0D2B, None, 0x8300},
    {PcKey::BracketLeft, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {PcKey::BracketRight, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {PcKey::Semicolon, 0x273B, 0x273A, None, 0x2700},
    {PcKey::Quote, 0x2827, 0x2822, None, 0x2800},
    {PcKey::Backquote, 0x2960, 0x297E, None, 0x2900},
    {PcKey::Backslash, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {PcKey::NonUsHash, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {PcKey::IntlBackslash, 0x565C, 0x567C, None, None},
    {PcKey::Comma, 0x332C, 0x333C, None, 0x3300},
    {PcKey::Period, 0x342E, 0x343E, None, 0x3400},
    {PcKey::Slash, 0x352F, 0x353F, None, 0x3500},
    {PcKey::Backspace, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {PcKey::Tab, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {PcKey::Enter, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {PcKey::Escape, 0x011B, 0x011B, 0x011B, 0x0100},
    {PcKey::Space, 0x3920, 0x3920, 0x3920, 0x3920},
    {PcKey::F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {PcKey::F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {PcKey::Home, 0x4700, 0x4700, 0x7700, 0x9700},
    {PcKey::ArrowUp, 0x4800, 0x4800, 0x8D00, 0x9800},
    {PcKey::PageUp, 0x4900, 0x4900, 0x8400, 0x9900},
    {PcKey::ArrowLeft, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {PcKey::ArrowRight, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {PcKey::End, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {PcKey::ArrowDown, 0x5000, 0x5000, 0x9100, 0xA000},
    {PcKey::PageDown, 0x5100, 0x5100, 0x7600, 0xA100},
    {PcKey::Insert, 0x5200, 0x5200, 0x9200, 0xA200},
    {PcKey::Delete, 0x5300, 0x5300, 0x9300, 0xA300},
    {PcKey::NumpadDivide, 0x352F, 0x352F, 0x9500, 0xA400},
    {PcKey::NumpadMultiply, 0x372A, 0x372A, 0x9600, 0x3700},
    {PcKey::NumpadSubtract, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {PcKey::NumpadAdd, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {PcKey::NumpadEnter, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
};

// Keypad keys that type a digit with NumLock and move without it: digit word, moving word,
// and the Ctrl word. With Alt they compose a character code, which gives no key of its own.
struct PadCodes {
    PcKey Key;
    uint16_t Digit, Move, Ctrl;
};
constexpr PadCodes Pad[] = {
    {PcKey::Numpad7, 0x4737, 0x4700, 0x7700},       {PcKey::Numpad8, 0x4838, 0x4800, 0x8D00},
    {PcKey::Numpad9, 0x4939, 0x4900, 0x8400},       {PcKey::Numpad4, 0x4B34, 0x4B00, 0x7300},
    {PcKey::Numpad5, 0x4C35, 0x4C00, 0x8F00},       {PcKey::Numpad6, 0x4D36, 0x4D00, 0x7400},
    {PcKey::Numpad1, 0x4F31, 0x4F00, 0x7500},       {PcKey::Numpad2, 0x5032, 0x5000, 0x9100},
    {PcKey::Numpad3, 0x5133, 0x5100, 0x7600},       {PcKey::Numpad0, 0x5230, 0x5200, 0x9200},
    {PcKey::NumpadDecimal, 0x532E, 0x5300, 0x9300},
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
uint16_t Word(PcKey key, KeyMods mods) {
    const bool alt = mods.Alt || mods.AltGr;
    if (key >= PcKey::KeyA && key <= PcKey::KeyZ) {
        const int letter = static_cast<int>(key) - static_cast<int>(PcKey::KeyA);
        const uint16_t scan = static_cast<uint16_t>(LetterScan[letter] << 8);
        if (alt) return scan;
        if (mods.Ctrl) return scan | (letter + 1);
        return scan | ((mods.Shift != mods.CapsLock ? 'A' : 'a') + letter);
    }
    if (key >= PcKey::F1 && key <= PcKey::F10) {
        const int n = static_cast<int>(key) - static_cast<int>(PcKey::F1);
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

std::optional<KeyStroke> BiosKey(PcKey key, KeyMods mods) {
    return FromWord(Word(key, mods));
}

bool TypesText(PcKey key, KeyMods mods) {
    if (mods.Ctrl || mods.Alt) return false;
    mods.AltGr = false;
    const uint16_t word = Word(key, mods);
    const uint8_t ch = word & 0xFF;
    return word != None && ch >= 0x20 && ch < 0x7F;
}

namespace {

struct CodeName {
    std::string_view Name;
    PcKey Key;
};

// The keys whose names do not follow the patterns KeyA, Digit1, F1 and Numpad1.
constexpr CodeName Names[] = {
    {"Enter", PcKey::Enter},
    {"Escape", PcKey::Escape},
    {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
    {"Space", PcKey::Space},
    {"Minus", PcKey::Minus},
    {"Equal", PcKey::Equal},
    {"BracketLeft", PcKey::BracketLeft},
    {"BracketRight", PcKey::BracketRight},
    {"Backslash", PcKey::Backslash},
    {"Semicolon", PcKey::Semicolon},
    {"Quote", PcKey::Quote},
    {"Backquote", PcKey::Backquote},
    {"Comma", PcKey::Comma},
    {"Period", PcKey::Period},
    {"Slash", PcKey::Slash},
    {"IntlBackslash", PcKey::IntlBackslash},
    {"Insert", PcKey::Insert},
    {"Home", PcKey::Home},
    {"PageUp", PcKey::PageUp},
    {"Delete", PcKey::Delete},
    {"End", PcKey::End},
    {"PageDown", PcKey::PageDown},
    {"ArrowRight", PcKey::ArrowRight},
    {"ArrowLeft", PcKey::ArrowLeft},
    {"ArrowDown", PcKey::ArrowDown},
    {"ArrowUp", PcKey::ArrowUp},
    {"NumpadDivide", PcKey::NumpadDivide},
    {"NumpadMultiply", PcKey::NumpadMultiply},
    {"NumpadSubtract", PcKey::NumpadSubtract},
    {"NumpadAdd", PcKey::NumpadAdd},
    {"NumpadEnter", PcKey::NumpadEnter},
    {"NumpadDecimal", PcKey::NumpadDecimal},
};

PcKey Offset(PcKey first, int n) {
    return static_cast<PcKey>(static_cast<int>(first) + n);
}

// The number after a name's prefix, when the rest of the name is one.
int Number(std::string_view code, std::string_view prefix) {
    if (!code.starts_with(prefix) || code.size() == prefix.size()) return -1;
    int number = 0;
    for (const char c : code.substr(prefix.size())) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

PcKey KeyFromCode(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return Offset(PcKey::KeyA, code[3] - 'A');
    if (const int digit = Number(code, "Digit"); digit >= 0 && digit <= 9)
        return digit == 0 ? PcKey::Digit0 : Offset(PcKey::Digit1, digit - 1);
    if (const int pad = Number(code, "Numpad"); pad >= 0 && pad <= 9)
        return pad == 0 ? PcKey::Numpad0 : Offset(PcKey::Numpad1, pad - 1);
    if (const int f = Number(code, "F"); f >= 1 && f <= 12)
        return f <= 10 ? Offset(PcKey::F1, f - 1) : Offset(PcKey::F11, f - 11);
    for (const CodeName& name : Names)
        if (name.Name == code) return name.Key;
    return PcKey::Unknown;
}

std::optional<KeyStroke> TypedKey(PcKey key, KeyMods mods, char32_t character) {
    const std::optional<KeyStroke> stroke = BiosKey(key, mods);
    if (!stroke) {
        // A key the BIOS did not know may still type a character; a known combination that
        // gave nothing types nothing.
        if (key != PcKey::Unknown || character < 0x20) return std::nullopt;
        std::string utf8;
        AppendUtf8(utf8, character);
        return KeyStroke{static_cast<uint8_t>(FromUtf8(utf8)[0]), 0};
    }
    if (!TypesText(key, mods)) return stroke;
    if (character == 0) return std::nullopt;  // an accent key waits for the next one
    KeyMods plain = mods;
    plain.AltGr = false;
    const KeyStroke unshifted = BiosKey(key, plain).value_or(*stroke);
    // The right Alt key that types the key's own character is an Alt key here, not a third
    // level of the layout.
    if (mods.AltGr && character < 0x80 && unshifted.Char != 0 &&
        (character | 0x20) == (unshifted.Char | 0x20u))
        return stroke;
    std::string utf8;
    AppendUtf8(utf8, character);
    const std::string bytes = FromUtf8(utf8);
    return KeyStroke{static_cast<uint8_t>(bytes[0]), unshifted.Scan};
}

void AliasBackKey(PcKey& key, KeyMods& mods) {
    if (key != PcKey::Backspace || mods.Ctrl || mods.Alt || mods.AltGr) return;
    key = PcKey::F1;
    mods.Shift = false;
    mods.Alt = true;
}

}  // namespace platform
