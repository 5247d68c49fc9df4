// The kernel's record of what it changed since the last present, and the text cells' bit rows
// drawn in one pass against the bar and pixels they stand for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graph.h"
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

TEST(KernelChanges, PresentingForgetsTheChangesAndOutsideWritesMeanTheWholeFrame) {
    StartGraphics(VGA);
    EXPECT_EQ(ChangedArea(Display).X2, 639) << "a new screen is all changed";
    MarkPresented(Display);
    EXPECT_FALSE(Display.Dirty);
    EXPECT_GT(ChangedArea(Display).X1, ChangedArea(Display).X2);

    SetFillStyle(SolidFill, 0);
    Bar(10, 10, 20, 20);  // already colour 0: nothing changes
    EXPECT_FALSE(Display.Dirty);
    EXPECT_GT(ChangedArea(Display).X1, ChangedArea(Display).X2);

    Display.Dirty = true;  // pixels set from outside the kernel
    const PixelRect whole = ChangedArea(Display);
    EXPECT_EQ(whole.X1, 0);
    EXPECT_EQ(whole.Y1, 0);
    EXPECT_EQ(whole.X2, 639);
    EXPECT_EQ(whole.Y2, 479);
}

// PutBits stands for a solid bar of the background under the glyph's pixels, DrawBits for the
// glyph's pixels alone: the same pixels, and the display counted as drawn exactly when the two
// steps would change a pixel (so the same cell written twice still counts, as the bar erases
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
                            for (int16_t r = 0; r < 14; ++r)
                                for (int16_t k = 0; k < 8; ++k)
                                    if ((Glyph[r] >> (7 - k)) & 1)
                                        PutPixel(static_cast<int16_t>(c.X + k),
                                                 static_cast<int16_t>(c.Y + r), c.Colour);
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

}  // namespace
}  // namespace platform
