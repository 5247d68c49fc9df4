#include "game/figures.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "game/board.h"
#include "game/graphics_screen.h"

namespace game {
namespace {

using Pixel = std::pair<int, int>;

std::set<Pixel> Lit() {
    std::set<Pixel> lit;
    for (int y = 0; y < platform::Display.Height; ++y) {
        for (int x = 0; x < platform::Display.Width; ++x) {
            if (drawtest::At(x, y) != 0) lit.insert({x, y});
        }
    }
    return lit;
}

// A figure drawn at (100, 60) on an empty full screen of the adapter.
std::set<Pixel> DrawFigure(int16_t driver, uint16_t colour) {
    drawtest::StartScreen(driver);
    Game.GraphDriver = driver;
    TitleFigure(100, 60, colour);
    return Lit();
}

TEST(TitleFigure, SidesPassThroughTheirPoints) {
    struct Case {
        int i;  // the side's point i lies at y = 60 + 20 + 2i
        int16_t left;
    };
    for (const Case& c : {Case{10, 87}, Case{20, 99}, Case{31, 105}, Case{85, 39}}) {
        EXPECT_EQ(FigureSide(100, c.i / 20.0), c.left) << c.i;
    }
    EXPECT_EQ(FigureSide(100, 1.0), 99);  // where the pen starts, at y = 120
    EXPECT_EQ(FigureSide(0, 1.5), 5);     // the neck
    EXPECT_EQ(FigureSide(0, 0.5), -13);
    EXPECT_EQ(FigureSide(0, 4.25), -61);

    const std::set<Pixel> lit = DrawFigure(platform::VGA, 4);
    for (const Pixel& p : {Pixel{87, 100}, Pixel{99, 120}, Pixel{105, 142}, Pixel{39, 250},
                           Pixel{153, 100}, Pixel{141, 120}, Pixel{135, 142}, Pixel{201, 250}}) {
        EXPECT_EQ(drawtest::At(p.first, p.second), 4) << p.first << "," << p.second;
    }
}

TEST(TitleFigure, SidesMirroredAndBodyFilled) {
    const std::set<Pixel> lit = DrawFigure(platform::VGA, 4);
    // The two sides are mirror images about x + 20 = 120 (the ellipses' corners are not).
    for (int i = 10; i <= 85; ++i) {
        const int left = FigureSide(100, i / 20.0), y = 80 + 2 * i;
        EXPECT_TRUE(lit.count({left, y}) && lit.count({240 - left, y})) << i;
    }
    for (const Pixel& p : lit) {
        ASSERT_EQ(drawtest::At(p.first, p.second), 4);
        ASSERT_TRUE(p.second >= 60 - 39 && p.second <= 60 + 239) << p.second;
        ASSERT_TRUE(p.first >= 120 - 85 && p.first <= 120 + 85) << p.first;
    }
    // Inside: head, neck, body and base; outside: beside the neck and below the base.
    for (const Pixel& p :
         {Pixel{120, 70}, Pixel{120, 143}, Pixel{110, 170}, Pixel{50, 260}, Pixel{120, 298}}) {
        EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
    }
    for (const Pixel& p : {Pixel{95, 143}, Pixel{145, 143}, Pixel{120, 301}, Pixel{60, 200}}) {
        EXPECT_FALSE(lit.count(p)) << p.first << "," << p.second;
    }
}

TEST(TitleFigure, MonochromeFillStopsAtTheOutline) {
    const std::set<Pixel> colour = DrawFigure(platform::EGA, 4);
    const std::set<Pixel> mono = DrawFigure(platform::HercMono, 4);
    EXPECT_EQ(mono, colour);
}

TEST(TitleFigure, TitleScreenFiguresStayInTheirWindow) {
    for (int16_t driver : {platform::VGA, platform::EGA, platform::HercMono}) {
        SCOPED_TRACE(driver);
        drawtest::StartScreen(driver);
        Game.GraphDriver = driver;
        const int right = platform::GetMaxX() - 8,
                  bottom = (platform::GetMaxY() + 1) / 14 * 14 - 15;
        platform::SetViewPort(8, 14, static_cast<int16_t>(right), static_cast<int16_t>(bottom),
                              true);
        TitleFigure(100, 60, 4);
        TitleFigure(static_cast<int16_t>(platform::GetMaxX() - 150), 60, 2);
        const std::set<Pixel> lit = Lit();
        for (const Pixel& p : lit) {
            ASSERT_TRUE(p.first >= 8 && p.first <= right && p.second >= 14 && p.second <= bottom);
        }
        // Both figures are filled: their necks are lit, the gap between them is not.
        EXPECT_TRUE(lit.count({8 + 120, 14 + 143}));
        EXPECT_TRUE(lit.count({8 + platform::GetMaxX() - 130, 14 + 143}));
        EXPECT_FALSE(lit.count({platform::GetMaxX() / 2, 14 + 143}));
    }
}

}  // namespace
}  // namespace game
