#include "platform/sdl/xsend.h"

#include <SDL2/SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(RUBAVEC_X11)
#include <X11/Xutil.h>

namespace platform::sdl {

namespace {

// What sending needs of the window, found at its first small change.
struct Sender {
    SDL_Window* Window = nullptr;  // the window it was set up for
    bool Usable = false;
    ::Display* Connection = nullptr;
    ::Window Target = 0;
    GC Context = nullptr;
    Visual* Look = nullptr;
    int Depth = 0;
    XImage* Image = nullptr;  // describes the surface's pixels, which it never owns
};
Sender Sending;

void DropImage() {
    if (!Sending.Image) return;
    Sending.Image->data = nullptr;  // the surface's own
    XDestroyImage(Sending.Image);
    Sending.Image = nullptr;
}

bool SetUp(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor))
        return false;
    Sending.Connection = info.info.x11.display;
    Sending.Target = info.info.x11.window;
    Sending.Look = attributes.visual;
    Sending.Depth = attributes.depth;
    Sending.Context = XCreateGC(Sending.Connection, Sending.Target, 0, nullptr);
    return Sending.Context != nullptr;
}

// The image over the surface's pixels: the window's visual at 32 bits a pixel, as SDL made the
// surface for it; false when the surface is of another format.
bool ImageOf(const SDL_Surface* surface) {
    XImage* image = Sending.Image;
    if (image && image->data == static_cast<char*>(surface->pixels) && image->width == surface->w &&
        image->height == surface->h && image->bytes_per_line == surface->pitch)
        return true;
    DropImage();
    const SDL_PixelFormat* format = surface->format;
    if (format->BytesPerPixel != 4 || format->Rmask != Sending.Look->red_mask ||
        format->Gmask != Sending.Look->green_mask || format->Bmask != Sending.Look->blue_mask)
        return false;
    image = XCreateImage(Sending.Connection, Sending.Look, static_cast<unsigned>(Sending.Depth),
                         ZPixmap, 0, static_cast<char*>(surface->pixels),
                         static_cast<unsigned>(surface->w), static_cast<unsigned>(surface->h), 32,
                         surface->pitch);
    if (!image) return false;
    image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
    Sending.Image = image;
    if (image->bits_per_pixel == 32) return true;
    DropImage();
    return false;
}

}  // namespace

bool SendToX11(SDL_Window* window, const SDL_Surface* surface, const SDL_Rect* rects, int count) {
    int pixels = 0;
    for (int i = 0; i < count; ++i) {
        if (rects[i].w <= 0 || rects[i].h <= 0) return false;
        pixels += rects[i].w * rects[i].h;
    }
    if (count <= 0 || pixels > MaxSentPixels) return false;
    if (window != Sending.Window) {
        ForgetX11Window();
        Sending.Window = window;
        Sending.Usable = SetUp(window);
    }
    if (!Sending.Usable || !ImageOf(surface)) return false;
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        XPutImage(Sending.Connection, Sending.Target, Sending.Context, Sending.Image, r.x, r.y, r.x,
                  r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
    }
    // The flush also takes into Xlib's queue the events read while writing, so that a look at
    // that queue and at the socket finds every event that came.
    XFlush(Sending.Connection);
    return true;
}

void ForgetX11Window() {
    DropImage();
    if (Sending.Context) XFreeGC(Sending.Connection, Sending.Context);
    Sending = Sender{};
}

}  // namespace platform::sdl

#else

namespace platform::sdl {

bool SendToX11(SDL_Window*, const SDL_Surface*, const SDL_Rect*, int) {
    return false;
}

void ForgetX11Window() {}

}  // namespace platform::sdl

#endif
