// The die: a small window at the player's corner showing changing faces until it stops.
#pragma once

#include <cstdint>

namespace game {

// [face 1..6][row][column]: 1 where the face has a pip.
constexpr uint8_t DiePips[7][3][3] = {
    {},
    {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
    {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{1, 0, 1}, {0, 0, 0}, {1, 0, 1}},
    {{1, 0, 1}, {0, 1, 0}, {1, 0, 1}},
    {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}},
};

constexpr uint8_t PipCode = 9;              // the font's ring
constexpr uint16_t ComputerRollFaces = 30;  // faces a computer's roll shows before the last

// Throws the die in a window whose top-left cell is (column, row). A human (automatic false)
// stops it with Enter or the left button; a computer's stops after 30 faces. Esc sets
// GameAborted. Returns the final face with the window still open.
uint8_t RollDie(int16_t column, int16_t row, bool automatic);
// Writes the face's nine places into the current window.
void ShowDieFace(uint8_t face);

}  // namespace game
