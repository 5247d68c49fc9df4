// The emulated PC back to how it is at power-on.
#pragma once

namespace platform {

// Puts every module of the emulated PC back to its start state: screen memory and kernel,
// keyboard, mouse, key script and key recording, clock, speaker log, settings, random numbers,
// pending I/O code, game record and console input; the backend becomes the still one with no
// display. game::ResetAll puts the libraries above back as well and then calls this.
void ResetMachine();

}  // namespace platform
