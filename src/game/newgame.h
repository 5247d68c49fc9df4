// Setting the board up before a game.
#pragma once

namespace game {

// Frames the playing area, converts the tables to pixels in the first game, draws the board
// and the participants' tokens on their start cells, resets the cursor, seeds the random
// numbers and places the die windows.
void NewGame();

}  // namespace game
