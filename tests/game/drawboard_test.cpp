/*
 * Draws the board on three adapters and checks it against stored pictures and at chosen pixels.
 * PrepareBoard opens the screen, derives the cell size, converts the tables to pixels and paints
 * the background, in that order, after which DrawBoard can run. The pixel test then reads
 * positions from the converted tables in Game and tests circle centres, rims and the outline
 * around them.
 */
#include "game/drawboard.h"

#include <gtest/gtest.h>

#include <utility>

#include "game/board.h"
#include "game/graphics_screen.h"

namespace game {
namespace {

// The screen and tables as a new game leaves them just before the board is drawn.
void PrepareBoard(int16_t driver) {
    drawtest::StartScreen(driver);
    Game.GraphDriver = driver;
    // The size comes from the screen just opened: on VGA 639 / 14 gives 45 and 479 / 14 gives 34.
    // ConvertTablesToPixels follows because it works from these values.
    Game.CellWidth = static_cast<int16_t>(platform::GetMaxX() / 14);
    Game.CellHeight = static_cast<int16_t>(platform::GetMaxY() / 14);
    ConvertTablesToPixels();
    platform::SetFillStyle(platform::SolidFill, 7);
    platform::Bar(0, 0, platform::GetMaxX(), platform::GetMaxY());
}

// One adapter with its golden picture and the cell size that PrepareBoard must arrive at.
struct Board {
    int16_t driver;
    const char* golden;
    int16_t cellWidth, cellHeight;
};
constexpr Board Boards[] = {{platform::VGA, "board_vga", 45, 34},
                            {platform::EGA, "board_ega", 45, 24},
                            {platform::HercMono, "board_herc", 51, 24}};

TEST(DrawBoard, MatchesGoldenPictures) {
    for (const Board& b : Boards) {
        PrepareBoard(b.driver);
        DrawBoard();
        EXPECT_EQ(drawtest::CompareGolden(b.golden), "");
    }
}

TEST(DrawBoard, CirclesColoursAndOutline) {
    for (const Board& b : Boards) {
        SCOPED_TRACE(b.golden);
        PrepareBoard(b.driver);
        DrawBoard();
        ASSERT_EQ(Game.CellWidth, b.cellWidth);
        ASSERT_EQ(Game.CellHeight, b.cellHeight);
        const bool mono = b.driver == platform::HercMono;
        // A monochrome pixel is only lit or dark, so white and grey both read as 1 there.
        const uint8_t white = mono ? 1 : 15, grey = mono ? 1 : 7;
        // On VGA a 45 by 34 cell gives radii 15 and 11.
        const int rx = b.cellWidth / 3, ry = b.cellHeight / 3;
        for (int square = 1; square <= 40; ++square) {
            const Point c = Game.TrackSquares[square];
            // Squares 1, 11, 21 and 31 are the entries; 31 / 10 + 1 picks the colour of player 4.
            const bool entry = square % 10 == 1;
            const uint8_t centre = drawtest::At(c.X, c.Y);
            if (!entry) {
                EXPECT_EQ(centre, white) << square;
            }
            if (entry && !mono) {
                EXPECT_EQ(centre, PlayerColour[square / 10 + 1]) << square;
            }
        }
        // The player cells: solid colours, or on the monochrome adapter patterns with both
        // lit and dark pixels inside.
        for (int p = 1; p <= 4; ++p) {
            for (int t = 1; t <= 4; ++t) {
                for (const Point c : {Game.StartCells[p][t], Game.HomeCells[p][t]}) {
                    int lit = 0, dark = 0;
                    // The 9 by 5 block lies well inside the smallest circle, whose radii are 15
                    // and 8, so no rim pixel is counted.
                    for (int dy = -2; dy <= 2; ++dy) {
                        for (int dx = -4; dx <= 4; ++dx) {
                            const uint8_t v = drawtest::At(c.X + dx, c.Y + dy);
                            if (!mono) {
                                EXPECT_EQ(v, PlayerColour[p]);
                            }
                            (v ? lit : dark)++;
                        }
                    }
                    // A rim three pixels thick around corners at x +- (rx - 1), y +- (ry - 1).
                    for (const auto& [dx, dy] : {std::pair{rx, 0}, std::pair{-rx, 0},
                                                 std::pair{0, ry}, std::pair{0, -ry}}) {
                        EXPECT_EQ(drawtest::At(c.X + dx, c.Y + dy), 0);
                        // The scaling moves the probe one pixel further out: for rx 15, 15 * 16 /
                        // 15 is 16, while a zero offset stays zero. Together with the black pixel
                        // at rx this fixes the rim's outer edge.
                        EXPECT_EQ(drawtest::At(c.X + dx * (rx + 1) / rx, c.Y + dy * (ry + 1) / ry),
                                  grey);
                    }
                    if (mono) {
                        EXPECT_TRUE(lit > 0 && dark > 0) << p << "," << t;
                    }
                }
            }
        }
        // The centre cell keeps the background; the outline runs between squares 2 and 3.
        EXPECT_EQ(drawtest::At(7 * b.cellWidth, 7 * b.cellHeight), grey);
        // Halfway between the two squares the probe is clear of both circles and meets only the
        // connecting line. Black on both sides of the row and grey two above it fix the line's
        // upper edge.
        const int gap = (Game.TrackSquares[2].X + Game.TrackSquares[3].X) / 2;
        const int row = Game.TrackSquares[2].Y;
        EXPECT_EQ(drawtest::At(gap, row - 1), 0);
        EXPECT_EQ(drawtest::At(gap, row + 1), 0);
        EXPECT_EQ(drawtest::At(gap, row - 2), grey);
    }
}

}  // namespace
}  // namespace game
