// The page backend: the emulated screen on a canvas, the keyboard, mouse and touch screen read
// from the page's events, and the PC speaker through Web Audio. Waits give the browser its turn.
#pragma once

namespace platform {

// Installs the page backend with the settings of platform::Settings.
void UseWeb();

// Draws on the canvas what was presented since it was last drawn (the page backend draws only
// when the browser gets its turn), for a copy of the canvas taken now.
void DrawCanvas();

}  // namespace platform
