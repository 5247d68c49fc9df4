// Carrying a chosen move out on the board, step by step, and sending captured tokens back to
// their start cells.
#pragma once

#include <cstdint>
#include <string>

#include "game/board.h"

namespace game {

// Carries out the move the die gives the token; the caller has checked that it can move.
void MoveToken(uint8_t player, uint8_t token, uint8_t die);
// Moves the token that many squares or home slots, one at a time, with a tone and 80 ms each;
// with capture set, a token on the square of the last step goes back to its start.
void WalkToken(uint8_t player, uint8_t token, uint8_t steps, bool capture);
// Every token on the track square goes back to its start cell, each with a flash.
void CaptureAt(uint8_t square);

// The token's place as the game record writes it: S, 1..40 or H1..H4.
std::string PlaceName(TokenState state, uint8_t number);

constexpr uint16_t StepPauseMs = 80;

}  // namespace game
