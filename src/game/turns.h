// A turn of a human player (die, then a token picked with the cursor) and of the computer.
#pragma once

#include <cstdint>

namespace game {

// One turn of the player, with the further turns that sixes give.
void HumanTurn(uint8_t player);
// The token picked with the cursor and Enter, 0 after Esc. Removes cursor, key-help line and
// the die window before it returns.
uint8_t PickToken(uint8_t player, uint8_t die);
// The player's token standing at the pixel point, the highest number if several, else 0.
uint8_t TokenAtCursor(uint8_t player, int16_t x, int16_t y);

// One turn of a computer player, with the further turns that sixes give.
void ComputerTurn(uint8_t player);
// The token the computer moves: random tries that prefer a capture and then avoid its own
// tokens. The player must have a legal move.
uint8_t ChooseToken(uint8_t player, uint8_t die);
// The player with a track token on the square (folded into 1..40), the highest if several;
// 0 for an empty square.
uint8_t SquareOccupant(int16_t square);

constexpr uint16_t ComputerThrowPauseMs = 500;
constexpr uint16_t CaptureTries = 100;   // up to here only a capture is taken
constexpr uint16_t AvoidOwnTries = 300;  // up to here a move onto an own token is not taken

}  // namespace game
