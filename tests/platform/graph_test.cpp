/*
 * Drives the drawing calls and compares the pixels they leave in Display with sets, formulas or a
 * second encoder written out here. The fixture opens VGA on a fresh machine, and a test may start
 * another adapter over it. Drawing coordinates are relative to the viewport, while Lit and At read
 * Display by absolute position, so a test with a moved viewport has to add its corner.
 * SetGraphMode serves as the reset between cases: it blanks the screen and restores the default
 * viewport, colour, styles and write mode, so these must be set after it.
 */
#include "platform/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/graph_screen.h"

namespace platform {
namespace {

using Pixel = std::pair<int, int>;

using graphtest::StartGraphics;

// Absolute positions of every pixel that is not colour 0.
std::set<Pixel> Lit() {
    // Walks the whole screen, so the set also shows stray pixels far from the figure. Comparing it
    // for equality therefore proves both what was drawn and what was left alone.
    std::set<Pixel> lit;
    for (int y = 0; y < Display.Height; ++y) {
        for (int x = 0; x < Display.Width; ++x) {
            if (Display.Pixels[y * Display.Width + x] != 0) lit.insert({x, y});
        }
    }
    return lit;
}

// Reads the stored value at an absolute position, ignoring the viewport, unlike GetPixel. There is
// no range check, so x and y must lie on the screen.
uint8_t At(int x, int y) {
    return Display.Pixels[y * Display.Width + x];
}

// Fills the screen with a fixed noise of all colours of the mode.
void Noise() {
    // A fixed seed gives the same noise on each run, so a failing pixel can be reproduced.
    uint32_t v = 12345;
    for (uint8_t& p : Display.Pixels) {
        // The multiplication is meant to overflow: unsigned 32-bit arithmetic wraps, which is the
        // modulus of this generator.
        v = v * 1103515245 + 12345;
        // The low bits of such a generator repeat after short periods, so the value comes from bit
        // 16 upwards. The remainder keeps it within the mode: 0 to 1 with one plane, 0 to 15 with
        // four, 0 to 255 with eight.
        p = static_cast<uint8_t>((v >> 16) % (1u << Display.Planes));
    }
    // The loop writes into Pixels directly, past the drawing calls that would record a change, so
    // the whole screen is reported here. The corners are inclusive, hence the minus ones.
    MarkChanged({0, 0, Display.Width - 1, Display.Height - 1});
}

// With RUBAVEC_DUMP_DIR set, writes the screen as a PPM picture for looking at.
void Dump(const std::string& name) {
    // Without the variable this returns at once, so ordinary runs write no files.
    const char* dir = std::getenv("RUBAVEC_DUMP_DIR");
    if (dir == nullptr) return;
    std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << Display.Width << " " << Display.Height << "\n255\n";
    for (uint8_t p : Display.Pixels) {
        // With one plane a lit pixel takes MonoColour whatever its value. Otherwise the low four
        // bits pick from the palette, so in an eight-plane mode value 17 is shown as colour 1.
        const Rgb c = Display.Planes == 1 ? (p ? MonoColour : Palette[0]) : Palette[p & 15];
        out.put(static_cast<char>(c.R)).put(static_cast<char>(c.G)).put(static_cast<char>(c.B));
    }
}

// Each test starts from a newly opened VGA screen. The detected adapter and the backend outlive a
// test, so TearDown puts both back; otherwise the detection test's HercMono would carry over to
// whatever runs next.
class Graph : public ::testing::Test {
  protected:
    void SetUp() override { StartGraphics(VGA); }
    void TearDown() override {
        SetDetectedAdapter(VGA);
        SetBackend(nullptr);
    }
};

TEST_F(Graph, InitGraphSetsUpEachAdapter) {
    struct Case {
        int16_t driver, mode, width, height, maxColour;
    };
    // Each row gives the driver, the mode InitGraph is to choose for it, the size in pixels and
    // the highest colour, which is also the initial drawing colour.
    for (const Case& c :
         {Case{VGA, 2, 640, 480, 15}, Case{EGA, 1, 640, 350, 15}, Case{EGA64, 1, 640, 350, 15},
          Case{EGAMono, 3, 640, 350, 1}, Case{HercMono, 0, 720, 348, 1}, Case{MCGA, 5, 640, 480, 1},
          Case{CGA, 4, 640, 200, 1}, Case{IBM8514, 1, 1024, 768, 255}, Case{ATT400, 5, 640, 400, 1},
          Case{PC3270, 0, 720, 350, 1}}) {
        SCOPED_TRACE(c.driver);
        // Mode starts at 99, which no row expects, so the check on it passes only if InitGraph has
        // written its own choice there.
        int16_t driver = c.driver, mode = 99;
        InitGraph(driver, mode, "");
        EXPECT_EQ(GraphResult(), grOk);
        EXPECT_EQ(driver, c.driver);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(GetMaxX(), c.width - 1);
        EXPECT_EQ(GetMaxY(), c.height - 1);
        // The screen holds one byte per pixel whatever the number of planes, so HercMono takes 720
        // * 348 = 250560 bytes although its pixels are only 0 or 1.
        EXPECT_EQ(Display.Pixels.size(), static_cast<size_t>(c.width * c.height));
        EXPECT_EQ(GetColor(), c.maxColour);
        // This one is an ASSERT because the next line dereferences the result.
        ASSERT_NE(FindAdapter(c.driver), nullptr);
        // Looking an adapter up by its name must lead to the very same entry as looking it up by
        // number, so pointers are compared.
        EXPECT_EQ(FindAdapter(FindAdapter(c.driver)->Name), FindAdapter(c.driver));
    }
}

TEST_F(Graph, InitGraphDetectsAndReportsFailures) {
    SetDetectedAdapter(HercMono);
    // Detect is replaced through the reference by the adapter found, which is why driver is
    // checked after the call.
    int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_EQ(driver, HercMono);
    EXPECT_EQ(GetMaxX(), 719);

    for (int16_t bad : {int16_t{11}, int16_t{-3}, int16_t{100}}) {
        // A failed call overwrites driver with the error code, so it has to be set anew on each
        // round.
        driver = bad;
        InitGraph(driver, mode, "");
        EXPECT_EQ(driver, grInvalidDriver);
        EXPECT_EQ(GraphResult(), grInvalidDriver);
        EXPECT_EQ(GraphResult(), grOk) << "reading the result clears it";
    }

    // Here the driver number is valid but the backend refuses to open a screen, which gives a
    // different error from an unknown number. The new backend must be in place before InitGraph is
    // called.
    SetBackend(MakeStillBackend(false));
    driver = VGA;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grNotDetected);
    EXPECT_EQ(driver, grNotDetected);
}

TEST_F(Graph, SetGraphModeClearsScreenAndResetsState) {
    // Moves each piece of state away from its default and puts pixels on the screen, so that a
    // reset which misses one of them shows up below.
    SetViewPort(10, 10, 100, 100, false);
    MoveTo(5, 6);
    SetColor(3);
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetFillStyle(HatchFill, 4);
    SetWriteMode(XorPut);
    Bar(0, 0, 50, 50);
    SetGraphMode(2);
    EXPECT_TRUE(Lit().empty());
    ViewPortType v;
    GetViewSettings(v);
    EXPECT_EQ(v.X1, 0);
    EXPECT_EQ(v.Y1, 0);
    EXPECT_EQ(v.X2, 639);
    EXPECT_EQ(v.Y2, 479);
    EXPECT_TRUE(v.Clip);
    EXPECT_EQ(GetX(), 0);
    EXPECT_EQ(GetY(), 0);
    EXPECT_EQ(GetColor(), 15);
    // Copy mode, thin solid lines and a solid white fill are back.
    Line(0, 0, 2, 0);
    // Three pixels in one row show that the thickness is back to one: a thick line would also
    // light row 1.
    EXPECT_EQ(Lit(), (std::set<Pixel>{{0, 0}, {1, 0}, {2, 0}}));
    Line(0, 0, 2, 0);
    // The same line is drawn a second time. Had exclusive-or survived the mode change, 15 ^ 15
    // would have left 0 here.
    EXPECT_EQ(At(1, 0), 15);
    Bar(0, 5, 15, 5);
    // Sixteen neighbouring pixels span two repeats of an eight-pixel pattern, so a leftover hatch
    // or colour 4 could not pass.
    for (int x = 0; x <= 15; ++x) EXPECT_EQ(At(x, 5), 15);
}

TEST_F(Graph, ViewportMakesCoordinatesRelativeAndClips) {
    // The corners are inclusive: this viewport is ten pixels wide and ten high, so relative 9 is
    // the last position inside and 10 the first outside.
    SetViewPort(100, 50, 109, 59, true);
    EXPECT_EQ(GetX(), 0);
    PutPixel(0, 0, 4);
    PutPixel(9, 9, 5);
    PutPixel(10, 0, 6);  // clipped
    PutPixel(-1, 0, 6);  // clipped
    EXPECT_EQ(At(100, 50), 4);
    EXPECT_EQ(At(109, 59), 5);
    EXPECT_EQ(GetPixel(0, 0), 4);
    // A negative position reaches left of and above the viewport: relative (-100, -50) is absolute
    // (0, 0).
    EXPECT_EQ(GetPixel(-100, -50), 0);
    // The line overhangs both sides on relative row 5, which is absolute row 55. The bar after it
    // ends at relative row 2, so it cannot cover up a gap in the line.
    Line(-20, 5, 30, 5);
    Bar(-1000, -1000, 1000, 2);
    std::set<Pixel> inside;
    for (const Pixel& p : Lit()) {
        EXPECT_TRUE(p.first >= 100 && p.first <= 109 && p.second >= 50 && p.second <= 59);
    }
    // Clipping must cut the line exactly at the viewport's sides: all ten columns are lit, the
    // first and the last included.
    for (int x = 100; x <= 109; ++x) EXPECT_EQ(At(x, 55), 15);
}

TEST_F(Graph, InvalidViewportIsRefused) {
    SetViewPort(10, 20, 30, 40, true);
    MoveTo(3, 3);
    struct Case {
        int16_t x1, y1, x2, y2;
    };
    // The first two cases have corners reversed by one pixel. The others lie one pixel off the
    // screen on the left, top, right and bottom in turn.
    for (const Case& c : {Case{31, 20, 30, 40}, Case{10, 41, 30, 40}, Case{-1, 0, 10, 10},
                          Case{0, -1, 10, 10}, Case{0, 0, 640, 479}, Case{0, 0, 639, 480}}) {
        SetViewPort(c.x1, c.y1, c.x2, c.y2, true);
        // Reading the result also clears it, so each round sees the error of its own call.
        EXPECT_EQ(GraphResult(), grError);
        ViewPortType v;
        GetViewSettings(v);
        EXPECT_EQ(v.X1, 10);
        EXPECT_EQ(v.Y1, 20);
        EXPECT_EQ(v.X2, 30);
        EXPECT_EQ(v.Y2, 40);
        // A refused viewport must leave the current point alone as well, not just the rectangle.
        EXPECT_EQ(GetX(), 3);
    }
    // The full screen is the largest viewport accepted; one more pixel in either direction was
    // refused above.
    SetViewPort(0, 0, 639, 479, true);
    EXPECT_EQ(GraphResult(), grOk);
}

TEST_F(Graph, BadStylesAreRefusedAndTheOldOnesKept) {
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetFillStyle(HatchFill, 3);
    // A thickness that is neither NormWidth nor ThickWidth is refused as a whole, so the earlier
    // thick solid style must still be in force at the end.
    SetLineStyle(SolidLn, 0, 2);
    EXPECT_EQ(GraphResult(), grError);
    SetLineStyle(5, 0, NormWidth);
    EXPECT_EQ(GraphResult(), grError);
    // Both arguments differ from the style in force, so the bar below would betray a refused call
    // that had still taken over the colour.
    SetFillStyle(12, 5);
    EXPECT_EQ(GraphResult(), grError);
    Line(10, 10, 12, 10);
    // Three columns by three rows make nine; a line of normal width would have lit three pixels.
    EXPECT_EQ(Lit().size(), 9u);  // still three pixels thick
    Bar(0, 0, 7, 0);
    // Row 0 of the hatch pattern is solid, so this pixel is lit and shows the colour.
    EXPECT_EQ(At(0, 0), 3);  // still hatch in colour 3
}

TEST_F(Graph, LinesThinAndThick) {
    struct Case {
        int16_t x1, y1, x2, y2, thickness;
        std::set<Pixel> pixels;
    };
    // Positions halfway between two pixels round up in these figures. From (0,0) to (4,2) the line
    // passes y = 0.5 at x = 1 and y = 1.5 at x = 3, and lights rows 1 and 2 there.
    const std::vector<Case> cases = {
        {5, 5, 8, 5, NormWidth, {{5, 5}, {6, 5}, {7, 5}, {8, 5}}},
        {5, 8, 5, 6, NormWidth, {{5, 6}, {5, 7}, {5, 8}}},
        {0, 0, 3, 3, NormWidth, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 4, 2, NormWidth, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {7, 7, 7, 7, NormWidth, {{7, 7}}},
        {7, 7, 7, 7, ThickWidth, {{7, 6}, {7, 7}, {7, 8}}},  // a point widens as a flat line
        {5,
         5,
         7,
         5,
         ThickWidth,
         {{5, 4}, {6, 4}, {7, 4}, {5, 5}, {6, 5}, {7, 5}, {5, 6}, {6, 6}, {7, 6}}},
        {5, 5, 5, 6, ThickWidth, {{4, 5}, {5, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}}},
        // A steep line widens across x, a flat one across y.
        {5,
         5,
         6,
         7,
         ThickWidth,
         {{4, 5}, {5, 5}, {6, 5}, {5, 6}, {6, 6}, {7, 6}, {5, 7}, {6, 7}, {7, 7}}},
        {5,
         5,
         7,
         6,
         ThickWidth,
         {{5, 4}, {5, 5}, {5, 6}, {6, 5}, {6, 6}, {6, 7}, {7, 5}, {7, 6}, {7, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        // Blanks the screen for the next case. It also resets the line style, so SetLineStyle has
        // to follow it.
        SetGraphMode(2);
        SetLineStyle(SolidLn, 0, c.thickness);
        Line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Lit(), c.pixels);
    }
}

TEST_F(Graph, LineToDrawsFromCurrentPointAndMovesIt) {
    MoveTo(2, 2);
    LineTo(4, 2);
    EXPECT_EQ(GetX(), 4);
    EXPECT_EQ(GetY(), 2);
    LineTo(4, 3);
    // The second line starts at (4,2), where the first one ended. A current point left at (2,2)
    // would have lit pixels on a slant instead.
    EXPECT_EQ(Lit(), (std::set<Pixel>{{2, 2}, {3, 2}, {4, 2}, {4, 3}}));
}

TEST_F(Graph, ExclusiveOrInvertsEachPixelOnceAndTwiceRestores) {
    // Static, so that the figures' functions reach them (and a repeated run does not find them
    // at the first run's place on the stack).
    static const PointType square[5] = {{20, 20}, {40, 20}, {40, 30}, {20, 30}, {20, 20}};
    static const PointType zigzag[4] = {{50, 50}, {90, 60}, {55, 70}, {95, 75}};
    struct Figure {
        const char* name;
        void (*draw)();
    };
    // The closed polygon ends on its first point and the open one does not, so both ways of
    // meeting at the ends are covered.
    const Figure figures[] = {
        {"line", [] { Line(3, 100, 200, 140); }},
        {"lineto",
         [] {
             MoveTo(300, 300);
             LineTo(310, 200);
         }},
        {"rectangle", [] { Rectangle(100, 100, 150, 120); }},
        {"closed poly", [] { DrawPoly(5, square); }},
        {"open poly", [] { DrawPoly(4, zigzag); }},
    };
    for (const uint16_t thickness : {NormWidth, ThickWidth}) {
        for (const Figure& f : figures) {
            SCOPED_TRACE(testing::Message() << f.name << " thickness " << thickness);
            // The figure's pixel set, drawn in copy mode on a blank screen.
            SetGraphMode(2);
            SetLineStyle(SolidLn, 0, thickness);
            SetColor(9);
            f.draw();
            // This set is the reference for the exclusive-or pass: the same figure must touch the
            // same pixels in both write modes.
            const std::set<Pixel> figure = Lit();

            Noise();
            const std::vector<uint8_t> before = Display.Pixels;
            // Comes after SetGraphMode, which would have put copy mode back. Style and colour stay
            // as they were for the reference drawing.
            SetWriteMode(XorPut);
            f.draw();
            for (int y = 0; y < Display.Height; ++y) {
                for (int x = 0; x < Display.Width; ++x) {
                    const uint8_t was = before[y * Display.Width + x];
                    // A pixel shared by two edges must be inverted once only. A stored 6 becomes 6
                    // ^ 9 = 15; visited twice, it would be 6 again and the corner would look
                    // undrawn.
                    ASSERT_EQ(At(x, y), figure.count({x, y}) ? was ^ 9 : was) << x << "," << y;
                }
            }
            f.draw();
            // Inverting the same set a second time cancels the first, so the noise must come back
            // byte for byte.
            EXPECT_EQ(Display.Pixels, before);
        }
    }
}

TEST_F(Graph, TwoColourModesDrawEveryColourLit) {
    // Replaces the fixture's VGA screen with a two-colour one.
    StartGraphics(HercMono);
    PutPixel(0, 0, 4);
    PutPixel(1, 0, 0);
    SetColor(14);
    Line(0, 1, 3, 1);
    SetFillStyle(SolidFill, 2);
    Bar(0, 2, 1, 2);
    // Colour 4 has its lowest bit clear, so masking the colour to one plane would store 0. The
    // expected 1 shows that a colour other than 0 is stored as lit.
    EXPECT_EQ(At(0, 0), 1);
    EXPECT_EQ(At(1, 0), 0);
    for (int x = 0; x <= 3; ++x) EXPECT_EQ(At(x, 1), 1);
    EXPECT_EQ(At(1, 2), 1);
    SetWriteMode(XorPut);
    // The line is two pixels longer than the one already there: columns 0 to 3 go from 1 to 0, and
    // columns 4 and 5 from 0 to 1.
    Line(0, 1, 5, 1);
    for (int x = 0; x <= 3; ++x) EXPECT_EQ(At(x, 1), 0);
    EXPECT_EQ(At(4, 1), 1);
    EXPECT_EQ(At(5, 1), 1);
}

TEST_F(Graph, BarPatternsAreAnchoredToScreenPixels) {
    // Interleave: rows alternate 11001100 and 00110011 from absolute x = 0.
    SetViewPort(3, 5, 639, 479, true);
    // Over noise, the gaps of the pattern show whether the bar paints them in colour 0 or leaves
    // them as they were.
    Noise();
    SetFillStyle(InterleaveFill, 12);
    Bar(20, 10, 0, 0);  // reversed corners fill the same box
    // The viewport's corner (3, 5) is added to the bar's 0 to 20 and 0 to 10, giving columns 3 to
    // 23 and rows 5 to 15.
    for (int y = 5; y <= 15; ++y) {
        for (int x = 3; x <= 23; ++x) {
            // Even rows light the first two of each four columns, odd rows the last two, counted
            // from the screen's edge. Column 4 is therefore on in row 6 and off in row 5, though
            // the bar itself starts at column 3.
            const bool on = ((y & 1) == 0) == ((x & 3) < 2);
            ASSERT_EQ(At(x, y), on ? 12 : 0) << x << "," << y;
        }
    }
    struct Case {
        uint16_t pattern;
        int x, y;
        bool on;
    };
    for (const Case& c :
         {Case{LineFill, 0, 0, true}, Case{LineFill, 0, 2, false}, Case{HatchFill, 1, 1, false},
          Case{HatchFill, 4, 1, true}, Case{HatchFill, 5, 4, true}, Case{SlashFill, 0, 0, true},
          Case{SlashFill, 3, 0, false}, Case{SlashFill, 7, 1, true}, Case{EmptyFill, 0, 0, false},
          Case{SolidFill, 5, 5, true}}) {
        // The bar now starts at the screen's corner, so x and y in a case are directly the column
        // and row within the pattern.
        SetViewPort(0, 0, 639, 479, true);
        SetFillStyle(c.pattern, 6);
        Bar(0, 0, 7, 7);
        // Pixels that are off are painted 0, so each bar wipes out the one before it and no
        // clearing is needed between cases.
        EXPECT_EQ(At(c.x, c.y), c.on ? 6 : 0) << c.pattern << " at " << c.x << "," << c.y;
    }
}

TEST_F(Graph, BarsKeepThePixelsBesideThemInTheirGroupsOfEight) {
    struct Case {
        int16_t x1, x2;
    };
    // The spans cover part of one group, parts of two, a whole group, a single pixel, partial ends
    // around whole groups, and two whole groups.
    for (const Case& c : {Case{3, 5}, Case{2, 12}, Case{0, 7}, Case{8, 8}, Case{5, 30}, Case{9, 23},
                          Case{16, 31}}) {
        Noise();
        const std::vector<uint8_t> before = Display.Pixels;
        SetFillStyle(InterleaveFill, 12);
        Bar(c.x1, 10, c.x2, 12);
        // Looks one row above and below the bar, and columns up to 40, past the widest bar's end
        // at 31, to catch writes that spill over.
        for (int y = 9; y <= 13; ++y) {
            for (int x = 0; x <= 40; ++x) {
                const bool inside = x >= c.x1 && x <= c.x2 && y >= 10 && y <= 12;
                const bool on = ((y & 1) == 0) == ((x & 3) < 2);
                // Inside the bar both lit and unlit pattern pixels are replaced; outside it the
                // noise must be unchanged.
                ASSERT_EQ(At(x, y), inside ? (on ? 12 : 0) : before[y * Display.Width + x])
                    << c.x1 << ".." << c.x2 << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(Graph, FillPolyFillsInteriorAndOutlines) {
    SetColor(1);
    SetFillStyle(SolidFill, 14);
    // The last point does not repeat the first. FillPoly has to close the outline itself, and the
    // left edge checked below is that closing edge.
    const PointType triangle[3] = {{10, 10}, {30, 10}, {10, 30}};
    FillPoly(3, triangle);
    Dump("fillpoly");
    EXPECT_EQ(At(15, 15), 14);
    EXPECT_EQ(At(12, 25), 14);
    EXPECT_EQ(At(20, 10), 1);  // top edge
    EXPECT_EQ(At(10, 20), 1);  // left edge
    // The slanted edge runs through the points with x + y = 40, such as (20, 20), and the outline
    // is drawn over the fill.
    EXPECT_EQ(At(20, 20), 1);  // hypotenuse
    EXPECT_EQ(At(25, 25), 0);  // outside
    EXPECT_EQ(At(9, 15), 0);
    for (const Pixel& p : Lit()) {
        EXPECT_TRUE(p.first >= 10 && p.second >= 10 && p.first + p.second <= 40);
    }
}

// A polygon fills the same pixels wherever it stands: its edges' crossings are exact, so one
// that falls on a half pixel rounds alike at every place (in floating point it did not).
TEST_F(Graph, PolygonsFillTheSamePixelsWhereverTheyStand) {
    const std::vector<std::vector<PointType>> shapes = {
        {{3, 34}, {13, 11}, {2, 33}},  // its left edge crosses row 26 at 5.5 exactly
        {{11, 0}, {0, 22}, {30, 22}},
        {{6, 0}, {13, 3}, {8, 9}, {20, 17}, {0, 11}},
    };
    SetLineStyle(4, 0x0000, NormWidth);  // an outline of no pixels: the fill alone is seen
    for (size_t k = 0; k < shapes.size(); ++k) {
        std::set<Pixel> first;
        // Steps of 7 bring each shape to all eight positions within a group of eight pixels. The
        // last x is 595 and the widest shape reaches 30 further, to 625, so nothing is cut off by
        // the screen.
        for (int16_t x = 0; x < 600; x += 7) {
            for (int16_t y : {int16_t{0}, int16_t{301}}) {
                // Clears with a bar because SetGraphMode would also restore the solid line style,
                // and the outline would then hide the fill's edge.
                SetFillStyle(SolidFill, 0);
                Bar(0, 0, 639, 479);
                SetFillStyle(SolidFill, 14);
                std::vector<PointType> moved = shapes[k];
                for (PointType& p : moved)
                    p = {static_cast<int16_t>(p.X + x), static_cast<int16_t>(p.Y + y)};
                FillPoly(static_cast<uint16_t>(moved.size()), moved.data());
                std::set<Pixel> lit;
                // Shifted back to the shape's own coordinates, sets taken at different places can
                // be compared directly.
                for (const Pixel& p : Lit()) lit.insert({p.first - x, p.second - y});
                // The fill at the first place becomes the reference for the later ones.
                if (first.empty()) first = lit;
                ASSERT_EQ(lit, first) << "shape " << k << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(Graph, FloodFillStopsAtBorder) {
    struct Case {
        uint16_t pattern;
        uint8_t rows[8];  // the pattern's bytes, to check the filled pixels against
    };
    for (const Case& c : {Case{SolidFill, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                          Case{HatchFill, {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
                          Case{InterleaveFill, {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}}}) {
        SCOPED_TRACE(c.pattern);
        SetGraphMode(2);
        SetColor(4);
        Rectangle(10, 10, 40, 30);
        Rectangle(20, 15, 25, 20);  // an island inside
        PutPixel(100, 100, 7);
        // The fill colour is the border colour: painted pixels must not count as border.
        SetFillStyle(c.pattern, 4);
        FloodFill(12, 12, 4);
        for (int y = 11; y <= 29; ++y) {
            for (int x = 11; x <= 39; ++x) {
                // The island's outline and inside are left out here; its middle is checked after
                // the loop.
                if (x >= 20 && x <= 25 && y >= 15 && y <= 20) continue;
                // The top bit of a pattern byte is the leftmost pixel. For hatch at (12, 13), row
                // 13 & 7 = 5 gives 0x88, column 12 & 7 = 4 shifts it by 3 to 0x11, and the low bit
                // 1 means lit.
                const bool on = (c.rows[y & 7] >> (7 - (x & 7))) & 1;
                ASSERT_EQ(At(x, y), on ? 4 : 0) << x << "," << y;
            }
        }
        EXPECT_EQ(At(22, 17), 0) << "island stays empty";
        for (const Pixel& p : Lit()) {
            const bool inRectangle =
                p.first >= 10 && p.first <= 40 && p.second >= 10 && p.second <= 30;
            // Apart from the lone pixel put at (100, 100), anything lit outside the rectangle
            // means that the fill has leaked.
            EXPECT_TRUE(inRectangle || (p == Pixel{100, 100})) << p.first << "," << p.second;
        }
    }
}

// A two-colour mode stores an outline drawn in colour 4 as lit pixels, and a fill bounded by
// colour 4 stops at them; on VGA a border of another colour does not stop it.
TEST_F(Graph, FloodFillBorderIsTheColourAsStored) {
    struct Case {
        int16_t driver;
        uint16_t border;
        bool stops;
    };
    for (const Case& c : {Case{MCGA, 4, true}, Case{EGAMono, 4, true}, Case{HercMono, 4, true},
                          Case{HercMono, 1, true}, Case{VGA, 4, true}, Case{VGA, 5, false}}) {
        SCOPED_TRACE(c.driver);
        StartGraphics(c.driver);
        SetColor(4);
        Rectangle(10, 10, 40, 30);
        // Filling in another colour than the outline's keeps the two apart on VGA; in the
        // two-colour modes both are stored as 1.
        SetFillStyle(SolidFill, 2);
        FloodFill(20, 20, c.border);
        EXPECT_NE(At(20, 20), 0);
        // Both positions lie outside the rectangle, one on each side of it. With border 5 on VGA
        // no pixel of that colour exists, so the fill passes the outline and reaches them.
        EXPECT_EQ(At(5, 5) != 0, !c.stops);
        EXPECT_EQ(At(100, 100) != 0, !c.stops);
    }
}

TEST_F(Graph, FloodFillSeedOutsideOrOnBorderDoesNothing) {
    SetColor(4);
    Rectangle(10, 10, 40, 30);
    // Seeds are relative to this corner, so (5, 5) is absolute (10, 10), a corner of the
    // rectangle, and column 46 is absolute 51, one past the viewport.
    SetViewPort(5, 5, 50, 50, true);
    const std::vector<uint8_t> before = Display.Pixels;
    SetFillStyle(SolidFill, 2);
    FloodFill(5, 5, 4);    // on the border
    FloodFill(-1, 10, 4);  // left of the viewport
    FloodFill(46, 10, 4);  // right of it
    FloodFill(10, 32000, 4);
    EXPECT_EQ(Display.Pixels, before);
    // Seeded outside the rectangle, the fill stays inside the viewport.
    FloodFill(0, 0, 4);
    for (const Pixel& p : Lit()) {
        EXPECT_TRUE(p.first >= 5 && p.first <= 50 && p.second >= 5 && p.second <= 50);
    }
    EXPECT_EQ(At(5, 5), 2);
    EXPECT_EQ(At(50, 50), 2);
    // The fill flows around the rectangle, whose outline keeps the inside blank.
    EXPECT_EQ(At(20, 20), 0);
}

TEST_F(Graph, ImageSizeCountsPlanesAndRows) {
    struct Case {
        int16_t driver;
        int16_t x1, y1, x2, y2;
        uint16_t size;
    };
    // A size is 4 header bytes plus rows * planes * bytes per row, with the width rounded up to
    // whole bytes. On VGA, 640 pixels in one row take 4 + 4 * 80 = 324. With 204 rows it is 65284,
    // but 205 rows would need 65604, more than 16 bits hold, so the answer is 0.
    for (const Case& c :
         {Case{VGA, 0, 0, 639, 0, 324}, Case{VGA, 0, 0, 0, 0, 8}, Case{VGA, 7, 3, 0, 0, 4 + 4 * 4},
          Case{VGA, 0, 0, 231, 125, 4 + 126 * 4 * 29}, Case{VGA, 0, 0, 639, 203, 4 + 204 * 320},
          Case{VGA, 0, 0, 639, 204, 0}, Case{VGA, -32768, 0, 32767, 10, 0},
          Case{HercMono, 0, 0, 719, 347, 4 + 348 * 90},
          Case{IBM8514, 0, 0, 15, 1, 4 + 2 * 8 * 2}}) {
        // The size depends on the number of planes, so the adapter must be open before it is asked
        // for.
        StartGraphics(c.driver);
        EXPECT_EQ(ImageSize(c.x1, c.y1, c.x2, c.y2), c.size)
            << c.driver << ": " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(Graph, GetImageAndPutImageRoundTrip) {
    Noise();
    const uint16_t size = ImageSize(5, 7, 37, 20);
    std::vector<uint8_t> image(size);
    GetImage(5, 7, 37, 20, image);
    // The header stores width and height less one, low byte first: 37 - 5 = 32 and 20 - 7 = 13.
    EXPECT_EQ(image[0] | image[1] << 8, 32);
    EXPECT_EQ(image[2] | image[3] << 8, 13);
    std::vector<uint8_t> original;
    for (int y = 7; y <= 20; ++y)
        for (int x = 5; x <= 37; ++x) original.push_back(At(x, y));

    SetViewPort(100, 100, 639, 479, true);
    // PutImage follows the viewport: (10, 20) from the corner (100, 100) is absolute (110, 120),
    // and 33 by 14 pixels end at (142, 133).
    PutImage(10, 20, image, CopyPut);
    std::vector<uint8_t> copied;
    for (int y = 120; y <= 133; ++y)
        for (int x = 110; x <= 142; ++x) copied.push_back(At(x, y));
    EXPECT_EQ(copied, original);

    const std::vector<uint8_t> before = Display.Pixels;
    PutImage(200, 200, image, XorPut);
    // Makes sure the first call really drew something, as the restoring check would also pass if
    // neither call did anything.
    EXPECT_NE(Display.Pixels, before);
    PutImage(200, 200, image, XorPut);
    EXPECT_EQ(Display.Pixels, before);
}

TEST_F(Graph, ImagesRoundTripAtAnyAlignmentAndEdge) {
    struct Case {
        int16_t driver, x1, y1, x2, y2;
    };
    // Besides widths that do not fill whole bytes, the cases include rectangles that hang over the
    // right and bottom edges or start at negative positions.
    for (const Case& c :
         {Case{VGA, 0, 0, 7, 0}, Case{VGA, 3, 5, 27, 9}, Case{VGA, 9, 1, 100, 3},
          Case{VGA, 630, 470, 700, 500}, Case{VGA, -13, -2, 20, 4}, Case{HercMono, 5, 5, 44, 7},
          Case{HercMono, 3, 3, 4, 3}, Case{IBM8514, 1000, 760, 1030, 770}}) {
        SCOPED_TRACE(testing::Message() << c.driver << ": " << c.x1 << "," << c.y1);
        StartGraphics(c.driver);
        Noise();
        const std::vector<uint8_t> noise = Display.Pixels;
        std::vector<uint8_t> image(ImageSize(c.x1, c.y1, c.x2, c.y2));
        GetImage(c.x1, c.y1, c.x2, c.y2, image);
        // Blanks the noise before the image is put back, so each pixel that matches must have come
        // from the image.
        SetGraphMode(FindAdapter(c.driver)->Mode);
        PutImage(c.x1, c.y1, image, CopyPut);
        for (int y = 0; y < Display.Height; ++y) {
            for (int x = 0; x < Display.Width; ++x) {
                const bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
                ASSERT_EQ(At(x, y), inside ? noise[y * Display.Width + x] : 0) << x << "," << y;
            }
        }
        // What lay beyond the screen comes back as colour 0.
        SetGraphMode(FindAdapter(c.driver)->Mode);
        // At the corner, image columns that were taken from beyond the screen become visible and
        // can be checked.
        PutImage(0, 0, image, CopyPut);
        for (int y = 0; y <= c.y2 - c.y1; ++y) {
            for (int x = 0; x <= c.x2 - c.x1; ++x) {
                // The screen position from which this image pixel was taken; it may lie off the
                // screen.
                const int sx = c.x1 + x, sy = c.y1 + y;
                const bool onScreen =
                    sx >= 0 && sy >= 0 && sx < Display.Width && sy < Display.Height;
                ASSERT_EQ(At(x, y), onScreen ? noise[sy * Display.Width + sx] : 0) << x << "," << y;
            }
        }
    }
}

// Bit `plane` of the pixel at column c of image row r, as the image layout places it.
bool ImageBit(const std::vector<uint8_t>& image, int width, int r, int c, int plane) {
    // A row of one plane is padded to whole bytes, so 33 pixels take 5.
    const size_t rowBytes = static_cast<size_t>(width + 7) / 8;
    // After the header, each image row holds its planes one after another. For width 33 in four
    // planes, row 1, column 10 and plane 2 give 4 + (1 * 4 + 2) * 5 + 1 = 35, and the pixel is bit
    // 5 of that byte.
    const size_t at = 4 + (static_cast<size_t>(r) * Display.Planes + plane) * rowBytes + c / 8;
    return (image[at] >> (7 - c % 8)) & 1;
}

// The image of a rectangle written pixel by pixel, colour 0 off the screen.
std::vector<uint8_t> PlainImage(int x1, int y1, int x2, int y2) {
    const int width = x2 - x1 + 1, height = y2 - y1 + 1;
    const size_t rowBytes = static_cast<size_t>(width + 7) / 8;
    // The buffer starts as zeros and bits are only ever added, so padding bits and pixels off the
    // screen stay 0.
    std::vector<uint8_t> image(4 + height * Display.Planes * rowBytes);
    image[0] = static_cast<uint8_t>(width - 1);
    image[1] = static_cast<uint8_t>((width - 1) >> 8);
    // The height's high byte is left at 0, so a rectangle may have at most 256 rows here.
    image[2] = static_cast<uint8_t>(height - 1);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const int x = x1 + c, y = y1 + r;
            if (x < 0 || y < 0 || x >= Display.Width || y >= Display.Height) continue;
            for (int plane = 0; plane < Display.Planes; ++plane) {
                const size_t at = 4 + (static_cast<size_t>(r) * Display.Planes + plane) * rowBytes;
                // Looks at the mode's planes alone, so higher bits in a stored pixel do not reach
                // the image.
                if ((At(x, y) >> plane) & 1)
                    image[at + c / 8] |= static_cast<uint8_t>(0x80 >> c % 8);
            }
        }
    }
    return image;
}

// GetImage and PutImage against the layout written out pixel by pixel, on rows of one to
// several groups, whole and in part, at the screen's edges and in one, four and eight planes.
TEST_F(Graph, ImageBytesFollowThePixels) {
    struct Case {
        int16_t driver, x1, y1, x2, y2;
    };
    for (const Case& c :
         {Case{VGA, 0, 0, 15, 3}, Case{VGA, 8, 5, 79, 30}, Case{VGA, 3, 2, 21, 9},
          Case{VGA, 5, 1, 60, 4}, Case{VGA, -20, -3, 20, 3}, Case{VGA, 600, 476, 660, 490},
          Case{VGA, 621, 470, 639, 479}, Case{HercMono, 3, 3, 60, 5}, Case{IBM8514, 1, 1, 40, 3},
          Case{IBM8514, 1000, 2, 1040, 4}}) {
        SCOPED_TRACE(testing::Message() << c.driver << ": " << c.x1 << "," << c.y1);
        StartGraphics(c.driver);
        Noise();
        // A pixel with bits beyond the mode's planes gives its planes alone.
        Display.Pixels[std::max<int>(c.y1, 0) * Display.Width + std::max<int>(c.x1, 0)] |= 0xF0;
        std::vector<uint8_t> image(ImageSize(c.x1, c.y1, c.x2, c.y2));
        GetImage(c.x1, c.y1, c.x2, c.y2, image);
        ASSERT_EQ(image, PlainImage(c.x1, c.y1, c.x2, c.y2));
        // Got again, unchanged and with one pixel changed: in the middle, then in the first
        // column and the last, each on a row of its own.
        const int xs[] = {(c.x1 + c.x2) / 2, c.x1, c.x2}, ys[] = {(c.y1 + c.y2) / 2, c.y1, c.y2};
        // Rounds 0 to 2 each compare and then change one pixel; round 3 only compares, to check
        // the last change.
        for (int round = 0; round < 4; ++round) {
            // A filler other than 0 exposes any byte that GetImage fails to write, padding and
            // off-screen bytes included.
            std::vector<uint8_t> again(image.size(), 0xA5);
            GetImage(c.x1, c.y1, c.x2, c.y2, again);
            ASSERT_EQ(again, PlainImage(c.x1, c.y1, c.x2, c.y2)) << "round " << round;
            if (round == 3) break;
            // A rectangle's middle or edge may lie off the screen, so the position is moved to the
            // nearest pixel on it before Pixels is indexed.
            const int x = std::clamp(xs[round], 0, Display.Width - 1);
            const int y = std::clamp(ys[round], 0, Display.Height - 1);
            // Written into Pixels without MarkChanged, so GetImage has to notice the change from
            // the pixels themselves.
            Display.Pixels[y * Display.Width + x] ^= 1;
        }
        // Put back at the screen's corner over a cleared screen, as got and with a byte changed.
        const int width = c.x2 - c.x1 + 1, height = c.y2 - c.y1 + 1;
        for (const bool changed : {false, true}) {
            // Byte 4 is the first after the header: plane 0 of the leftmost eight pixels in row 0.
            // 0x5A is 01011010, which flips that plane in columns 1, 3, 4 and 6.
            if (changed) image[4] ^= 0x5A;
            SetFillStyle(SolidFill, 0);
            Bar(0, 0, GetMaxX(), GetMaxY());
            PutImage(0, 0, image, CopyPut);
            for (int r = 0; r < height; ++r) {
                for (int col = 0; col < width; ++col) {
                    // Rebuilds the pixel from its planes, plane 0 being the lowest bit.
                    int value = 0;
                    for (int plane = 0; plane < Display.Planes; ++plane)
                        value |= ImageBit(image, width, r, col, plane) << plane;
                    ASSERT_EQ(At(col, r), value) << col << "," << r;
                }
            }
        }
    }
}

// Images of one corner in other widths, each got from the pixels as they are, and put back: over
// the pixels it was got from an image changes nothing and the frame stays clean; over a changed
// pixel it changes that one back and the frame is dirty, also on the screen's last row and at
// its right edge, where an image may also lie wholly off the screen.
TEST_F(Graph, ImagesPutBackChangeOnlyWhatDiffers) {
    struct Case {
        int16_t X1, Y1, X2, Y2;
        int ChangedX, ChangedY;  // the pixel changed before the image is put back
    };
    for (const Case& c : {Case{10, 10, 29, 19, 11, 12}, Case{10, 10, 44, 19, 44, 19},
                          Case{10, 10, 13, 19, 13, 10}, Case{600, 470, 639, 479, 620, 479},
                          Case{633, 479, 651, 479, 639, 479}, Case{650, 479, 670, 479, -1, -1}}) {
        SCOPED_TRACE(testing::Message() << c.X1 << "," << c.Y1 << " to " << c.X2 << "," << c.Y2);
        Noise();
        std::vector<uint8_t> image(ImageSize(c.X1, c.Y1, c.X2, c.Y2));
        GetImage(c.X1, c.Y1, c.X2, c.Y2, image);
        ASSERT_EQ(image, PlainImage(c.X1, c.Y1, c.X2, c.Y2));
        const std::vector<uint8_t> screen = Display.Pixels;
        // The noise has left the frame dirty; this makes it clean, so that only the PutImage that
        // follows can dirty it.
        MarkPresented(Display);
        PutImage(c.X1, c.Y1, image, CopyPut);
        EXPECT_EQ(Display.Pixels, screen);
        EXPECT_FALSE(Display.Dirty);
        // A changed position of -1 marks the image that lies wholly off the screen, which has no
        // pixel to change.
        if (c.ChangedX < 0) continue;
        // Exclusive-or with 5 always gives another colour and keeps it within 0 to 15.
        PutPixel(static_cast<int16_t>(c.ChangedX), static_cast<int16_t>(c.ChangedY),
                 static_cast<uint16_t>(At(c.ChangedX, c.ChangedY) ^ 5));
        // PutPixel itself dirtied the frame, so it is marked clean again before the call under
        // test.
        MarkPresented(Display);
        PutImage(c.X1, c.Y1, image, CopyPut);
        EXPECT_EQ(Display.Pixels, screen);
        // The area only has to contain the changed pixel; it may be larger.
        const PixelRect area = ChangedArea(Display);
        EXPECT_TRUE(Display.Dirty && area.X1 <= c.ChangedX && c.ChangedX <= area.X2 &&
                    area.Y1 <= c.ChangedY && c.ChangedY <= area.Y2);
    }
}

TEST_F(Graph, PlainAreasSaveAsPlainPlanes) {
    SetFillStyle(SolidFill, 7);
    Bar(0, 0, 639, 1);
    std::vector<uint8_t> image(ImageSize(0, 0, 639, 1));
    GetImage(0, 0, 639, 1, image);
    for (size_t row = 0; row < 2; ++row) {
        for (size_t plane = 0; plane < 4; ++plane) {
            for (size_t i = 0; i < 80; ++i) {
                // Colour 7 is binary 0111, so planes 0 to 2 are full and plane 3 is empty. A
                // plane's row is 640 / 8 = 80 bytes and four of them make the 320 of an image row.
                ASSERT_EQ(image[4 + row * 320 + plane * 80 + i], plane < 3 ? 0xFF : 0x00);
            }
        }
    }
}

TEST_F(Graph, BadImagesAndBuffersAreRefused) {
    Noise();
    const std::vector<uint8_t> screen = Display.Pixels;
    // Too small a buffer: nothing written into it.
    std::vector<uint8_t> small(ImageSize(0, 0, 9, 9) - 1, 0xA5);
    GetImage(0, 0, 9, 9, small);
    EXPECT_EQ(GraphResult(), grError);
    for (uint8_t b : small) ASSERT_EQ(b, 0xA5);
    // Headers that claim more than the buffer holds, and buffers without a header.
    std::vector<uint8_t> image(ImageSize(0, 0, 9, 9));
    GetImage(0, 0, 9, 9, image);
    std::vector<uint8_t> truncated(image.begin(), image.end() - 1);
    std::vector<uint8_t> huge = image;
    // The header now claims 65536 by 65536 pixels while the buffer is still 84 bytes long.
    huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, 639, 479);
    const std::vector<uint8_t> blank = Display.Pixels;
    PutImage(0, 0, truncated, CopyPut);
    PutImage(0, 0, huge, CopyPut);
    PutImage(0, 0, std::span<const uint8_t>(image.data(), 3), CopyPut);
    PutImage(0, 0, std::span<const uint8_t>(), CopyPut);
    PutImage(0, 0, image, 7);
    // Truncated, oversized and headerless images and an unknown write mode must all draw nothing;
    // a partly drawn image would show on the blank screen.
    EXPECT_EQ(Display.Pixels, blank);
    // Images half off the screen are clipped.
    PutImage(635, 475, image, CopyPut);
    PutImage(-5, -5, image, CopyPut);
    // From (635, 475) only the image's first five columns and rows fit, so the screen's last pixel
    // shows image pixel (4, 4). At (-5, -5) the first five are cut off instead, and (0, 0) shows
    // pixel (5, 5).
    EXPECT_EQ(At(639, 479), screen[4 * 640 + 4]);
    EXPECT_EQ(At(0, 0), screen[5 * 640 + 5]);
}

TEST_F(Graph, HugeAndEmptyShapesStayInsideTheScreen) {
    SetViewPort(200, 200, 300, 300, true);
    SetLineStyle(SolidLn, 0, ThickWidth);
    // The ends are 65535 apart, which does not fit in 16 bits, so the line's arithmetic needs a
    // wider type.
    Line(-32768, -32768, 32767, 32767);
    Rectangle(32767, -32768, -32768, 32767);
    Bar(32767, 32767, -32768, -32768);
    // 65535 is the largest number of points that the 16-bit count can pass.
    std::vector<PointType> points(65535);
    for (size_t i = 0; i < points.size(); ++i) {
        // X jumps between the two extremes, so each edge crosses the whole viewport. 7919 is odd,
        // so multiplying by it modulo 65536 gives each point a different y.
        points[i] = {static_cast<int16_t>(i % 2 ? 32767 : -32768),
                     static_cast<int16_t>((i * 7919) % 65536 - 32768)};
    }
    FillPoly(static_cast<uint16_t>(points.size()), points.data());
    DrawPoly(static_cast<uint16_t>(points.size()), points.data());
    // Counts of 0 and 1 form no polygon, yet the calls must still return without harm.
    FillPoly(0, points.data());
    DrawPoly(0, points.data());
    FillPoly(1, points.data());
    DrawPoly(1, points.data());
    // The seed is absolute (250, 250), in the middle of the viewport, on whatever the polygons
    // have left there.
    FloodFill(50, 50, 3);
    for (const Pixel& p : Lit()) {
        ASSERT_TRUE(p.first >= 200 && p.first <= 300 && p.second >= 200 && p.second <= 300);
    }
    EXPECT_EQ(Display.Pixels.size(), 640u * 480u);
}

TEST_F(Graph, DrawingMarksTheDisplayDirty) {
    // Cleared by hand because opening the screen may already have set it.
    Display.Dirty = false;
    PutPixel(1, 1, 3);
    EXPECT_TRUE(Display.Dirty);
    Display.Dirty = false;
    PutPixel(1, 1, 3);  // nothing changes
    // Writing the colour that a pixel already has must not cause the frame to be shown again.
    EXPECT_FALSE(Display.Dirty);
    Line(0, 5, 5, 5);
    EXPECT_TRUE(Display.Dirty);
}

}  // namespace
}  // namespace platform
