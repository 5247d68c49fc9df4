// Small changes of the window's picture sent to an X11 display inside the request. SDL sends
// the window surface through shared memory and then waits for the display to answer, since it
// may not write the surface again before the display has read it: a round trip that costs more
// than the few kilobytes of a small change take to send with the request itself.
#pragma once

#include <SDL2/SDL.h>

namespace platform::sdl {

// The most window pixels a change may have to be sent with its requests; a larger one (a whole
// new picture, say) goes through shared memory.
constexpr int MaxSentPixels = 256 * 256;

// Sends the rectangles of the window's surface to the X11 window behind it, without waiting for
// the display. False when it cannot (not X11, a surface not in the window's own pixel format,
// larger rectangles): SDL is then to send them.
bool SendToX11(SDL_Window* window, const SDL_Surface* surface, const SDL_Rect* rects, int count);

// Lets go of what sending kept for the window; called before the window is destroyed.
void ForgetX11Window();

}  // namespace platform::sdl
