// One game: the turns of the mode's players, cycle after cycle, until all have finished or Esc.
#pragma once

namespace game {

// Plays the game that NewGame has set up; returns with GameAborted set.
void PlayGame();

}  // namespace game
