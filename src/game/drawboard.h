// The playing board: the track's outline, its 40 circles, the start areas and home columns.
#pragma once

#include <cstdint>

namespace game {

// The fill pattern that stands for a colour on the monochrome adapter: the colour number
// itself (2 line, 9 interleave, 4 slash), except yellow (14), which takes the hatch.
uint16_t MonoPattern(uint8_t colour);

void DrawBoard();

}  // namespace game
