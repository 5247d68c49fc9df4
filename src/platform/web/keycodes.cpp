#include "platform/web/keycodes.h"

#include <string>

#include "platform/codepage.h"

namespace platform::web {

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

std::optional<KeyStroke> TranslateKey(PcKey key, KeyMods mods, char32_t character) {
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

}  // namespace platform::web
