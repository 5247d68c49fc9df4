#include "screen/windows.h"

#include "platform/codepage.h"
#include "screen/markup.h"
#include "screen/packing.h"
#include "screen_fixture.h"

namespace {

using namespace screen;
using platform::operator""_k;
using screen_test::Pixel;
using screen_test::ReadCell;
using screen_test::ReadText;
using screen_test::ScreenTest;
using screen_test::Snapshot;

// A screen of random colours, so that any misplaced pixel shows and the images do not pack.
void NoisyScreen() {
    uint32_t seed = 12345;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            seed = seed * 1103515245 + 12345;
            platform::PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y),
                               static_cast<uint16_t>(seed >> 16 & 15));
        }
    }
}

bool SameViewPort(const platform::ViewPortType& a, const platform::ViewPortType& b) {
    return a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 && a.Y2 == b.Y2 && a.Clip == b.Clip;
}

platform::ViewPortType ViewPort() {
    platform::ViewPortType v;
    platform::GetViewSettings(v);
    return v;
}

TEST_F(ScreenTest, ClosingPutsBackTheScreenAndTheCallersState) {
    NoisyScreen();
    SetTextWindow(3, 4, 70, 30);
    GotoCell(7, 9);
    SetTextAttr(0x1E);
    SetItemAttr(0x4F);
    const auto screen = Snapshot();
    const auto viewport = ViewPort();

    OpenWindow(27, 8, 55, 16, 0);
    EXPECT_EQ(CurrentWindow->FrameStyle, 1);
    EXPECT_EQ(WindowColumns(), 27);
    EXPECT_EQ(WindowRows(), 7);
    const auto inner = ViewPort();
    EXPECT_EQ(inner.X1, 27 * 8);
    EXPECT_EQ(inner.Y1, 8 * 14);
    EXPECT_EQ(inner.X2, 54 * 8 - 1);
    EXPECT_EQ(inner.Y2, 15 * 14 - 1);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(GetTextAttr(), 0x1E);  // colours are inherited

    SetTextAttr(0x70);
    SetItemAttr(0x0E);
    ClearWindow();
    FrameWindow(0x7F, 2);
    WindowTitle("Okno", 1, 0x70);
    WriteMarkup("\\a74Text\\nDruhý řádek"_k);
    EXPECT_NE(Snapshot(), screen);

    CloseWindow();
    EXPECT_EQ(Snapshot(), screen);
    EXPECT_TRUE(SameViewPort(ViewPort(), viewport));
    EXPECT_EQ(CursorColumn(), 7);
    EXPECT_EQ(CursorRow(), 9);
    EXPECT_EQ(GetTextAttr(), 0x1E);
    EXPECT_EQ(Cells.CurrentItemAttr, 0x4F);
    EXPECT_EQ(CurrentWindow, RootWindow);
}

// A full-width band of 14 pixel rows costs 14 x 320 bytes, so 14 text rows fit one image.
TEST_F(ScreenTest, FullScreenIsSavedInBandsBelow64K) {
    NoisyScreen();
    // The bottom rows plain, so that their band packs.
    platform::SetFillStyle(platform::SolidFill, 2);
    platform::Bar(0, 28 * 14, 639, 479);
    const auto screen = Snapshot();

    OpenWindow(1, 1, 80, 34, 0);
    ASSERT_EQ(CurrentWindow->Pieces.size(), 3u);
    EXPECT_EQ(CurrentWindow->Pieces[0].FirstRow, 1);
    EXPECT_EQ(CurrentWindow->Pieces[1].FirstRow, 15);
    EXPECT_EQ(CurrentWindow->Pieces[2].FirstRow, 29);
    EXPECT_FALSE(CurrentWindow->Pieces[0].Packed);
    EXPECT_TRUE(CurrentWindow->Pieces[2].Packed);
    EXPECT_LT(CurrentWindow->Pieces[2].Image.size(), 1000u);
    const std::vector<uint8_t> last = UnpackImage(CurrentWindow->Pieces[2].Image);
    ASSERT_GE(last.size(), 4u);
    EXPECT_EQ(last[2] | last[3] << 8, 6 * 14 - 1);  // the kernel image's height - 1

    SetTextAttr(0x00);
    ClearWindow();
    CloseWindow();
    EXPECT_EQ(Snapshot(), screen);
}

// Stacked windows over packing backgrounds, closed in turn, each put back what it covered;
// a window opened after others were closed as well.
TEST_F(ScreenTest, StackedWindowsPutBackWhatEachCovered) {
    NoisyScreen();
    platform::SetFillStyle(platform::SolidFill, 2);
    platform::Bar(0, 100, 639, 300);
    const auto screen = Snapshot();
    const auto windowAt = [](uint8_t left, uint8_t top, uint8_t attribute) {
        OpenWindow(left, top, static_cast<uint8_t>(left + 20), static_cast<uint8_t>(top + 6), 0);
        ASSERT_TRUE(CurrentWindow->Pieces.back().Packed);
        SetTextAttr(attribute);
        ClearWindow();
        FrameWindow(0x1F, 1);
    };
    windowAt(10, 9, 0x40);
    const auto first = Snapshot();
    windowAt(20, 12, 0x50);
    CloseWindow();
    EXPECT_EQ(Snapshot(), first);
    windowAt(5, 14, 0x60);
    CloseWindow();
    EXPECT_EQ(Snapshot(), first);
    CloseWindow();
    EXPECT_EQ(Snapshot(), screen);
    windowAt(30, 10, 0x30);
    CloseWindow();
    EXPECT_EQ(Snapshot(), screen);
}

// A window opened again over the same screen saves the same packed bands, and over a changed
// screen the new one's; closed under another window, it puts back what it covered each time.
TEST_F(ScreenTest, ReopenedWindowsSaveWhatIsUnderThem) {
    platform::SetFillStyle(platform::SolidFill, 2);
    platform::Bar(0, 0, 639, 479);
    std::vector<uint8_t> packedBefore;
    for (const uint16_t colour : {2, 2, 5}) {
        platform::SetFillStyle(platform::SolidFill, colour);
        platform::Bar(100, 100, 300, 200);
        const auto screen = Snapshot();
        OpenWindow(10, 6, 30, 14, 0);
        ASSERT_TRUE(CurrentWindow->Pieces[0].Packed);
        const std::vector<uint8_t> packed = CurrentWindow->Pieces[0].Image;
        EXPECT_EQ(packed == packedBefore, colour == 2 && !packedBefore.empty());
        packedBefore = packed;
        SetTextAttr(0x40);
        ClearWindow();
        OpenWindow(40, 20, 60, 30, 0);
        ClearWindow();
        CloseWindow();
        CloseWindow();
        EXPECT_EQ(Snapshot(), screen);
    }
}

TEST_F(ScreenTest, FittingToTheScreen) {
    struct Case {
        uint8_t Left, Top, Right, Bottom;
        uint8_t FitLeft, FitTop, FitRight, FitBottom;
        uint8_t Frame;
    };
    for (const Case& c : {
             Case{27, 8, 55, 16, 27, 8, 55, 16, 1},
             Case{60, 20, 80, 34, 60, 20, 80, 34, 1},  // touching the last column and row
             Case{0, 0, 81, 35, 1, 1, 80, 34, 0},      // exactly the whole screen
             Case{0, 5, 10, 9, 1, 5, 9, 9, 0},         // past the left edge: loses both sides
             Case{70, 30, 200, 200, 70, 30, 80, 34, 0},
             Case{5, 5, 5, 9, 5, 5, 5, 9, 0},    // one column wide
             Case{0, 0, 0, 0, 1, 1, 80, 34, 0},  // 0 - 1 wraps to 255 in a byte
         }) {
        const auto screen = Snapshot();
        CreateWindow(c.Left, c.Top, c.Right, c.Bottom, 0);
        const WindowRecord& w = *CurrentWindow;
        EXPECT_EQ(w.Left, c.FitLeft);
        EXPECT_EQ(w.Top, c.FitTop);
        EXPECT_EQ(w.Right, c.FitRight);
        EXPECT_EQ(w.Bottom, c.FitBottom);
        EXPECT_EQ(w.FrameStyle, c.Frame) << int(c.Left) << "," << int(c.Top);
        const auto area = ViewPort();
        const int inset = c.Frame ? 1 : 0;
        EXPECT_EQ(area.X1, 8 * (c.FitLeft - 1 + inset));
        EXPECT_EQ(area.Y2, 14 * (c.FitBottom - inset) - 1);
        SetTextAttr(0x5D);
        ClearWindow();
        CloseWindow();
        EXPECT_EQ(Snapshot(), screen);
        SetTextAttr(0x07);
    }
}

// A rectangle given reversed is passed to the kernel, which keeps the old viewport; closing
// still puts back everything between its corners.
TEST_F(ScreenTest, ReversedRectangleLosesNothing) {
    NoisyScreen();
    const auto screen = Snapshot();
    OpenWindow(50, 20, 20, 5, 0);
    FrameWindow(0x1F, 1);
    CloseWindow();
    EXPECT_EQ(Snapshot(), screen);
}

TEST_F(ScreenTest, OpeningAnOpenIdSelectsIt) {
    OpenWindow(2, 2, 30, 10, 2);
    SetTextAttr(0x1F);
    SetItemAttr(0x2E);
    ClearWindow();
    GotoCell(4, 3);
    OpenWindow(40, 12, 70, 20, 3);
    SetTextAttr(0x4F);
    ClearWindow();
    WindowRecord* third = CurrentWindow;
    const auto screen = Snapshot();

    OpenWindow(1, 1, 80, 34, 2);  // the rectangle is ignored
    EXPECT_EQ(CurrentWindow, FindWindow(2));
    EXPECT_EQ(WindowStack.get(), third);
    EXPECT_EQ(Snapshot(), screen);
    EXPECT_EQ(CursorColumn(), 4);
    EXPECT_EQ(CursorRow(), 3);
    EXPECT_EQ(GetTextAttr(), 0x1F);
    EXPECT_EQ(Cells.CurrentItemAttr, 0x2E);
    Write("ab");
    EXPECT_EQ(ReadText(6, 5, 2), "ab");  // inside window 2's text area

    SelectWindow(9);  // no such window: only the state is saved
    EXPECT_EQ(CurrentWindow, FindWindow(2));
    EXPECT_EQ(FindWindow(0), RootWindow);
    SelectWindow(0);
    EXPECT_EQ(WindowColumns(), 80);
    EXPECT_EQ(WindowRows(), 34);
    SelectWindow(2);

    CloseWindow();  // closes the top one, 3
    EXPECT_EQ(FindWindow(3), nullptr);
    EXPECT_NE(FindWindow(2), nullptr);
    CloseWindow();
    CloseWindow();  // the root stays
    EXPECT_EQ(WindowStack.get(), RootWindow);
    EXPECT_EQ(CurrentWindow, RootWindow);
}

TEST_F(ScreenTest, ClearWindowForgetsItems) {
    OpenWindow(10, 10, 30, 20, 0);
    WriteMarkup("\\sA\\s \\sB\\s");
    CurrentWindow->BarItem = 2;
    EXPECT_EQ(CurrentWindow->ItemCount, 2);
    ClearWindow();
    EXPECT_FALSE(CurrentWindow->HasItems);
    EXPECT_EQ(CurrentWindow->ItemCount, 0);
    EXPECT_EQ(CurrentWindow->BarItem, 2);
}

// A frame is a band of cells in the background colour with the line through their middle.
TEST_F(ScreenTest, FrameLines) {
    for (const uint8_t style : {1, 2, 0}) {
        ClearWindow();
        DrawFrame(3, 3, 12, 8, 0x1E, style);
        const int left = 16, top = 28, right = 12 * 8 - 1, bottom = 8 * 14 - 1;
        const int middleX = left + 4, middleY = top + 6;  // of the top-left frame cell
        for (const int d : {-1, 0, 1}) {
            const bool line = style == 1 ? d == 0 : style == 2 && d != 0;
            EXPECT_EQ(Pixel(50, middleY + d), line ? 14 : 1) << int(style) << " " << d;
            EXPECT_EQ(Pixel(middleX + d, 60), line ? 14 : 1) << int(style) << " " << d;
            EXPECT_EQ(Pixel(right - 4 - d, 60), line ? 14 : 1) << int(style) << " " << d;
            EXPECT_EQ(Pixel(50, bottom - 7 - d), line ? 14 : 1) << int(style) << " " << d;
        }
        EXPECT_EQ(Pixel(left, top), 1);
        EXPECT_EQ(Pixel(left + 8, top + 14), 0);  // inside stays
        EXPECT_EQ(Pixel(left - 1, top), 0);
        EXPECT_EQ(Pixel(right + 1, bottom), 0);
    }
}

TEST_F(ScreenTest, TitleIsCentredInTheFrameRow) {
    OpenWindow(11, 5, 60, 20, 0);
    SetTextAttr(0x07);
    ClearWindow();
    FrameWindow(0x1F, 1);
    const auto framed = Snapshot();
    WindowTitle("Help", 1, 0x70);
    // The segment is columns 12..59; the padded title starts at its column 22.
    EXPECT_EQ(ReadText(33, 5, 6), " Help ");
    EXPECT_EQ(ReadCell(33, 5).Back, 7);
    EXPECT_EQ(ReadCell(35, 5).Fore, 0);
    EXPECT_EQ(Pixel(32 * 8 - 1, 4 * 14 + 6), 15);  // the line goes on beside it
    EXPECT_EQ(GetTextAttr(), 0x07);
    EXPECT_EQ(CursorColumn(), 1);

    // An empty title clears the segment and draws the line again, without text.
    WindowTitle("", 1, 0x70);
    EXPECT_EQ(Snapshot(), framed);

    // A title longer than the window is cut to two cells less than its width.
    WindowTitle(std::string(60, 'x'), 2, 0x4E);
    EXPECT_EQ(ReadText(12, 20, 48), " " + std::string(46, 'x') + " ");
}

}  // namespace
