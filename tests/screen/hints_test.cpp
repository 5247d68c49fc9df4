#include "screen/hints.h"

#include "screen/markup.h"
#include "screen_fixture.h"

namespace {

using namespace screen;
using screen_test::ReadCell;
using screen_test::ReadText;
using screen_test::ScreenTest;
using screen_test::Snapshot;

// The bottom row, absolute row 34.
std::string HintRow() {
    return ReadText(1, 34, 80);
}

std::string Padded(std::string_view text) {
    return std::string(text) + std::string(80 - text.size(), ' ');
}

TEST_F(ScreenTest, PushAndPopRestoreTheRow) {
    WriteMarkup("\\c0134\\a1Ebottom row before");
    const auto before = Snapshot();

    PushHint("\\a0d F1\\a07-Help");
    EXPECT_EQ(Hints.HintStack[0], "\\A07\\a0d F1\\a07-Help\\e");
    EXPECT_EQ(HintRow(), Padded(" F1-Help"));
    EXPECT_EQ(ReadCell(2, 34).Fore, 13);
    EXPECT_EQ(ReadCell(5, 34).Fore, 7);
    EXPECT_EQ(ReadCell(80, 34).Back, 0);  // the rest of the row is cleared

    SetTextAttr(0x70);
    PushHint("Esc-Konec hry, dlouhý text");
    EXPECT_EQ(Hints.HintStack[1].substr(0, 4), "\\A70");
    EXPECT_EQ(ReadCell(1, 34).Back, 7);
    EXPECT_EQ(Hints.HintDepth, 2);

    PopHint();  // A again, in the colours it was pushed in, and no remains of B
    EXPECT_EQ(HintRow(), Padded(" F1-Help"));
    EXPECT_EQ(ReadCell(6, 34).Fore, 7);
    EXPECT_EQ(ReadCell(6, 34).Back, 0);
    EXPECT_EQ(ReadCell(20, 34).Back, 0);

    PopHint();
    EXPECT_EQ(Hints.HintDepth, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(Hints.SavedRow.empty());
    PopHint();  // at depth 0: nothing
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ScreenTest, HintsLeaveTheCallersStateAlone) {
    OpenWindow(20, 5, 60, 20, 0);
    SetTextAttr(0x1E);
    SetItemAttr(0x4F);
    GotoCell(5, 6);
    platform::ViewPortType viewport;
    platform::GetViewSettings(viewport);
    PushHint("\\a74X\\sY\\s");
    PopHint();
    for (int pass = 0; pass < 2; ++pass) {
        platform::ViewPortType now;
        platform::GetViewSettings(now);
        EXPECT_EQ(now.X1, viewport.X1);
        EXPECT_EQ(now.Y2, viewport.Y2);
        EXPECT_EQ(CursorColumn(), 5);
        EXPECT_EQ(CursorRow(), 6);
        EXPECT_EQ(GetTextAttr(), 0x1E);
        EXPECT_EQ(Cells.CurrentItemAttr, 0x4F);
        PushHint("a");
    }
}

// Beyond 20 texts the new one takes the top's place, and the replaced one is gone.
TEST_F(ScreenTest, TwentyDeepAtMost) {
    const auto before = Snapshot();
    for (int k = 1; k <= 21; ++k) PushHint("hint " + std::to_string(k));
    EXPECT_EQ(Hints.HintDepth, 20);
    EXPECT_EQ(HintRow(), Padded("hint 21"));
    PopHint();
    EXPECT_EQ(HintRow(), Padded("hint 19"));
    for (int k = 1; k < 19; ++k) PopHint();
    EXPECT_EQ(HintRow(), Padded("hint 1"));
    PopHint();
    EXPECT_EQ(Snapshot(), before);
}

// Slots hold 160 characters: a long text loses its closing clear when it is shown again.
TEST_F(ScreenTest, LongHintsAreCutInTheirSlot) {
    std::string colours;
    for (int k = 0; k < 39; ++k) colours += "\\a07";
    PushHint("ab" + colours + "cd");
    EXPECT_EQ(HintRow(), Padded("abcd"));
    EXPECT_EQ(Hints.HintStack[0].size(), 160u);
    PushHint(std::string(300, 'c'));
    EXPECT_EQ(Hints.HintStack[1].size(), 160u);
    EXPECT_EQ(HintRow(), std::string(80, 'c'));
    PopHint();
    EXPECT_EQ(HintRow(), "ab" + std::string(78, 'c'));
}

}  // namespace
