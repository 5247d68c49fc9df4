// A whole screen of the library's parts in the real font, saved for looking at.
#include "platform/codepage.h"
#include "screen/hints.h"
#include "screen/markup.h"
#include "screen_fixture.h"

namespace {

using namespace screen;
using platform::operator""_k;
using screen_test::Pixel;
using screen_test::ScreenTest;

TEST_F(ScreenTest, FramedWindowWithMarkupAndKeyHelp) {
    ASSERT_EQ(ReadFont(RUBAVEC_SOURCE_DIR "/data\\"), 0);
    SetTextAttr(0x17);
    ClearWindow();
    WriteMarkup("\\c0102Pozadí obrazovky: řádek 2 ─ \\a1eŽluťoučký kůň\\a17 úpěl ďábelské ódy"_k);

    OpenWindow(20, 6, 61, 18, 1);
    SetTextAttr(0x70);
    SetItemAttr(0x1F);
    ClearWindow();
    FrameWindow(0x7F, 2);
    WindowTitle("Hlavní menu"_k, 1, 0x70);
    WindowTitle("F1-Help", 2, 0x74);
    WriteMarkup("\\n\\s \\a74J\\a70eden hráč proti počítači \\n"_k);
    WriteMarkup("\\s \\a74D\\a70va hráči \\n\\s \\a74T\\a70ři hráči \\n"_k);
    WriteMarkup("\\s \\a74Č\\a70tyři hráči \\n\\s \\a74U\\a70končení \\n\\n"_k);
    WriteMarkup("Opravdu ukončit ? (\\sAno\\s/\\sNe\\s)  a\\\\b\\!skryto"_k);
    PushHint("\\a0d F1\\a07-Help\\a0d Esc\\a07-Ukončení dema\\a0d ↑↓\\a07-Výběr"_k);
    screen_test::SaveShot("screen_render");

    EXPECT_EQ(CurrentWindow->ItemCount, 7);
    EXPECT_EQ(CurrentWindow->Items[4].HotLetter, ' ');  // Č is no hotkey
    EXPECT_EQ(CurrentWindow->Items[5].HotLetter, 'U');
    EXPECT_EQ(Pixel(20 * 8 - 1, 10 * 14), 7);  // the window's frame band
    EXPECT_EQ(Pixel(19 * 8 - 1, 10 * 14), 1);  // the screen beside it
    EXPECT_EQ(Pixel(0, 33 * 14), 0);           // the key-help row
}

}  // namespace
