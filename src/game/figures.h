// The two large game pieces of the title screen.
#pragma once

#include <cstdint>

namespace game {

// The x of the figure's left side at curve parameter u (radians): x + 35 sin u - 30, rounded
// half away from zero. The right side is its mirror image about x + 20.
int16_t FigureSide(int16_t x, double u);

// A figure with its axis on x + 20, from y - 39 down to y + 239: head, curved body and base,
// filled in one colour.
void TitleFigure(int16_t x, int16_t y, uint16_t colour);

}  // namespace game
