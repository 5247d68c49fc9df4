// The kernel's dirty rectangle and flag: what it changed since the last present, against the
// pixels that did change; the text cells' bit rows against the bar and pixels they stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "platform/graph_screen.h"

namespace platform {
namespace {

using graphtest::StartGraphics;

// A busy background, so that drawing in any colour changes something.
void Background() {
    SetFillStyle(InterleaveFill, 9);
    Bar(0, 0, GetMaxX(), GetMaxY());
}

// The bounds of the pixels that differ between two frames; empty when none do.
PixelRect Differences(const std::vector<uint8_t>& before) {
    PixelRect r;
    for (int y = 0; y < Display.Height; ++y) {
        for (int x = 0; x < Display.Width; ++x) {
            if (before[static_cast<size_t>(y) * Display.Width + x] ==
                Display.Pixels[static_cast<size_t>(y) * Display.Width + x])
                continue;
            if (r.X1 > r.X2) {
                r = {x, y, x, y};
                continue;
            }
            r = {std::min(r.X1, x), std::min(r.Y1, y), std::max(r.X2, x), std::max(r.Y2, y)};
        }
    }
    return r;
}

const uint8_t Glyph[14] = {0x00, 0x18, 0x3C, 0x66, 0xC3, 0xFF, 0x81,
                           0x81, 0xC3, 0x66, 0x3C, 0x18, 0x00, 0x7E};

TEST(KernelChanges, TheChangedRectangleHoldsEveryChangedPixel) {
    struct Case {
        std::string Name;
        std::function<void()> Draw;
    };
    const std::vector<Case> cases = {
        {"bar in a viewport",
         [] {
             SetViewPort(100, 50, 300, 200, true);
             SetFillStyle(SolidFill, 14);
             Bar(-20, 10, 40, 500);
         }},
        {"thick diagonal line",
         [] {
             SetLineStyle(SolidLn, 0, ThickWidth);
             SetColor(4);
             Line(10, 300, 200, 250);
         }},
        {"exclusive-or rectangle",
         [] {
             SetWriteMode(XorPut);
             SetColor(15);
             Rectangle(30, 40, 90, 70);
         }},
        {"exclusive-or horizontal lines",
         [] {
             SetWriteMode(XorPut);
             SetColor(15);
             for (int16_t y = 20; y < 34; ++y) Line(600, y, 400, y);
         }},
        {"polygon",
         [] {
             const PointType points[4] = {{200, 200}, {260, 230}, {230, 290}, {190, 240}};
             SetFillStyle(HatchFill, 2);
             SetColor(12);
             FillPoly(4, points);
         }},
        {"flood fill",
         [] {
             SetFillStyle(SolidFill, 0);
             Bar(300, 300, 340, 330);
             SetColor(5);
             Rectangle(300, 300, 340, 330);
             SetFillStyle(SolidFill, 11);
             FloodFill(320, 315, 5);
         }},
        {"image put by exclusive-or",
         [] {
             std::vector<uint8_t> image(ImageSize(0, 0, 37, 20));
             GetImage(0, 0, 37, 20, image);
             PutImage(403, 101, image, XorPut);
         }},
        {"pixel", [] { PutPixel(639, 0, 3); }},
        {"text cell clipped by the viewport",
         [] {
             SetViewPort(0, 400, 100, 460, true);
             PutBits(96, -5, Glyph, 14, 1);
         }},
        {"glyph alone", [] { DrawBits(321, 123, Glyph, 10); }},
    };
    for (int16_t driver : {VGA, HercMono}) {
        for (const Case& c : cases) {
            StartGraphics(driver);
            Background();
            MarkPresented(Display);
            const std::vector<uint8_t> before = Display.Pixels;
            c.Draw();
            const PixelRect changed = Differences(before);
            const PixelRect area = ChangedArea(Display);
            ASSERT_LE(changed.X1, changed.X2) << c.Name << ": the case draws nothing";
            EXPECT_TRUE(Display.Dirty) << c.Name;
            EXPECT_TRUE(area.X1 <= changed.X1 && area.Y1 <= changed.Y1 && area.X2 >= changed.X2 &&
                        area.Y2 >= changed.Y2)
                << c.Name << " on driver " << driver << ": changed " << changed.X1 << ","
                << changed.Y1 << " to " << changed.X2 << "," << changed.Y2 << ", recorded "
                << area.X1 << "," << area.Y1 << " to " << area.X2 << "," << area.Y2;
        }
    }
}

TEST(KernelChanges, PresentingForgetsTheChangesAndOutsideWritesMarkTheirRectangle) {
    StartGraphics(VGA);
    EXPECT_EQ(ChangedArea(Display).X2, 639) << "a new screen is all changed";
    MarkPresented(Display);
    EXPECT_FALSE(Display.Dirty);
    EXPECT_GT(ChangedArea(Display).X1, ChangedArea(Display).X2);

    SetFillStyle(SolidFill, 0);
    Bar(10, 10, 20, 20);  // already colour 0: nothing changes
    EXPECT_FALSE(Display.Dirty);
    EXPECT_GT(ChangedArea(Display).X1, ChangedArea(Display).X2);

    Display.Pixels[30 * 640 + 600] = 7;  // a pixel set from outside the kernel
    MarkChanged({600, 30, 600, 30});
    EXPECT_TRUE(Display.Dirty);
    MarkChanged({630, 470, 700, 500});  // cut to the frame
    const PixelRect area = ChangedArea(Display);
    EXPECT_EQ(std::vector<int>({area.X1, area.Y1, area.X2, area.Y2}),
              std::vector<int>({600, 30, 639, 479}));
    MarkPresented(Display);
    MarkChanged({5, 5, 4, 5});  // empty: nothing changed
    EXPECT_FALSE(Display.Dirty);
}

// A bar over rows of which the first already hold its pixels: every row filled, the pixels
// beside it kept, and the display counted as drawn exactly when a pixel differed.
TEST(KernelChanges, BarsOverRowsThatHoldThemInPartFillEveryRow) {
    struct Case {
        uint16_t Pattern;
        int16_t X1, X2;
        int Held;           // rows already holding the bar's pixels
        bool LastPixelOff;  // except the last pixel of the last row
    };
    const int16_t y1 = 10, y2 = 20;
    for (const Case& c :
         {Case{SolidFill, 3, 70, 4, false}, Case{SolidFill, 3, 20, 4, false},
          Case{SolidFill, 8, 8, 4, false}, Case{SolidFill, 0, 639, 6, false},
          Case{InterleaveFill, 3, 70, 4, false}, Case{SolidFill, 3, 70, 11, false},
          Case{SolidFill, 3, 70, 11, true}, Case{InterleaveFill, 5, 44, 11, true}}) {
        SCOPED_TRACE(testing::Message() << c.Pattern << ": " << c.X1 << ".." << c.X2 << ", "
                                        << c.Held << " rows held");
        StartGraphics(VGA);
        Background();
        SetFillStyle(c.Pattern, 12);
        Bar(c.X1, y1, c.X2, static_cast<int16_t>(y1 + c.Held - 1));
        if (c.LastPixelOff) PutPixel(c.X2, y2, 3);
        const std::vector<uint8_t> before = Display.Pixels;
        std::vector<uint8_t> expected = before;
        for (int y = y1; y <= y2; ++y) {
            for (int x = c.X1; x <= c.X2; ++x) {
                const bool on = c.Pattern == SolidFill || ((y & 1) == 0) == ((x & 3) < 2);
                expected[static_cast<size_t>(y) * Display.Width + x] = on ? 12 : 0;
            }
        }
        MarkPresented(Display);
        Bar(c.X1, y1, c.X2, y2);
        EXPECT_TRUE(Display.Pixels == expected);
        EXPECT_EQ(Display.Dirty, before != expected);
    }
}

// PutBits stands for a solid bar of the background under the glyph's pixels (on a two-colour
// screen at the other level when the colour and the background are the same one), DrawBits for
// the glyph's pixels alone: the same pixels, and the display counted as drawn exactly when the
// two steps would change a pixel (so the same cell written twice still counts, as the bar erases
// the glyph before it comes back).
TEST(KernelChanges, BitRowsDrawAsABarAndPixelsWould) {
    struct Case {
        int16_t X, Y;       // viewport-relative corner
        ViewPortType View;  // absolute viewport
        uint16_t Colour, Background;
        bool Plain = false;  // the screen is all background already: only the glyph changes it
    };
    const std::vector<Case> cases = {
        {16, 28, {0, 0, 639, 479, true}, 15, 9},     // inside, on a group of eight
        {13, 5, {0, 0, 639, 479, true}, 1, 7},       // off the groups of eight
        {-3, 2, {40, 30, 200, 100, true}, 12, 0},    // cut by the viewport's left edge
        {156, 2, {40, 30, 200, 100, true}, 12, 0},   // ... right edge
        {20, -6, {40, 30, 200, 100, true}, 3, 14},   // ... top
        {20, 64, {40, 30, 200, 100, true}, 3, 14},   // ... bottom
        {-30, 5, {40, 30, 200, 100, true}, 3, 14},   // wholly outside
        {-3, 2, {40, 30, 200, 100, false}, 6, 2},    // no clipping: the screen's edge only
        {632, 470, {0, 0, 639, 479, true}, 15, 15},  // screen corner, colour on its own colour
        {24, 14, {0, 0, 639, 479, true}, 14, 1, true},
        {-2, 14, {4, 0, 639, 479, true}, 14, 1, true},
    };
    for (int16_t driver : {VGA, HercMono}) {
        for (bool opaque : {true, false}) {
            for (size_t i = 0; i < cases.size(); ++i) {
                const Case& c = cases[i];
                auto draw = [&](bool reference) {
                    StartGraphics(driver);
                    Background();
                    if (c.Plain) {
                        SetFillStyle(SolidFill, c.Background);
                        Bar(0, 0, GetMaxX(), GetMaxY());
                    }
                    SetViewPort(c.View.X1, c.View.Y1, std::min<int16_t>(c.View.X2, GetMaxX()),
                                std::min<int16_t>(c.View.Y2, GetMaxY()), c.View.Clip);
                    std::vector<bool> drawn;                // after each pass
                    for (int pass = 0; pass < 2; ++pass) {  // the second pass redraws the same
                        MarkPresented(Display);
                        if (!reference) {
                            if (opaque) PutBits(c.X, c.Y, Glyph, c.Colour, c.Background);
                            if (!opaque) DrawBits(c.X, c.Y, Glyph, c.Colour);
                        } else {
                            if (opaque) {
                                SetFillStyle(SolidFill, c.Background);
                                Bar(c.X, c.Y, static_cast<int16_t>(c.X + 7),
                                    static_cast<int16_t>(c.Y + 13));
                            }
                            // On a two-colour screen a cell's ink at its paper's level goes to
                            // the other level.
                            const bool sameLevel = driver == HercMono && opaque &&
                                                   (c.Colour != 0) == (c.Background != 0);
                            const uint16_t ink = sameLevel ? (c.Background != 0 ? 0 : 1) : c.Colour;
                            for (int16_t r = 0; r < 14; ++r)
                                for (int16_t k = 0; k < 8; ++k)
                                    if ((Glyph[r] >> (7 - k)) & 1)
                                        PutPixel(static_cast<int16_t>(c.X + k),
                                                 static_cast<int16_t>(c.Y + r), ink);
                        }
                        drawn.push_back(Display.Dirty);
                    }
                    return std::make_pair(Display.Pixels, drawn);
                };
                const auto [pixels, dirty] = draw(false);
                const auto [expected, expectedDirty] = draw(true);
                EXPECT_EQ(pixels, expected)
                    << "case " << i << " driver " << driver << (opaque ? " PutBits" : " DrawBits");
                EXPECT_EQ(dirty, expectedDirty)
                    << "case " << i << " driver " << driver << (opaque ? " PutBits" : " DrawBits");
            }
        }
    }
}

// A straight line or a rectangle stands for the polyline through its corners: the same pixels,
// the same changed rectangle and drawn flag, whether it is copied or inverted, thin or thick, cut
// by the viewport or drawn again over itself.
TEST(KernelChanges, StraightLinesAndRectanglesDrawAsTheirPolylinesWould) {
    struct Figure {
        const char* Name;
        bool IsRectangle;
        int16_t X1, Y1, X2, Y2;
    };
    const Figure figures[] = {
        {"flat line", false, 30, 40, 200, 40},
        {"flat line backwards", false, 200, 41, 30, 41},
        {"steep line", false, 70, 10, 70, 150},
        {"steep line upwards", false, 71, 150, 71, 10},
        {"point", false, 90, 90, 90, 90},
        {"line out of the window", false, -50, 5, 20, 5},
        {"rectangle", true, 20, 20, 91, 145},
        {"rectangle reversed", true, 91, 145, 20, 20},
        {"rectangle cut", true, -10, 80, 400, 90},
        {"flat rectangle", true, 30, 60, 80, 60},
        {"narrow rectangle", true, 30, 60, 31, 90},
        {"rectangle outside", true, 500, 300, 520, 310},
    };
    struct Style {
        int16_t Mode;
        uint16_t Colour, Thickness;
        ViewPortType View;
    };
    const ViewPortType screen{0, 0, 639, 347, true}, window{10, 20, 300, 200, true};
    const Style styles[] = {
        {CopyPut, 14, NormWidth, screen}, {CopyPut, 3, ThickWidth, window},
        {XorPut, 9, NormWidth, window},   {XorPut, 15, ThickWidth, screen},
        {XorPut, 0, NormWidth, screen},   {CopyPut, 0, NormWidth, {10, 20, 300, 200, false}},
    };
    for (int16_t driver : {VGA, HercMono}) {
        for (const Figure& f : figures) {
            for (const Style& style : styles) {
                auto draw = [&](bool asPolyline) {
                    StartGraphics(driver);
                    Background();
                    SetViewPort(style.View.X1, style.View.Y1, style.View.X2, style.View.Y2,
                                style.View.Clip);
                    SetWriteMode(style.Mode);
                    SetColor(style.Colour);
                    SetLineStyle(SolidLn, 0, style.Thickness);
                    const PointType corners[5] = {
                        {f.X1, f.Y1}, {f.X2, f.Y1}, {f.X2, f.Y2}, {f.X1, f.Y2}, {f.X1, f.Y1}};
                    const PointType ends[2] = {{f.X1, f.Y1}, {f.X2, f.Y2}};
                    std::vector<int> after;  // changed rectangle, drawn flag
                    for (int pass = 0; pass < 2; ++pass) {
                        MarkPresented(Display);
                        if (asPolyline)
                            DrawPoly(f.IsRectangle ? 5 : 2, f.IsRectangle ? corners : ends);
                        else if (f.IsRectangle)
                            Rectangle(f.X1, f.Y1, f.X2, f.Y2);
                        else
                            Line(f.X1, f.Y1, f.X2, f.Y2);
                        const PixelRect& c = Display.Changed;
                        after.insert(after.end(), {c.X1, c.Y1, c.X2, c.Y2, Display.Dirty});
                    }
                    return std::make_pair(Display.Pixels, after);
                };
                const auto [pixels, changes] = draw(false);
                const auto [expected, expectedChanges] = draw(true);
                SCOPED_TRACE(testing::Message()
                             << f.Name << ", style " << (&style - styles) << ", driver " << driver);
                EXPECT_EQ(pixels, expected);
                EXPECT_EQ(changes, expectedChanges);
            }
        }
    }
}

// A run of text cells put in one call stands for each cell put as a bar of the background and
// its glyph's pixels, one after the other: the same pixels, and a changed rectangle that is
// exactly the union of the visible parts of the cells that changed a pixel.
TEST(KernelChanges, BitCellsChangeWhatTheirBarsAndPixelsWould) {
    const uint8_t blank[14] = {};
    struct Case {
        std::string Name;
        std::vector<BitCell> Cells;
        ViewPortType View;  // absolute viewport
        uint16_t Colour, Background;
        bool Plain = false;  // the screen is all background already
    };
    const ViewPortType screen{0, 0, 639, 479, true}, box{40, 30, 200, 100, true};
    const std::vector<BitCell> row = {{16, 28, Glyph}, {24, 28, blank}, {32, 28, Glyph}};
    const std::vector<Case> cases = {
        {"a row", row, screen, 15, 9},
        {"a row on its background", row, screen, 15, 9, true},
        {"cells apart", {{8, 14, blank}, {24, 42, Glyph}, {40, 70, blank}}, screen, 1, 7, true},
        {"across the left edge", {{-12, 2, Glyph}, {-4, 2, Glyph}, {4, 2, blank}}, box, 12, 0},
        {"across the right and bottom edges", {{148, 50, Glyph}, {156, 60, Glyph}}, box, 3, 14},
        {"overlapping", {{20, 20, Glyph}, {24, 23, blank}, {20, 26, Glyph}}, box, 6, 2},
        {"colour on its own colour", row, screen, 4, 4, true},
        {"no clipping: the screen's edges",
         {{-3, 2, Glyph}, {630, 470, Glyph}},
         {0, 0, 639, 479, false},
         5,
         1},
    };
    auto start = [](const Case& c) {
        StartGraphics(VGA);
        Background();
        if (c.Plain) {
            SetFillStyle(SolidFill, c.Background);
            Bar(0, 0, GetMaxX(), GetMaxY());
        }
        SetViewPort(c.View.X1, c.View.Y1, c.View.X2, c.View.Y2, c.View.Clip);
        MarkPresented(Display);
    };
    for (const Case& c : cases) {
        start(c);
        PutBitCells(c.Cells, c.Colour, c.Background);
        const std::vector<uint8_t> pixels = Display.Pixels;
        const PixelRect changed = Display.Changed;
        const bool dirty = Display.Dirty;

        start(c);
        PixelRect expected;
        for (const BitCell& cell : c.Cells) {
            MarkPresented(Display);
            SetFillStyle(SolidFill, c.Background);
            const auto x = cell.X, y = cell.Y;
            Bar(x, y, static_cast<int16_t>(x + 7), static_cast<int16_t>(y + 13));
            for (int16_t r = 0; r < 14; ++r)
                for (int16_t k = 0; k < 8; ++k)
                    if ((cell.Rows[r] >> (7 - k)) & 1)
                        PutPixel(static_cast<int16_t>(x + k), static_cast<int16_t>(y + r),
                                 c.Colour);
            if (!Display.Dirty) continue;
            const int left = c.View.X1 + x, top = c.View.Y1 + y;
            const PixelRect clip = c.View.Clip
                                       ? PixelRect{c.View.X1, c.View.Y1, c.View.X2, c.View.Y2}
                                       : PixelRect{0, 0, 639, 479};
            const PixelRect part{std::max(left, clip.X1), std::max(top, clip.Y1),
                                 std::min(left + 7, clip.X2), std::min(top + 13, clip.Y2)};
            expected =
                expected.X1 > expected.X2
                    ? part
                    : PixelRect{std::min(expected.X1, part.X1), std::min(expected.Y1, part.Y1),
                                std::max(expected.X2, part.X2), std::max(expected.Y2, part.Y2)};
        }
        EXPECT_EQ(pixels, Display.Pixels) << c.Name;
        EXPECT_EQ(dirty, expected.X1 <= expected.X2) << c.Name;
        EXPECT_EQ(std::vector<int>({changed.X1, changed.Y1, changed.X2, changed.Y2}),
                  std::vector<int>({expected.X1, expected.Y1, expected.X2, expected.Y2}))
            << c.Name;
    }
}

// Runs of cells put again and again, as the die's faces are: after every call the same pixels,
// changed rectangle and dirty flag as the bars and pixels they stand for, whether the cells come
// back in their places, move, change colours or clipping, overlap, lie 7 pixels apart, differ
// only in their last rows, or find a pixel changed by the kernel or from outside it.
TEST(KernelChanges, BitCellsPutAgainChangeWhatTheirBarsAndPixelsWould) {
    const uint8_t blank[14] = {};
    struct Step {
        std::string Name;
        std::vector<BitCell> Cells;
        uint16_t Colour = 15, Background = 1;
        ViewPortType View{40, 28, 300, 200, true};
        std::function<void()> Before = [] {};
    };
    const auto face = [&](std::initializer_list<bool> pips) {
        std::vector<BitCell> cells;
        int k = 0;
        for (const bool pip : pips) {
            cells.push_back({static_cast<int16_t>(16 * (k / 3) + 8),
                             static_cast<int16_t>(28 * (k % 3) + 14), pip ? Glyph : blank});
            ++k;
        }
        return cells;
    };
    const auto five = face({1, 0, 1, 0, 1, 0, 1, 0, 1}), two = face({1, 0, 0, 0, 0, 0, 0, 0, 1});
    uint8_t lowerRows[14];  // the glyph with rows 8 to 13 changed, its first eight the same
    std::copy(std::begin(Glyph), std::end(Glyph), lowerRows);
    for (size_t r = 8; r < 14; ++r) lowerRows[r] ^= 0x3C;
    std::vector<BitCell> fiveLower = five;
    for (BitCell& cell : fiveLower)
        if (cell.Rows == Glyph) cell.Rows = lowerRows;
    std::vector<BitCell> close;  // a row of cells 7 pixels apart, each over the one before
    for (int16_t k = 0; k < 6; ++k)
        close.push_back({static_cast<int16_t>(30 + 7 * k), 60, k % 2 == 0 ? Glyph : blank});
    std::vector<BitCell> line;  // a long row of cells
    for (int16_t k = 0; k < 40; ++k)
        line.push_back({static_cast<int16_t>(8 * k), 100, k % 3 == 0 ? blank : Glyph});
    const std::vector<Step> steps = {
        {"a face", five},
        {"the face again", five},
        {"another face", two},
        {"in other colours", two, 14, 2},
        {"back in the first colours", two},
        {"in the background's colour", two, 1, 1},
        {"in the background's colour, again", five, 1, 1},
        {"a pixel changed under a cell drawn before",
         two,
         15,
         1,
         {40, 28, 300, 200, true},
         [] { PutPixel(9, 15, 4); }},
        {"a pixel changed from outside the kernel under a cell drawn before",
         two,
         15,
         1,
         {40, 28, 300, 200, true},
         [] {
             Display.Pixels[(28 + 14 + 5) * 640 + 40 + 8 + 3] = 4;
             MarkChanged({51, 47, 51, 47});
         }},
        {"the face", five},
        {"the face, its pips differing only in their last rows", fiveLower},
        {"the face again", five},
        {"cells 7 pixels apart", close},
        {"cells 7 pixels apart, again", close},
        {"the viewport moved", two, 15, 1, {48, 42, 300, 200, true}},
        {"another face, the viewport moved", five, 15, 1, {48, 42, 300, 200, true}},
        {"clipped through a cell", two, 15, 1, {48, 42, 92, 200, true}},
        {"one cell moved onto the next",
         [&] {
             std::vector<BitCell> cells = two;
             cells[0].Y = 30;
             return cells;
         }()},
        {"overlapping, twice", {{20, 20, Glyph}, {24, 23, blank}, {20, 26, Glyph}}, 15, 1},
        {"overlapping, again", {{20, 20, Glyph}, {24, 23, blank}, {20, 26, Glyph}}, 15, 1},
        {"no cells", {}},
        {"a long line", line},
        {"the long line again", line},
        {"the face", five},
        {"a cell in a new place first, over one drawn before",
         [&] {
             std::vector<BitCell> cells = five;
             cells[0] = {12, 42, Glyph};
             return cells;
         }()},
    };
    // Every step's pixels, and its changed rectangle and dirty flag, put as cells or as bars and
    // pixels (a cell that changed a pixel counts with its part inside the viewport).
    struct Result {
        std::vector<uint8_t> Pixels;
        std::vector<int> Changes;
    };
    const auto run = [&](bool asCells) {
        std::vector<Result> results;
        StartGraphics(VGA);
        Background();
        for (const Step& step : steps) {
            const ViewPortType& v = step.View;
            SetViewPort(v.X1, v.Y1, v.X2, v.Y2, v.Clip);
            step.Before();
            MarkPresented(Display);
            if (asCells) PutBitCells(step.Cells, step.Colour, step.Background);
            PixelRect changed = Display.Changed;
            for (const BitCell& cell : asCells ? std::vector<BitCell>{} : step.Cells) {
                MarkPresented(Display);
                SetFillStyle(SolidFill, step.Background);
                Bar(cell.X, cell.Y, static_cast<int16_t>(cell.X + 7),
                    static_cast<int16_t>(cell.Y + 13));
                for (int16_t r = 0; r < 14; ++r)
                    for (int16_t k = 0; k < 8; ++k)
                        if ((cell.Rows[r] >> (7 - k)) & 1)
                            PutPixel(static_cast<int16_t>(cell.X + k),
                                     static_cast<int16_t>(cell.Y + r), step.Colour);
                const int left = v.X1 + cell.X, top = v.Y1 + cell.Y;
                if (Display.Dirty)
                    graph::Extend(changed, std::max(left, int{v.X1}), std::max(top, int{v.Y1}),
                                  std::min(left + 7, int{v.X2}), std::min(top + 13, int{v.Y2}));
            }
            results.push_back({Display.Pixels,
                               {changed.X1, changed.Y1, changed.X2, changed.Y2,
                                changed.X1 <= changed.X2, asCells ? Display.Dirty : -1}});
        }
        return results;
    };
    const std::vector<Result> cells = run(true), plain = run(false);
    for (size_t k = 0; k < steps.size(); ++k) {
        EXPECT_TRUE(cells[k].Pixels == plain[k].Pixels) << steps[k].Name;
        EXPECT_EQ(std::vector<int>(cells[k].Changes.begin(), cells[k].Changes.begin() + 5),
                  std::vector<int>(plain[k].Changes.begin(), plain[k].Changes.begin() + 5))
            << steps[k].Name;
        EXPECT_EQ(cells[k].Changes[5], cells[k].Changes[4]) << steps[k].Name << ": dirty";
    }
}

// Cells in a row, each put in a call of its own: a glyph again in other colours, and glyphs
// that differ from the one before only in their first or last row, show their own pixels.
TEST(KernelChanges, BitCellsRepeatedInOtherColoursOrRowsShowTheirOwn) {
    uint8_t lastRowOther[14], firstRowOther[14];
    std::copy(std::begin(Glyph), std::end(Glyph), lastRowOther);
    std::copy(std::begin(Glyph), std::end(Glyph), firstRowOther);
    lastRowOther[13] ^= 0x81;
    firstRowOther[0] ^= 0x42;
    struct Put {
        const uint8_t* Rows;
        uint16_t Colour, Background;
    };
    const std::vector<Put> puts = {{Glyph, 14, 1},        {Glyph, 13, 1},         {Glyph, 13, 2},
                                   {lastRowOther, 13, 2}, {firstRowOther, 13, 2}, {Glyph, 13, 2},
                                   {Glyph, 2, 13}};
    StartGraphics(VGA);
    Background();
    for (size_t k = 0; k < puts.size(); ++k) {
        const BitCell cell{static_cast<int16_t>(40 + 8 * k), 60, puts[k].Rows};
        PutBitCells({&cell, 1}, puts[k].Colour, puts[k].Background);
    }
    for (size_t k = 0; k < puts.size(); ++k) {
        for (int r = 0; r < 14; ++r) {
            for (int c = 0; c < 8; ++c) {
                const bool set = (puts[k].Rows[r] >> (7 - c)) & 1;
                EXPECT_EQ(
                    GetPixel(static_cast<int16_t>(40 + 8 * k + c), static_cast<int16_t>(60 + r)),
                    set ? puts[k].Colour : puts[k].Background)
                    << "cell " << k << " row " << r << " column " << c;
            }
        }
    }
}

}  // namespace
}  // namespace platform
