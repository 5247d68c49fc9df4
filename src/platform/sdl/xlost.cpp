#include "platform/sdl/xlost.h"

#include <SDL2/SDL_syswm.h>

#include <iostream>

#include "platform/clock.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(RUBAVEC_X11)
#include <X11/Xlib.h>

namespace platform::sdl {

namespace {

// Xlib exits when the handler returns, so it never does.
int OnLostDisplay(::Display*) {
    std::cerr << "rubavec: the connection to the display was lost; the program ends\n";
    HaltAtOnce(DisplayLostExitCode);
}

}  // namespace

void CatchLostDisplay() {
    XSetIOErrorHandler(OnLostDisplay);
}

}  // namespace platform::sdl

#else

namespace platform::sdl {

void CatchLostDisplay() {}

}  // namespace platform::sdl

#endif
