#include "screen/markup.h"

#include "platform/codepage.h"
#include "screen_fixture.h"

namespace {

using namespace screen;
using platform::operator""_k;
using screen_test::ReadCell;
using screen_test::ReadText;
using screen_test::ScreenTest;
using screen_test::Snapshot;

TEST_F(ScreenTest, ColourEscapesLastUntilTheEnd) {
    WriteMarkup("\\a0d F1\\a07-Help\\a4E!");
    EXPECT_EQ(ReadText(1, 1, 9), " F1-Help!");
    for (int column = 2; column <= 3; ++column) {
        EXPECT_EQ(ReadCell(column, 1).Fore, 13);
        EXPECT_EQ(ReadCell(column, 1).Back, 0);
    }
    for (int column = 4; column <= 8; ++column) EXPECT_EQ(ReadCell(column, 1).Fore, 7);
    EXPECT_EQ(ReadCell(9, 1).Fore, 14);
    EXPECT_EQ(ReadCell(9, 1).Back, 4);
    EXPECT_EQ(GetTextAttr(), 0x07);
    EXPECT_EQ(CursorColumn(), 10);
    EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ScreenTest, CursorAndLineEscapes) {
    GotoCell(30, 9);
    WriteMarkup("\\c0101ab\\C1205cd\\nef");
    EXPECT_EQ(ReadText(1, 1, 2), "ab");
    EXPECT_EQ(ReadText(12, 5, 2), "cd");
    EXPECT_EQ(ReadText(1, 6, 2), "ef");
    EXPECT_EQ(CursorColumn(), 3);
    EXPECT_EQ(CursorRow(), 6);
}

// What the writer draws for texts with unusual escapes, on one row of the screen.
TEST_F(ScreenTest, OddEscapes) {
    struct Case {
        std::string_view Text;
        std::string_view Drawn;
    };
    const std::string longText = std::string(253, 'a') + "\\nb";  // cut before the b
    for (const Case& c : {
             Case{"a\\\\b", "a\\b"},
             Case{"abc\\!def", "abc"},
             Case{"a\\xb\\?c", "abc"},  // escapes without meaning eat both characters
             Case{"ab\\", "ab"},        // a lone backslash at the end
             Case{"a\\aZZb", "ab"},     // a bad colour leaves the colours and eats two
             Case{"a\\c12xyb", "ab"},   // a bad position leaves the cursor and eats four
             Case{"ab\\c1", "ab"},      // cut short: moves to column 0 of row 1
             Case{longText, std::string_view(longText).substr(0, 80)},
         }) {
        SCOPED_TRACE(c.Text);
        SetTextAttr(0x07);
        ClearWindow();
        WriteMarkup(c.Text);
        EXPECT_EQ(ReadText(1, 1, 80), std::string(c.Drawn) + std::string(80 - c.Drawn.size(), ' '));
        EXPECT_EQ(GetTextAttr(), 0x07);
        EXPECT_EQ(ReadText(1, 2, 1), " ");
    }
    EXPECT_EQ(CursorRow(), 2);  // the long text's line end was kept, its b was not
}

TEST_F(ScreenTest, EscapeLettersInEitherCase) {
    const std::string_view lower = "ab\\a1ecd\\c0503ef\\egh\\sij\\skl\\nmn";
    const std::string_view upper = "ab\\A1Ecd\\C0503ef\\Egh\\Sij\\Skl\\Nmn";
    WriteMarkup(lower);
    const auto drawn = Snapshot();
    const MenuItem item = CurrentWindow->Items[1];
    ClearWindow();
    WriteMarkup(upper);
    EXPECT_EQ(Snapshot(), drawn);
    EXPECT_EQ(CurrentWindow->ItemCount, 1);
    EXPECT_EQ(CurrentWindow->Items[1].Column, item.Column);
    EXPECT_EQ(CurrentWindow->Items[1].Span, item.Span);
    EXPECT_EQ(ReadText(1, 1, 4), "abcd");
    EXPECT_EQ(ReadText(5, 3, 8), "efghijkl");
}

// \E clears from the cursor, where the text collected so far is then drawn.
TEST_F(ScreenTest, ClearEscapeClearsTheRestOfTheRow) {
    WriteMarkup("\\a11" + std::string(80, 'x'));
    GotoCell(1, 1);
    WriteMarkup("\\a20ab\\ecd");
    EXPECT_EQ(ReadText(1, 1, 80), "abcd" + std::string(76, ' '));
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(ReadCell(column, 1).Back, 2);
    EXPECT_EQ(ReadCell(4, 1).Fore, 0);
}

TEST_F(ScreenTest, EmptyTextWritesNothing) {
    GotoCell(7, 3);
    SetTextAttr(0x1E);
    const auto before = Snapshot();
    WriteMarkup("");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(CursorColumn(), 7);
    EXPECT_EQ(CursorRow(), 3);
    EXPECT_EQ(GetTextAttr(), 0x1E);
}

TEST_F(ScreenTest, ItemsAreRecordedWithHotLetters) {
    OpenWindow(11, 5, 60, 20, 0);
    SetTextAttr(0x70);
    SetItemAttr(0x1F);
    ClearWindow();
    const std::string_view menu = "\\s \\a74J\\a70eden hráč proti počítači \\n"_k;
    const std::string_view label = " Jeden hráč proti počítači "_k;
    WriteMarkup(menu);
    WriteMarkup("Opravdu ukončit ? (\\sAno\\s/\\sNe\\s) \\sdva\\s \\s\\s"_k);

    const WindowRecord& w = *CurrentWindow;
    ASSERT_EQ(w.ItemCount, 5);
    EXPECT_TRUE(w.HasItems);
    struct Expected {
        uint8_t Column, Row, Span;
        char HotLetter;
    };
    const Expected items[] = {{1, 1, static_cast<uint8_t>(label.size() - 1), 'J'},
                              {20, 2, 2, 'A'},
                              {24, 2, 1, 'N'},
                              {28, 2, 2, ' '},
                              {32, 2, 255, ' '}};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(w.Items[k].Column, items[k - 1].Column) << k;
        EXPECT_EQ(w.Items[k].Row, items[k - 1].Row) << k;
        EXPECT_EQ(w.Items[k].Span, items[k - 1].Span) << k;
        EXPECT_EQ(w.Items[k].HotLetter, items[k - 1].HotLetter) << k;
    }

    // The first item: its blank in the item colours, J in 4 on 7, the rest in 0 on 7.
    EXPECT_EQ(ReadCell(12, 6).Back, 1);
    EXPECT_EQ(ReadCell(13, 6).Fore, 4);
    EXPECT_EQ(ReadCell(13, 6).Back, 7);
    EXPECT_EQ(ReadCell(14, 6).Fore, 0);
    // Ano in the item colours, the slash between in the window's.
    EXPECT_EQ(ReadText(31, 7, 6), "Ano/Ne");
    EXPECT_EQ(ReadCell(31, 7).Fore, 15);
    EXPECT_EQ(ReadCell(31, 7).Back, 1);
    EXPECT_EQ(ReadCell(34, 7).Fore, 0);
    EXPECT_EQ(ReadCell(34, 7).Back, 7);
    EXPECT_EQ(GetTextAttr(), 0x70);
}

// An item left open is not closed; the colours still return to those of the start.
TEST_F(ScreenTest, OpenItemAtTheEnd) {
    SetItemAttr(0x4F);
    WriteMarkup("\\sOpen");
    EXPECT_EQ(CurrentWindow->ItemCount, 1);
    EXPECT_EQ(CurrentWindow->Items[1].HotLetter, 'O');
    EXPECT_EQ(CurrentWindow->Items[1].Span, 0);
    EXPECT_EQ(ReadCell(1, 1).Back, 4);
    EXPECT_EQ(GetTextAttr(), 0x07);
}

// Items past the 70th are drawn but not recorded, and do not touch the recorded ones.
TEST_F(ScreenTest, SeventyItemsAtMost) {
    for (int k = 1; k <= 75; ++k) {
        GotoCell(static_cast<uint8_t>(1 + (k - 1) % 10 * 8),
                 static_cast<uint8_t>(1 + (k - 1) / 10));
        WriteMarkup(k <= 70 ? "\\sa" + std::to_string(k % 10) + "\\s" : "\\sQRS\\s");
    }
    const WindowRecord& w = *CurrentWindow;
    EXPECT_EQ(w.ItemCount, 70);
    EXPECT_EQ(w.Items[70].HotLetter, '0');
    EXPECT_EQ(w.Items[70].Span, 1);
    EXPECT_EQ(w.Items[70].Column, 73);
    EXPECT_EQ(w.Items[70].Row, 7);
    EXPECT_EQ(ReadText(33, 8, 3), "QRS");
}

TEST_F(ScreenTest, LineEndOnTheLastRowScrolls) {
    OpenWindow(11, 5, 40, 10, 0);
    ClearWindow();
    WriteMarkup("one\\ntwo\\nthree\\nfour");
    EXPECT_EQ(ReadText(12, 6, 4), "one ");
    WriteMarkup("\\nfive");
    EXPECT_EQ(ReadText(12, 6, 4), "two ");
    EXPECT_EQ(ReadText(12, 8, 4), "four");
    EXPECT_EQ(ReadText(12, 9, 4), "five");
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_EQ(CursorColumn(), 5);
}

}  // namespace
