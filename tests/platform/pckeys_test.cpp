#include "platform/pckeys.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr KeyMods Plain{};
constexpr KeyMods Shift{.Shift = true};
constexpr KeyMods Alt{.Alt = true};
constexpr KeyMods AltGr{.AltGr = true};
constexpr KeyMods Num{.NumLock = true};
constexpr KeyMods Ctrl{.Ctrl = true};
constexpr KeyMods CapsAltGr{.AltGr = true, .CapsLock = true};

// A browser's key press (its code and the layout's character) as the BIOS gave it.
TEST(PcKeys, BrowserKeyPressesGiveTheBiosKeys) {
    struct Case {
        const char* code;
        KeyMods mods;
        char32_t character;
        int ch, scan;  // ch -1: nothing reaches the buffer
    };
    const Case cases[] = {
        {"KeyA", Plain, U'a', 'a', 0x1E},
        {"KeyZ", Shift, U'Y', 'Y', 0x2C},  // a German layout: its character, the key's scan
        // A Czech layout: the digit row types letters, with the digit keys' scan codes.
        {"Digit4", Plain, U'č', 0x87, 0x05},
        {"Digit2", Plain, U'ě', 0x88, 0x03},
        {"Digit2", Shift, U'2', '2', 0x03},
        {"Equal", Plain, 0, -1, 0},          // an accent key types nothing by itself
        {"KeyQ", AltGr, U'\\', '\\', 0x10},  // a third level
        {"KeyX", AltGr, U'x', 0, 0x2D},      // right Alt on a US layout is Alt
        {"KeyX", CapsAltGr, U'X', 0, 0x2D},  // ... with CapsLock on, whichever case it reports
        {"KeyX", CapsAltGr, U'x', 0, 0x2D},
        {"Digit0", Plain, U'0', '0', 0x0B},
        {"Digit0", Shift, U')', ')', 0x0B},
        {"Digit0", Alt, 0, 0, 0x81},
        {"F1", Plain, 0, 0, 59},
        {"F1", Alt, 0, 0, 104},
        {"F10", Plain, 0, 0, 68},
        {"F12", Plain, 0, 0, 0x86},
        {"ArrowUp", Plain, 0, 0, 72},
        {"PageDown", Plain, 0, 0, 81},
        {"Escape", Plain, 0, 27, 1},
        {"Enter", Plain, U'\r', '\r', 0x1C},
        {"NumpadEnter", Plain, U'\r', '\r', 0x1C},
        {"NumpadEnter", Ctrl, 0, '\n', 0x1C},
        {"Numpad5", Num, U'5', '5', 0x4C},
        {"Numpad0", Plain, 0, 0, 0x52},
        {"Lang1", Plain, U'x', 'x', 0},  // a key the PC had not: its character alone
        {"F13", Plain, 0, -1, 0},
        {"KeyAB", Plain, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto stroke = TypedKey(KeyFromCode(c.code), c.mods, c.character);
        ASSERT_EQ(stroke.has_value(), c.ch >= 0);
        if (!stroke) continue;
        EXPECT_EQ(stroke->Char, c.ch);
        EXPECT_EQ(stroke->Scan, c.scan);
    }
}

// Backspace is the help's back key, the same key press as Alt+F1; with Ctrl or Alt it stays.
TEST(PcKeys, BackspaceIsAltF1) {
    const KeyMods ctrl{.Ctrl = true};
    struct Case {
        KeyMods mods;
        int ch, scan;
    };
    for (const Case& c : {Case{Plain, 0, 104}, Case{Shift, 0, 104}, Case{Num, 0, 104},
                          Case{ctrl, 0x7F, 0x0E}, Case{Alt, 0, 0x0E}}) {
        PcKey key = PcKey::Backspace;
        KeyMods mods = c.mods;
        AliasBackKey(key, mods);
        const auto stroke = TypedKey(key, mods, 0);
        ASSERT_TRUE(stroke.has_value());
        EXPECT_EQ(stroke->Char, c.ch);
        EXPECT_EQ(stroke->Scan, c.scan);
    }
    PcKey key = PcKey::Enter;
    KeyMods mods = Plain;
    AliasBackKey(key, mods);
    EXPECT_EQ(key, PcKey::Enter);
}

}  // namespace
}  // namespace platform
