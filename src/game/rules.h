// Whether a token may move with a die value, whether a player can move, and who has finished.
#pragma once

#include <cstdint>

namespace game {

// No token of the player is in its home column at the slot.
bool HomeSlotFree(uint8_t slot, uint8_t player);
// The token may not move with the die value.
bool CannotMove(uint8_t player, uint8_t token, uint8_t die);
// None of the player's four tokens can move.
bool NoMovePossible(uint8_t player, uint8_t die);
// All four tokens of the player are home.
bool PlayerFinished(uint8_t player);

}  // namespace game
