// A window whose X11 display goes away (the session logged out, the X server crashed).
#pragma once

namespace platform::sdl {

// Makes a lost connection to the X11 display end the program at once with one line on
// standard error and DisplayLostExitCode, its records flushed: Xlib's own handler exits through
// the exit handlers, which would shut the window down on the dead connection (and hang there).
// Does nothing without X11.
void CatchLostDisplay();

}  // namespace platform::sdl
