/*
 * Checks the board tables and rules held in the global Game: square numbering, track and home
 * geometry, conversion to pixels, and who plays in each mode. The geometry tests read the tables
 * as grid cells, while the conversion test overwrites them with pixels in place. The tests
 * therefore depend on the reset that the fixture runs before each one, and not on their order.
 * Players, squares and slots count from 1.
 */
#include "game/board.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "game/reset.h"

using namespace game;

namespace {

struct BoardTest : ::testing::Test {
    void SetUp() override { ResetAll(); }
};

// Steps along rows and columns, so 1 means the cells share an edge; a diagonal neighbour gives 2
// and fails the path checks.
int CellDistance(Point a, Point b) {
    return std::abs(a.X - b.X) + std::abs(a.Y - b.Y);
}

}  // namespace

TEST_F(BoardTest, EntryAndLastSquares) {
    const uint8_t entry[5] = {0, 1, 11, 21, 31}, last[5] = {0, 40, 10, 20, 30};
    for (uint8_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(EntrySquare(p), entry[p]) << "player " << int(p);
        EXPECT_EQ(LastSquare(p), last[p]) << "player " << int(p);
    }
}

TEST_F(BoardTest, TrackIsAClosedPathOfNeighbouringCells) {
    std::set<std::pair<int, int>> cells;
    for (int square = 1; square <= 40; ++square) {
        const Point here = Game.TrackSquares[square];
        // The modulo closes the loop: 39 leads to 40, and 40 leads back to 1.
        const Point next = Game.TrackSquares[square % 40 + 1];
        EXPECT_EQ(CellDistance(here, next), 1) << "square " << square;
        EXPECT_TRUE(here.X >= 1 && here.X <= 11 && here.Y >= 1 && here.Y <= 11);
        cells.insert({here.X, here.Y});
    }
    // Adjacency alone would let the path cross itself; 40 distinct cells rule that out.
    EXPECT_EQ(cells.size(), 40u);
    // The entry squares are the outer ends of the left, top, right and bottom arms.
    EXPECT_EQ(Game.TrackSquares[1].X, 1);
    EXPECT_EQ(Game.TrackSquares[11].Y, 1);
    EXPECT_EQ(Game.TrackSquares[21].X, 11);
    EXPECT_EQ(Game.TrackSquares[31].Y, 11);
}

TEST_F(BoardTest, HomeColumnsLeadFromLastSquareToCentre) {
    for (uint8_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(CellDistance(Game.HomeCells[p][1], Game.TrackSquares[LastSquare(p)]), 1);
        for (int slot = 1; slot < 4; ++slot)
            EXPECT_EQ(CellDistance(Game.HomeCells[p][slot], Game.HomeCells[p][slot + 1]), 1);
        EXPECT_EQ(CellDistance(Game.HomeCells[p][4], Point{6, 6}), 1);
    }
}

TEST_F(BoardTest, TablesConvertToPixelsOf640x480) {
    Game.CellWidth = 639 / 14;
    Game.CellHeight = 479 / 14;
    ASSERT_EQ(Game.CellWidth, 45);
    ASSERT_EQ(Game.CellHeight, 34);
    // Copied before the conversion, which replaces the grid values the loops below compare with.
    const GameState grid = Game;
    ConvertTablesToPixels();
    // Column 1 gives (1 + 1) * 45 = 90, and row 5 gives (5 + 1) * 34 = 204.
    EXPECT_EQ(Game.TrackSquares[1].X, 90);
    EXPECT_EQ(Game.TrackSquares[1].Y, 204);
    for (int square = 1; square <= 40; ++square) {
        EXPECT_EQ(Game.TrackSquares[square].X, (grid.TrackSquares[square].X + 1) * 45);
        EXPECT_EQ(Game.TrackSquares[square].Y, (grid.TrackSquares[square].Y + 1) * 34);
    }
    for (int p = 1; p <= 4; ++p) {
        for (int t = 1; t <= 4; ++t) {
            EXPECT_EQ(Game.StartCells[p][t].X, (grid.StartCells[p][t].X + 1) * 45);
            EXPECT_EQ(Game.StartCells[p][t].Y, (grid.StartCells[p][t].Y + 1) * 34);
            EXPECT_EQ(Game.HomeCells[p][t].X, (grid.HomeCells[p][t].X + 1) * 45);
            EXPECT_EQ(Game.HomeCells[p][t].Y, (grid.HomeCells[p][t].Y + 1) * 34);
        }
    }
}

TEST_F(BoardTest, ParticipantsOfEachMode) {
    // Character p - 1 stands for player p, so "1101" in mode 3 leaves out only player 3.
    const char* expected[6] = {"", "1010", "0101", "1101", "1111", "1111"};
    for (uint16_t mode = 1; mode <= 5; ++mode)
        for (uint8_t p = 1; p <= 4; ++p)
            EXPECT_EQ(Participates(mode, p), expected[mode][p - 1] == '1')
                << "mode " << mode << " player " << int(p);
}

TEST_F(BoardTest, SetTokenKeepsBackground) {
    Token token;
    token.Background = {1, 2, 3};
    SetToken(90, 204, 7, OnTrack, token);
    EXPECT_EQ(token.X, 90);
    EXPECT_EQ(token.Y, 204);
    EXPECT_EQ(token.Number, 7);
    EXPECT_EQ(token.State, OnTrack);
    EXPECT_EQ(token.Background.size(), 3u);
}
