/*
 * Asks Xlib directly for a process-wide handler of a dead connection and for a window's real size;
 * builds without X11 get stubs with the same signatures.
 */
#include "platform/sdl/x11.h"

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

bool X11WindowSize(SDL_Window* window, int& width, int& height) {
    SDL_SysWMinfo info;
    // SDL reads this version to learn the struct's layout, and the query fails if it is unset.
    SDL_VERSION(&info.version);
    // The subsystem is checked first because info.info is a union, whose x11 member holds nothing
    // meaningful under another driver.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

}  // namespace platform::sdl

#else

namespace platform::sdl {

void CatchLostDisplay() {}

bool X11WindowSize(SDL_Window*, int&, int&) {
    // Width and height stay unwritten, as on the failures above.
    return false;
}

}  // namespace platform::sdl

#endif
