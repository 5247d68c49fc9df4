// Asks a window to close as a window manager's close button does (WM_DELETE_WINDOW).
// Usage: close_window WINDOW_ID
#include <X11/Xlib.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: close_window WINDOW_ID\n";
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "close_window: no X display\n";
        return 2;
    }
    // Base 0 accepts decimal as well as 0x hexadecimal ids.
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    // Closing flushes the queued request to the server; a return of 0 does not mean the window has
    // closed.
    XCloseDisplay(display);
    return 0;
}
