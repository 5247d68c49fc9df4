// The window backend: the emulated screen in an SDL2 window, the keyboard and mouse read from
// it, and the PC speaker on the sound card.
#pragma once

namespace platform {

// Installs the window backend with the display settings of platform::Settings.
void UseSdl();

}  // namespace platform
