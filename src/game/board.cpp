/*
 * Keeps the shared game state and works out squares, pixel positions and participation from it.
 * The tables start as grid cells and are scaled in place, so CellWidth and CellHeight must be set
 * before ConvertTablesToPixels, and a second run would scale pixels again.
 */
#include "game/board.h"

#include "platform/graph.h"

namespace game {

GameState Game;

void SetToken(int16_t x, int16_t y, uint8_t number, TokenState state, Token& token) {
    token.X = x;
    token.Y = y;
    token.Number = number;
    token.State = state;
}

uint8_t EntrySquare(uint8_t p) {
    // Entries lie ten squares apart: players 1 to 4 come on at 1, 11, 21 and 31.
    return static_cast<uint8_t>(10 * p - 9);
}

uint8_t LastSquare(uint8_t p) {
    // The formula would give player 1 square 0, which is not on the track, so the ring wraps to
    // 40.
    return p == 1 ? 40 : static_cast<uint8_t>(10 * p - 10);
}

static void ToPixels(Point& point) {
    point.X = static_cast<int16_t>((point.X + 1) * Game.CellWidth);
    point.Y = static_cast<int16_t>((point.Y + 1) * Game.CellHeight);
}

void ConvertTablesToPixels() {
    for (int square = 1; square <= 40; ++square) ToPixels(Game.TrackSquares[square]);
    for (int p = 1; p <= 4; ++p) {
        for (int t = 1; t <= 4; ++t) {
            ToPixels(Game.StartCells[p][t]);
            ToPixels(Game.HomeCells[p][t]);
        }
    }
}

bool Participates(uint16_t mode, uint8_t player) {
    if (mode == 1) return player != 2 && player != 4;
    if (mode == 2) return player != 1 && player != 3;
    if (mode == 3) return player != 3;
    return true;
}

bool TwoColourScreen() {
    const platform::Adapter* adapter = platform::FindAdapter(Game.GraphDriver);
    // A driver that FindAdapter does not know counts as a colour one.
    return adapter != nullptr && adapter->Planes == 1;
}

}  // namespace game
