/*
 * Checks the text cell layer: how cell numbers and attributes turn into pixels and colours, and
 * how the text cursor is drawn, erased and blinked. The state under test is the global Cells,
 * which the calls change and the tests read back directly. Tests that draw run on the ScreenTest
 * fixture and compare single pixels or whole snapshots, and they count on starting with the cursor
 * not shown.
 */
#include "screen/cells.h"

#include "screen_fixture.h"

namespace {

using namespace screen;
using screen_test::Pixel;
using screen_test::ScreenTest;

TEST(CellGeometry, Edges) {
    // Cells count from 1 and are 8 pixels wide and 14 high: row 25 spans 24 * 14 = 336 to 349.
    // Cell 0 is not clamped but lies one cell off the screen.
    EXPECT_EQ(CellLeft(1), 0);
    EXPECT_EQ(CellRight(80), 639);
    EXPECT_EQ(CellTop(25), 336);
    EXPECT_EQ(CellBottom(25), 349);
    EXPECT_EQ(CellLeft(0), -8);
    EXPECT_EQ(CellTop(0), -14);
}

TEST(CellGeometry, AttributeSplitsIntoColours) {
    // Without the fixture the test resets the global state itself, before and after.
    Cells = CellState{};
    SetTextAttr(0x4E);
    EXPECT_EQ(Cells.BackColour, 4);
    EXPECT_EQ(Cells.ForeColour, 14);
    EXPECT_EQ(GetTextAttr(), 0x4E);
    SetTextAttr(0x9F);  // bit 7 belongs to the background
    EXPECT_EQ(Cells.BackColour, 9);
    EXPECT_EQ(Cells.ForeColour, 15);
    Cells = CellState{};
}

TEST_F(ScreenTest, WindowSizeInCells) {
    EXPECT_EQ(WindowColumns(), 80);
    EXPECT_EQ(WindowRows(), 34);
    // Both corners belong to the window: 55 - 27 + 1 = 29 columns and 16 - 8 + 1 = 9 rows.
    SetTextWindow(27, 8, 55, 16);
    EXPECT_EQ(WindowColumns(), 29);
    EXPECT_EQ(WindowRows(), 9);
}

// The cursor turns the bottom three pixel rows of its cell from background to foreground
// and back; nothing else changes.
TEST_F(ScreenTest, CursorIsXorOfTheColours) {
    struct Case {
        uint8_t Attribute;
        int Shown;  // colour of the cursor rows over the cleared cell
    };
    // For 0x1E the mask is 1 xor 14 = 15, which turns background 1 into 14. Equal colours, as in
    // 0x44, give mask 0 and an invisible cursor.
    for (const Case& c : {Case{0x07, 7}, Case{0x70, 0}, Case{0x1E, 14}, Case{0x44, 4}}) {
        SetTextAttr(c.Attribute);
        ClearWindow();
        GotoCell(3, 2);
        const auto before = screen_test::Snapshot();
        ToggleTextCursor();
        EXPECT_TRUE(Cells.TextCursorShown);
        for (int y = 14; y < 28; ++y)
            for (int x = 16; x < 24; ++x)
                EXPECT_EQ(Pixel(x, y), y >= 25 ? c.Shown : c.Attribute >> 4)
                    << std::hex << int(c.Attribute) << " at " << std::dec << x << "," << y;
        ToggleTextCursor();
        EXPECT_FALSE(Cells.TextCursorShown);
        EXPECT_EQ(screen_test::Snapshot(), before);
    }
}

TEST_F(ScreenTest, MovingOrRecolouringErasesTheCursor) {
    const auto blank = screen_test::Snapshot();
    GotoCell(5, 5);
    ToggleTextCursor();
    GotoCell(6, 5);
    EXPECT_FALSE(Cells.TextCursorShown);
    EXPECT_EQ(screen_test::Snapshot(), blank);

    ToggleTextCursor();
    // The cursor must go before the colours change, as a mask made from the new pair would not
    // cancel the old one.
    SetTextAttr(0x1F);
    EXPECT_EQ(screen_test::Snapshot(), blank);

    ToggleTextCursor();
    HideTextCursor();
    EXPECT_EQ(screen_test::Snapshot(), blank);
    EXPECT_FALSE(Cells.TextCursorEnabled);
    ShowTextCursor();
    EXPECT_TRUE(Cells.TextCursorEnabled);
    EXPECT_FALSE(Cells.TextCursorShown);  // drawn again only by the blink
}

TEST_F(ScreenTest, BlinksOnThe501stPoll) {
    for (int poll = 1; poll <= 500; ++poll) CountBlinkPoll();
    EXPECT_FALSE(Cells.TextCursorShown);
    CountBlinkPoll();
    EXPECT_TRUE(Cells.TextCursorShown);
    EXPECT_EQ(Cells.BlinkCount, 0);
    for (int poll = 1; poll <= 501; ++poll) CountBlinkPoll();
    EXPECT_FALSE(Cells.TextCursorShown);

    HideTextCursor();
    // 2000 polls would hold three toggles, an odd number, so a cursor that still blinked would end
    // up shown.
    for (int poll = 1; poll <= 2000; ++poll) CountBlinkPoll();
    EXPECT_FALSE(Cells.TextCursorShown);
}

}  // namespace
