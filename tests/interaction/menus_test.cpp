// Menus: the bar's movement over one-row, one-column and grid menus, letters, the results and
// the bar on the screen.
#include <string>

#include "interaction_fixture.h"
#include "platform/codepage.h"
#include "screen/markup.h"

using interaction::Keys;
using interaction::MenuSelect;
using interaction::PushKeys;
using platform::operator""_k;

namespace {

std::string Ext(uint8_t scan) {
    return std::string(1, '\0') + static_cast<char>(scan);
}
const std::string Right = Ext(77), Left = Ext(75), Up = Ext(72), Down = Ext(80);

struct Layout {
    uint8_t Left, Top, Right, Bottom;  // the window, frame included
    std::string_view Text;
};

// Items 1 2 3 side by side.
const Layout OneRow{10, 5, 50, 7, "\\sAno\\s \\sNe\\s \\sMo\\s"};
// Items 1, 2, 3 one under the other.
const Layout OneColumn{10, 5, 30, 9, "\\sPrvni\\s\\n\\sDruha\\s\\n\\sTreti\\s"};
// Two columns of three rows: 1 2 / 3 4 / 5 6.
const Layout Grid{10, 5, 40, 9,
                  "\\sA1\\s      \\sB1\\s\\n\\sA2\\s      \\sB2\\s\\n\\sA3\\s      \\sB3\\s"};

// Items 1 and 2 on the same cell of the top row, item 3 below them, at their column or right
// of it: moving up to two items of equal column lands on the later one.
const Layout SameCellAbove{10, 5, 40, 8, "\\sAA\\s\\c0101\\sBB\\s\\n\\sCC\\s"};
const Layout SameCellAboveLeft{10, 5, 40, 8, "\\sAA\\s\\c0101\\sBB\\s\\c1002\\sCC\\s"};

void OpenMenu(const Layout& layout) {
    screen::OpenWindow(layout.Left, layout.Top, layout.Right, layout.Bottom, 0);
    screen::SetTextAttr(0x70);
    screen::SetItemAttr(0x70);
    screen::ClearWindow();
    screen::FrameWindow(0x70, 1);
    screen::WriteMarkup(layout.Text);
}

// Runs a menu over queued keys; keys it leaves unread are dropped.
uint16_t Choose(uint16_t start, const std::string& keys, bool returnExtKeys = false,
                bool hotkeySelects = true) {
    PushKeys(keys);
    uint16_t selection = start;
    MenuSelect(selection, 15, returnExtKeys, true, hotkeySelects);
    Keys.PushedKeys.clear();
    return selection;
}

}  // namespace

using Menu = InteractionTest;

TEST_F(Menu, ArrowsMoveAndWrap) {
    struct Case {
        const Layout* Menu;
        uint16_t Start;
        const std::string* Arrow;
        bool FromMouse;
        uint16_t Expected;
    };
    const Case cases[] = {
        // One row: across, and up and down step through it with wraps at both ends.
        {&OneRow, 1, &Right, false, 2},
        {&OneRow, 3, &Right, false, 1},
        {&OneRow, 1, &Left, false, 3},
        {&OneRow, 2, &Left, false, 1},
        {&OneRow, 1, &Down, false, 2},
        {&OneRow, 3, &Down, false, 1},
        {&OneRow, 1, &Up, false, 3},
        {&OneRow, 3, &Up, false, 2},
        // One column.
        {&OneColumn, 1, &Down, false, 2},
        {&OneColumn, 3, &Down, false, 1},
        {&OneColumn, 1, &Up, false, 3},
        {&OneColumn, 2, &Up, false, 1},
        {&OneColumn, 1, &Right, false, 2},
        {&OneColumn, 3, &Right, false, 1},
        {&OneColumn, 1, &Left, false, 3},
        // Grid: rows wrap into the next row, columns into the next column.
        {&Grid, 1, &Right, false, 2},
        {&Grid, 2, &Right, false, 3},
        {&Grid, 6, &Right, false, 1},
        {&Grid, 3, &Left, false, 2},
        {&Grid, 1, &Left, false, 6},
        {&Grid, 4, &Left, false, 3},
        {&Grid, 2, &Down, false, 4},
        {&Grid, 5, &Down, false, 2},
        {&Grid, 6, &Down, false, 1},
        {&Grid, 4, &Up, false, 2},
        {&Grid, 2, &Up, false, 5},
        {&Grid, 1, &Up, false, 6},
        // Of two items on one column the later is taken, looking right and looking left.
        {&SameCellAbove, 3, &Up, false, 2},
        {&SameCellAboveLeft, 3, &Up, false, 2},
        // Arrows made by the mouse move inside a row or column but never wrap.
        {&Grid, 1, &Right, true, 2},
        {&Grid, 2, &Right, true, 2},
        {&Grid, 1, &Left, true, 1},
        {&Grid, 5, &Down, true, 5},
        {&Grid, 1, &Down, true, 3},
        {&Grid, 2, &Up, true, 2},
        {&OneRow, 3, &Right, true, 3},
        {&OneRow, 1, &Down, true, 1},
        {&OneColumn, 3, &Down, true, 3},
        {&OneColumn, 2, &Up, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Menu->Text << " from " << c.Start << " arrow "
                                        << int((*c.Arrow)[1]) << " mouse " << c.FromMouse);
        OpenMenu(*c.Menu);
        Keys.FromMouse = c.FromMouse;  // queued keys are read without a poll, so it stays
        EXPECT_EQ(Choose(c.Start, *c.Arrow + "\r"), c.Expected);
        EXPECT_EQ(interaction::GetLastSelection(), c.Expected);
        screen::CloseWindow();
    }
}

TEST_F(Menu, MouseMotionStopsAtTheRowsEnd) {
    OpenMenu(OneRow);
    std::string error;
    ASSERT_TRUE(platform::headless::LoadKeyScript(
        "mouse:6,0 mouse:6,0 mouse:6,0 mouse:6,0 buttons:1", error))
        << error;
    uint16_t selection = 1;
    MenuSelect(selection, 15, false, true, true);
    EXPECT_EQ(selection, 3);
}

TEST_F(Menu, LettersFindItems) {
    // Letters are the first digit or A-Z of an item; Czech letters never count.
    OpenMenu(
        {10, 5, 40, 11,
         "\\s jeden\\s\\n\\s Dva\\s\\n\\s 9 devět\\s\\n\\s Čtyři\\s\\n\\s dem\\a74O\\a70\\s"_k});
    struct Case {
        std::string Keys;
        uint16_t Expected;
    };
    const Case cases[] = {
        {"d", 2},
        {"D", 2},
        {"9", 3},
        {"o", 5},
        {"e\r", 1},
        {"x\r", 1},
        {std::string("\x87\x80\r"), 1},  // no item has e, x, č or Č
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        EXPECT_EQ(Choose(1, c.Keys), c.Expected);
    }
    EXPECT_EQ(screen::CurrentWindow->Items[4].HotLetter, ' ');
}

TEST_F(Menu, SameLetterAlternatesWhenLettersOnlyMove) {
    OpenMenu({10, 5, 40, 9, "\\sAa\\s\\n\\sBb\\s\\n\\sAc\\s"});
    EXPECT_EQ(Choose(1, "a\r", false, false), 3);
    EXPECT_EQ(Choose(1, "aa\r", false, false), 1);
    EXPECT_EQ(Choose(2, "aaa\r", false, false), 3);
    EXPECT_EQ(Choose(1, "a\r", false, true), 3);  // letters choose: the first press ends it
}

TEST_F(Menu, ResultsOfEndingKeys) {
    OpenMenu(Grid);
    EXPECT_EQ(Choose(1, Ext(81), true), 337);  // PgDn
    EXPECT_EQ(Choose(1, Ext(68), true), 324);  // F10
    EXPECT_EQ(Choose(1, Right + Ext(73), true), 329);
    EXPECT_EQ(interaction::GetLastSelection(), 2);
    EXPECT_EQ(Choose(1, Ext(81) + Ext(68) + Right + "\r", false), 2);  // ignored without

    EXPECT_EQ(Choose(0, "\r"), 1);  // no item to start on: item 1
    EXPECT_EQ(Choose(7, "\r"), 1);
    EXPECT_EQ(Choose(4, "\xFF\r"), 4);  // the key after a hotkey changes nothing

    EXPECT_EQ(Choose(1, Down + "\x1B"), 0);
    EXPECT_TRUE(screen::Cells.EscPressed);
    EXPECT_EQ(interaction::GetLastSelection(), 3);
    EXPECT_EQ(Choose(3, "\r"), 3);
    EXPECT_FALSE(screen::Cells.EscPressed);
}

TEST_F(Menu, WindowWithoutItemsReadsNoKey) {
    OpenMenu({10, 5, 40, 7, "nic"});
    screen::Cells.EscPressed = true;
    PushKeys("\r");
    uint16_t selection = 2;
    MenuSelect(selection, 15, true, true, true);
    EXPECT_EQ(selection, 0);
    EXPECT_FALSE(screen::Cells.EscPressed);
    EXPECT_EQ(Keys.PushedKeys, "\r");
}

TEST_F(Menu, AnyKeyOrScanCodeLeavesAValidResult) {
    OpenMenu(Grid);
    for (int code = 1; code < 256; ++code) {
        for (bool letters : {false, true}) {
            const uint16_t result =
                Choose(4, std::string(1, static_cast<char>(code)) + "\r", false, letters);
            ASSERT_TRUE(code == 27 ? result == 0 : result >= 1 && result <= 6) << code;
        }
    }
    for (int scan = 0; scan < 256; ++scan) {
        for (bool ext : {false, true}) {
            const uint16_t result = Choose(4, Ext(static_cast<uint8_t>(scan)) + "\r", ext);
            const bool arrow = scan == 72 || scan == 75 || scan == 77 || scan == 80;
            if (ext && !arrow) {
                ASSERT_EQ(result, 256 + scan);
            } else {
                ASSERT_TRUE(result >= 1 && result <= 6) << scan;
            }
        }
    }
}

TEST_F(Menu, BarInvertsTheItemsCellsAndComesOffAgain) {
    OpenMenu(Grid);
    const std::vector<uint8_t> plain = Screen();
    PushKeys(Right + Down + "\r");
    uint16_t selection = 1;
    MenuSelect(selection, 15, false, false, true);  // the bar stays, as in the main menu
    ASSERT_EQ(selection, 4);
    EXPECT_EQ(screen::CurrentWindow->BarItem, 4);

    // Item 4 (B2) is in window row 2 from column 9, two cells wide; the window's text area
    // starts at screen cell 11, 6.
    const screen::MenuItem& item = screen::CurrentWindow->Items[4];
    const int x0 = 8 * (10 + item.Column - 1), y0 = 14 * (5 + item.Row - 1);
    const int x1 = x0 + 8 * (item.Span + 1) - 1, y1 = y0 + 13;
    for (int y = 0; y < platform::Display.Height; ++y) {
        for (int x = 0; x < platform::Display.Width; ++x) {
            const size_t i = static_cast<size_t>(y) * platform::Display.Width + x;
            const bool inBar = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            ASSERT_EQ(platform::Display.Pixels[i], inBar ? (plain[i] ^ 15) : plain[i])
                << x << "," << y;
        }
    }

    interaction::RemoveBar(15);
    EXPECT_EQ(screen::CurrentWindow->BarItem, 0);
    EXPECT_EQ(Screen(), plain);

    // A menu started on a window whose bar was left erases that bar first.
    PushKeys("\r");
    selection = 2;
    MenuSelect(selection, 15, false, false, true);
    PushKeys("\r");
    selection = 5;
    MenuSelect(selection, 15, false, true, true);
    EXPECT_EQ(Screen(), plain);
}

TEST_F(Menu, ReplaceItemRewritesOrDeletes) {
    OpenMenu({10, 5, 40, 9, "\\s Zvuk  Zapnut \\s\\n\\sDruhy\\s\\n\\sTreti\\s"});
    const std::vector<uint8_t> before = Screen();
    interaction::ReplaceItem(4, "\\sNic\\s");
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(screen::CurrentWindow->ItemCount, 3);

    // A shorter text is padded with blanks over the old one's cells.
    interaction::ReplaceItem(1, "\\s Zvuk\\s");
    EXPECT_EQ(screen::CurrentWindow->ItemCount, 3);
    EXPECT_EQ(screen::CurrentWindow->Items[1].Span, 4);
    const int rowTop = 14 * 5, oldEnd = 8 * (10 + 15) - 1;
    for (int y = rowTop; y < rowTop + 14; ++y)
        for (int x = 8 * (10 + 5); x <= oldEnd; ++x) ASSERT_EQ(Pixel(x, y), 7) << x << "," << y;

    interaction::ReplaceItem(2, "");
    EXPECT_EQ(screen::CurrentWindow->ItemCount, 2);
    EXPECT_EQ(screen::CurrentWindow->Items[2].Row, 3);  // Treti moved down to number 2
    for (int y = rowTop + 14; y < rowTop + 28; ++y)
        for (int x = 8 * 10; x < 8 * 15; ++x) ASSERT_EQ(Pixel(x, y), 7) << x << "," << y;
    EXPECT_EQ(Choose(1, Down + "\r"), 2);
}
