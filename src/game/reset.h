// The whole program back to its start state.
#pragma once

namespace game {

// Puts every module back to its start state, from the top down: the game's, the help
// viewer's, the key reader's and dialogues', the screen library's (windows released without
// drawing, standard output detached from the screen), then the emulated PC (ResetMachine),
// whose backend is then the still one. Every test fixture starts with it.
void ResetAll();

}  // namespace game
