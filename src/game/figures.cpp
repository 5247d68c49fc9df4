/*
 * Draws a figure's outline first and fills it last: two filled ellipses make the head and base,
 * and points from FigureSide, mirrored for the right, join them by a sine curve on each side.
 */
#include "game/figures.h"

#include <cmath>

#include "game/board.h"
#include "game/ellipse.h"
#include "platform/graph.h"

namespace game {

int16_t FigureSide(int16_t x, double u) {
    return static_cast<int16_t>(std::round(35.0 * std::sin(u) + x - 30));
}

void TitleFigure(int16_t x, int16_t y, uint16_t colour) {
    platform::SetColor(colour);
    platform::SetFillStyle(platform::SolidFill, colour);
    FilledEllipse(x + 20, y + 10, 50, 50);
    FilledEllipse(x + 20, y + 200, 85, 40);

    // The pen starts at u = 1, so the first stretch of each side is a chord to u = 1/2.
    const int mirror = 2 * x + 40;
    for (const bool right : {false, true}) {
        auto side = [&](double u) {
            const int16_t left = FigureSide(x, u);
            return static_cast<int16_t>(right ? mirror - left : left);
        };
        platform::MoveTo(side(1.0), static_cast<int16_t>(y + 60));
        for (int i = 10; i <= 85; ++i)
            platform::LineTo(side(i / 20.0), static_cast<int16_t>(y + 20 + 2 * i));
    }

    const uint16_t border = TwoColourScreen() ? 1 : colour;
    // The sides begin inside the head and end inside the base, so the outline is closed when the
    // fill starts between them.
    platform::FloodFill(x + 10, y + 110, border);
}

}  // namespace game
