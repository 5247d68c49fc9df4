#include "screen/textdriver.h"

#include <algorithm>
#include <iostream>
#include <sstream>

#include "screen_fixture.h"

namespace {

using namespace screen;
using screen_test::ReadCell;
using screen_test::ReadText;
using screen_test::ScreenTest;
using screen_test::Snapshot;

// Fills every cell of the screen with a letter of its row, in colours 15 on 1.
void FillScreen() {
    SetTextAttr(0x1F);
    for (uint8_t row = 1; row <= ScreenRows; ++row) {
        GotoCell(1, row);
        Write(std::string(ScreenColumns, static_cast<char>('A' + row % 26)));
    }
    SetTextAttr(0x07);
}

TEST_F(ScreenTest, WriteLineMovesToTheNextRow) {
    SetTextWindow(11, 5, 40, 14);
    GotoCell(5, 3);
    SetTextAttr(0x2E);
    WriteLine("Ano");
    EXPECT_EQ(ReadText(15, 7, 3), "Ano");
    EXPECT_EQ(ReadCell(15, 7).Fore, 14);
    EXPECT_EQ(ReadCell(15, 7).Back, 2);
    EXPECT_EQ(ReadCell(18, 7).Back, 0);  // the bar covers the text only
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 4);
}

TEST_F(ScreenTest, WriteLineOnTheLastRowScrollsOnlyTheWindow) {
    FillScreen();
    SetTextWindow(11, 5, 40, 14);
    SetTextAttr(0x40);
    GotoCell(1, 10);
    const auto before = Snapshot();
    WriteLine("xyz");

    // Window rows 2..10 moved up by one, the last row cleared in the background colour.
    for (int row = 5; row <= 12; ++row)
        EXPECT_EQ(ReadText(11, row, 30), std::string(30, static_cast<char>('A' + (row + 1) % 26)));
    EXPECT_EQ(ReadText(11, 13, 30), "xyz" + std::string(27, static_cast<char>('A' + 14 % 26)));
    for (int column = 11; column <= 40; ++column) EXPECT_EQ(ReadCell(column, 14).Back, 4);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 10);

    // Nothing outside the window changed.
    const auto& after = platform::Display.Pixels;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (x < 80 || x >= 320 || y < 56 || y >= 196) {
                ASSERT_EQ(after[y * 640 + x], before[y * 640 + x]) << x << "," << y;
            }
}

// Writes longer than the driver's buffer reach the screen in pieces and look like one.
TEST_F(ScreenTest, LongWritesAreOneRun) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += static_cast<char>('!' + i % 90);
    GotoCell(3, 2);
    Write(text);
    EXPECT_EQ(ReadText(3, 2, 78), text.substr(0, 78));
    EXPECT_EQ(CursorColumn(), 203);
    EXPECT_EQ(CursorRow(), 2);

    // 127 characters and CR fill the buffer; the LF follows alone.
    GotoCell(1, 5);
    WriteLine(text.substr(0, 127));
    EXPECT_EQ(ReadText(1, 5, 80), text.substr(0, 80));
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 6);

    std::cout << "n=" << 42 << "\r\n" << std::flush;
    EXPECT_EQ(ReadText(1, 6, 4), "n=42");
}

TEST_F(ScreenTest, LineEndsAtTheEndOnly) {
    GotoCell(4, 2);
    PutText("ab\r");  // a CR alone at the end
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 2);
    GotoCell(4, 3);
    PutText("cd\n");  // LF without CR keeps the column
    EXPECT_EQ(CursorColumn(), 6);
    EXPECT_EQ(CursorRow(), 4);
    GotoCell(1, 8);
    PutText("a\rb\nc\a");  // inside the text they are glyphs, and the bell is silent
    EXPECT_EQ(ReadText(1, 8, 6), "a\rb\nc\a");
    EXPECT_TRUE(platform::headless::Headless.ToneLog.empty());
    const auto before = Snapshot();
    PutText("");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(CursorColumn(), 7);
}

TEST_F(ScreenTest, WriteErasesAShownCursorAndKeepsItsState) {
    for (const bool enabled : {true, false}) {
        ClearWindow();
        Cells.TextCursorEnabled = enabled;
        GotoCell(2, 2);
        ToggleTextCursor();
        GotoCell(2, 2);
        ToggleTextCursor();
        Write("x");
        EXPECT_FALSE(Cells.TextCursorShown);
        EXPECT_EQ(Cells.TextCursorEnabled, enabled);
        EXPECT_EQ(ReadCell(2, 2).Back, 0);  // no cursor rows left under the glyph
        EXPECT_EQ(screen_test::Pixel(8, 27), 0);
    }
}

// WriteCells stands for GotoCell and a one-character Write on each cell in turn: the same pixels,
// changed rectangle, cursor and drawing state (seen in a bar and a line drawn after).
TEST_F(ScreenTest, WriteCellsIsAMoveAndAWritePerCell) {
    struct Case {
        const char* Name;
        std::vector<CellChar> Places;
        bool CursorShown = false;
        const char* Waiting = "";  // written to standard output beforehand, without a flush
    };
    const std::vector<Case> cases = {
        {"die face",
         {{2, 2, 9}, {2, 4, ' '}, {2, 6, 9}, {4, 2, ' '}, {4, 4, 9}, {4, 6, ' '}, {6, 2, 9}}},
        {"a cursor on the screen", {{3, 1, 'a'}, {1, 3, 'b'}}, true},
        {"past the window's edges", {{10, 1, 'c'}, {11, 2, 'd'}, {1, 5, 'e'}, {0, 0, 'f'}}},
        {"line ends", {{2, 2, 'g'}, {3, 3, '\r'}, {4, 4, '\n'}}},
        {"characters waiting", {{5, 2, 'h'}, {6, 2, ' '}}, false, "xy"},
        {"more than a write's buffer", std::vector<CellChar>(DriverBufferSize + 2, {4, 3, 'i'})},
    };
    struct State {
        std::vector<uint8_t> Pixels;
        std::vector<int> Values;  // the changed rectangle, the cursor and the kernel's point
    };
    auto run = [&](const Case& c, bool together) {
        TearDown();
        SetUp();
        FillScreen();
        SetTextWindow(11, 5, 20, 8);
        SetTextAttr(0x9F);
        if (c.CursorShown) {
            GotoCell(3, 3);
            ToggleTextCursor();
        }
        std::vector<int> values;
        for (int pass = 0; pass < 2; ++pass) {  // the second over the first: blanks change nothing
            platform::MarkPresented(platform::Display);
            std::cout << c.Waiting;
            if (together) {
                WriteCells(c.Places);
            } else {
                for (const CellChar& place : c.Places) {
                    GotoCell(place.Column, place.Row);
                    Write(std::string_view(&place.Code, 1));
                }
            }
            const platform::PixelRect& changed = platform::Display.Changed;
            values.insert(values.end(), {changed.X1, changed.Y1, changed.X2, changed.Y2,
                                         platform::Display.Dirty, CursorColumn(), CursorRow(),
                                         Cells.TextCursorShown, Cells.TextCursorEnabled,
                                         Cells.BlinkCount, platform::GetX(), platform::GetY()});
        }
        platform::Bar(1, 1, 4, 4);
        platform::Line(0, 20, 30, 20);
        return State{Snapshot(), values};
    };
    for (const Case& c : cases) {
        const State oneByOne = run(c, false), together = run(c, true);
        EXPECT_EQ(together.Pixels, oneByOne.Pixels) << c.Name;
        EXPECT_EQ(together.Values, oneByOne.Values) << c.Name;
    }
}

TEST_F(ScreenTest, ClearToLineEndStopsAtTheWindowEdge) {
    FillScreen();
    SetTextWindow(11, 5, 40, 14);
    SetTextAttr(0x30);
    GotoCell(10, 2);
    ClearToLineEnd();
    EXPECT_EQ(CursorColumn(), 10);
    EXPECT_EQ(ReadCell(19, 6).Code, 'G');
    for (int column = 20; column <= 40; ++column) EXPECT_EQ(ReadCell(column, 6).Back, 3);
    EXPECT_EQ(ReadCell(41, 6).Code, 'G');
    EXPECT_EQ(ReadCell(20, 5).Code, 'F');
}

TEST(ScreenDriver, DetachGivesStandardOutputBack) {
    std::ostringstream console;
    std::streambuf* original = std::cout.rdbuf(console.rdbuf());
    AttachScreenDriver();
    DetachScreenDriver();
    std::cout << "after" << std::flush;
    std::cout.rdbuf(original);
    EXPECT_EQ(console.str(), "after");
}

// Ending the program while the driver is attached (a break, say) must not crash on the way out.
TEST_F(ScreenTest, ExitWhileAttached) {
    EXPECT_EXIT(
        {
            Write("pending");
            std::cout << "more";
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
