/*
 * Checks how SDL key presses become the character and scan code pairs a PC BIOS would return,
 * using a US layout whatever the user's own is. A second check decides which presses should take
 * their text from the user's layout instead, and a third turns SDL's modifier bits into the flags
 * that the other two take. The functions are called directly with scancodes and flags, so no
 * window or event loop is needed.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/sdl/keymap.h"

namespace platform::sdl {
namespace {

constexpr KeyMods Plain{};
constexpr KeyMods Shift{.Shift = true};
constexpr KeyMods Ctrl{.Ctrl = true};
constexpr KeyMods Alt{.Alt = true};
constexpr KeyMods AltGr{.AltGr = true};
constexpr KeyMods Caps{.CapsLock = true};
// Designated initializers must follow the order in which KeyMods declares its members, so Shift
// comes before the lock flags.
constexpr KeyMods ShiftCaps{.Shift = true, .CapsLock = true};
constexpr KeyMods Num{.NumLock = true};
constexpr KeyMods NumShift{.Shift = true, .NumLock = true};

struct Case {
    SDL_Scancode key;
    KeyMods mods;
    // 0 is a real answer, a key with a scan code but no character; -1 means there is no keystroke
    // at all.
    int ch;  // -1: the BIOS gave nothing
    // Not compared when ch is -1; those rows just put 0 here.
    int scan;
};

TEST(SdlKeymap, GivesTheBiosCharacterAndScanCode) {
    // Function keys use one run of scan codes per modifier: plain F1 is 59 and F10 is 59 + 9 = 68,
    // while with Alt F1 is 104 and F10 is 104 + 9 = 0x71. F12 lies outside these runs and goes up
    // by 2 from Shift to Ctrl to Alt: 0x88, 0x8A, 0x8C. Ctrl with a letter gives its place in the
    // alphabet, so C is 3, and Shift with CapsLock cancel out, so Q is lower case.
    const Case cases[] = {
        // The scan codes the game itself reads.
        {SDL_SCANCODE_F1, Plain, 0, 59},
        {SDL_SCANCODE_F10, Plain, 0, 68},
        {SDL_SCANCODE_UP, Plain, 0, 72},
        {SDL_SCANCODE_PAGEUP, Plain, 0, 73},
        {SDL_SCANCODE_LEFT, Plain, 0, 75},
        {SDL_SCANCODE_RIGHT, Plain, 0, 77},
        {SDL_SCANCODE_DOWN, Plain, 0, 80},
        {SDL_SCANCODE_PAGEDOWN, Plain, 0, 81},
        {SDL_SCANCODE_F1, Ctrl, 0, 94},
        {SDL_SCANCODE_F1, Alt, 0, 104},
        // Letters with Shift, CapsLock, Ctrl and Alt (either Alt key).
        {SDL_SCANCODE_A, Plain, 'a', 0x1E},
        {SDL_SCANCODE_Z, Shift, 'Z', 0x2C},
        {SDL_SCANCODE_Q, Caps, 'Q', 0x10},
        {SDL_SCANCODE_Q, ShiftCaps, 'q', 0x10},
        {SDL_SCANCODE_C, Ctrl, 3, 0x2E},
        {SDL_SCANCODE_M, Alt, 0, 0x32},
        {SDL_SCANCODE_X, AltGr, 0, 0x2D},
        // Digits and punctuation.
        {SDL_SCANCODE_1, Plain, '1', 0x02},
        {SDL_SCANCODE_0, Shift, ')', 0x0B},
        {SDL_SCANCODE_2, Shift, '@', 0x03},
        {SDL_SCANCODE_2, Ctrl, 0, 0x03},
        {SDL_SCANCODE_1, Ctrl, -1, 0},
        {SDL_SCANCODE_1, Alt, 0, 0x78},
        {SDL_SCANCODE_EQUALS, Alt, 0, 0x83},
        {SDL_SCANCODE_MINUS, Shift, '_', 0x0C},
        {SDL_SCANCODE_SEMICOLON, Shift, ':', 0x27},
        {SDL_SCANCODE_APOSTROPHE, Plain, '\'', 0x28},
        {SDL_SCANCODE_GRAVE, Shift, '~', 0x29},
        {SDL_SCANCODE_BACKSLASH, Plain, '\\', 0x2B},
        {SDL_SCANCODE_SLASH, Shift, '?', 0x35},
        {SDL_SCANCODE_LEFTBRACKET, Ctrl, 0x1B, 0x1A},
        // Editing keys.
        {SDL_SCANCODE_RETURN, Plain, 13, 0x1C},
        {SDL_SCANCODE_RETURN, Ctrl, 10, 0x1C},
        {SDL_SCANCODE_ESCAPE, Shift, 27, 0x01},
        {SDL_SCANCODE_BACKSPACE, Plain, 8, 0x0E},
        {SDL_SCANCODE_BACKSPACE, Ctrl, 0x7F, 0x0E},
        {SDL_SCANCODE_TAB, Plain, 9, 0x0F},
        {SDL_SCANCODE_TAB, Shift, 0, 0x0F},
        {SDL_SCANCODE_SPACE, Ctrl, ' ', 0x39},
        // Function keys with each modifier.
        {SDL_SCANCODE_F10, Shift, 0, 0x5D},
        {SDL_SCANCODE_F10, Alt, 0, 0x71},
        {SDL_SCANCODE_F11, Plain, 0, 0x85},
        {SDL_SCANCODE_F12, Shift, 0, 0x88},
        {SDL_SCANCODE_F12, Ctrl, 0, 0x8A},
        {SDL_SCANCODE_F12, Alt, 0, 0x8C},
        // The grey block.
        {SDL_SCANCODE_HOME, Plain, 0, 0x47},
        {SDL_SCANCODE_END, Shift, 0, 0x4F},
        {SDL_SCANCODE_INSERT, Plain, 0, 0x52},
        {SDL_SCANCODE_DELETE, Plain, 0, 0x53},
        {SDL_SCANCODE_LEFT, Ctrl, 0, 0x73},
        {SDL_SCANCODE_PAGEDOWN, Ctrl, 0, 0x76},
        {SDL_SCANCODE_UP, Alt, 0, 0x98},
        // The keypad: digits with NumLock (Shift inverts it), moving keys without.
        {SDL_SCANCODE_KP_7, Num, '7', 0x47},
        {SDL_SCANCODE_KP_7, Plain, 0, 0x47},
        {SDL_SCANCODE_KP_8, NumShift, 0, 0x48},
        {SDL_SCANCODE_KP_2, Shift, '2', 0x50},
        {SDL_SCANCODE_KP_PERIOD, Num, '.', 0x53},
        {SDL_SCANCODE_KP_0, Plain, 0, 0x52},
        {SDL_SCANCODE_KP_5, Ctrl, 0, 0x8F},
        {SDL_SCANCODE_KP_7, Alt, -1, 0},
        {SDL_SCANCODE_KP_ENTER, Plain, 13, 0x1C},
        {SDL_SCANCODE_KP_PLUS, Plain, '+', 0x4E},
        {SDL_SCANCODE_KP_DIVIDE, Plain, '/', 0x35},
        // Keys the BIOS never saw.
        {SDL_SCANCODE_LSHIFT, Plain, -1, 0},
        {SDL_SCANCODE_LGUI, Plain, -1, 0},
        {SDL_SCANCODE_F13, Plain, -1, 0},
    };
    for (const Case& c : cases) {
        const std::optional<KeyStroke> stroke = BiosKey(c.key, c.mods);
        char label[64];
        std::snprintf(label, sizeof label, "key %d", static_cast<int>(c.key));
        // The trace lasts until the end of this pass of the loop, so a failure below names the key
        // it came from.
        SCOPED_TRACE(label);
        if (c.ch < 0) {
            EXPECT_FALSE(stroke.has_value());
            continue;
        }
        // ASSERT leaves the test on failure, which keeps the lines below from reading an empty
        // optional.
        ASSERT_TRUE(stroke.has_value());
        EXPECT_EQ(stroke->Char, c.ch);
        EXPECT_EQ(stroke->Scan, c.scan);
    }
}

// Having a BIOS character is not enough to count as typing: Return and Tab give 13 and 9 in the
// table above, yet take no text from the layout.
TEST(SdlKeymap, TextComesFromTheLayoutOnlyForTypingKeys) {
    struct TextCase {
        SDL_Scancode key;
        KeyMods mods;
        bool types;
    };
    // AltGr and Alt part ways here. BiosKey gives character 0 for a letter with either, but AltGr
    // reaches extra characters on many layouts and so types text, while Alt does not. Keypad 7
    // types only when NumLock makes it a digit.
    for (const TextCase& c : {
             TextCase{SDL_SCANCODE_2, Plain, true},  // ě on a Czech layout
             TextCase{SDL_SCANCODE_A, Shift, true},
             TextCase{SDL_SCANCODE_V, AltGr, true},  // @ on a Czech layout
             TextCase{SDL_SCANCODE_SPACE, Plain, true},
             TextCase{SDL_SCANCODE_KP_7, Num, true},
             TextCase{SDL_SCANCODE_KP_7, Plain, false},
             TextCase{SDL_SCANCODE_A, Ctrl, false},
             TextCase{SDL_SCANCODE_A, Alt, false},
             TextCase{SDL_SCANCODE_RETURN, Plain, false},
             TextCase{SDL_SCANCODE_TAB, Plain, false},
             TextCase{SDL_SCANCODE_F1, Plain, false},
             TextCase{SDL_SCANCODE_LSHIFT, Plain, false},
         }) {
        EXPECT_EQ(TypesText(c.key, c.mods), c.types) << "key " << static_cast<int>(c.key);
    }
}

TEST(SdlKeymap, ModifiersFromSdl) {
    // Mixes left and right keys on purpose: right Shift and left Ctrl set the flags that have no
    // side, while right Alt must set AltGr and leave Alt clear.
    const KeyMods mods = ModsFromSdl(KMOD_RSHIFT | KMOD_LCTRL | KMOD_RALT | KMOD_NUM);
    EXPECT_TRUE(mods.Shift);
    EXPECT_TRUE(mods.Ctrl);
    EXPECT_FALSE(mods.Alt);
    EXPECT_TRUE(mods.AltGr);
    EXPECT_TRUE(mods.NumLock);
    EXPECT_FALSE(mods.CapsLock);
    // Left Alt needs its own call, since the combination above has to show Alt unset.
    EXPECT_TRUE(ModsFromSdl(KMOD_LALT).Alt);
}

}  // namespace
}  // namespace platform::sdl
