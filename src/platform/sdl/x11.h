// What the window backend asks of an X11 display itself, beside SDL.
#pragma once

#include <SDL2/SDL.h>

namespace platform::sdl {

// Makes a lost connection to the X11 display end the program at once with one line on
// standard error and DisplayLostExitCode, its records flushed: Xlib's own handler exits through
// the exit handlers, which would shut the window down on the dead connection (and hang there).
// Does nothing without X11.
void CatchLostDisplay();

// The size the X11 display gave the window, which is not SDL's when SDL asked for another and
// nothing granted it (fullscreen with no window manager). One round trip to the display; false
// when the window is not an X11 one.
bool X11WindowSize(SDL_Window* window, int& width, int& height);

}  // namespace platform::sdl
