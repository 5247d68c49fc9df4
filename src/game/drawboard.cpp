/*
 * Paints the board in layers: the thick outline, then white circles on the whole track, then the
 * players' coloured circles. Positions come straight from the Game tables, which must already be
 * in pixels.
 */
#include "game/drawboard.h"

#include "game/board.h"
#include "game/ellipse.h"
#include "platform/graph.h"

namespace game {

namespace {

// The twelve corner squares of the cross, in the order the outline joins them.
constexpr uint8_t OutlineCorners[12] = {5, 9, 11, 15, 19, 21, 25, 29, 31, 35, 39, 1};

// A radius of a third of a cell leaves about a third of a cell between neighbours, where the
// outline shows through.
void BoardCircle(Point centre) {
    FilledEllipse(centre.X, centre.Y, static_cast<uint16_t>(Game.CellWidth / 3),
                  static_cast<uint16_t>(Game.CellHeight / 3));
}

void SetPlayerFill(uint8_t player) {
    const uint8_t colour = PlayerColour[player];
    if (TwoColourScreen()) {
        platform::SetFillStyle(MonoPattern(colour), colour);
    } else {
        platform::SetFillStyle(platform::SolidFill, colour);
    }
}

}  // namespace

uint16_t MonoPattern(uint8_t colour) {
    // Yellow needs its own case because 14 lies beyond the predefined fill patterns, which end at
    // 12.
    return colour == 14 ? uint16_t{platform::HatchFill} : uint16_t{colour};
}

void DrawBoard() {
    platform::SetWriteMode(platform::CopyPut);
    platform::SetLineStyle(platform::SolidLn, 0, platform::ThickWidth);
    platform::SetColor(0);
    platform::SetFillStyle(platform::SolidFill, 15);

    const Point first = Game.TrackSquares[1];
    // The corner list ends with square 1 again, so starting there closes the outline.
    platform::MoveTo(first.X, first.Y);
    for (uint8_t square : OutlineCorners) {
        platform::LineTo(Game.TrackSquares[square].X, Game.TrackSquares[square].Y);
    }

    for (int square = 1; square <= 40; ++square) BoardCircle(Game.TrackSquares[square]);

    for (uint8_t p = 1; p <= 4; ++p) {
        for (int t = 1; t <= 4; ++t) {
            SetPlayerFill(p);
            BoardCircle(Game.StartCells[p][t]);
            BoardCircle(Game.HomeCells[p][t]);
        }
        // The fill is still this player's from the inner loop, and it covers the white circle
        // drawn there earlier.
        BoardCircle(Game.TrackSquares[EntrySquare(p)]);
    }
}

}  // namespace game
