/*
 * Decodes the built-in PNG and gives its pixels to SDL as the window's icon; a failed step leaves
 * the icon unchanged.
 */
#include "platform/sdl/icon.h"

#include <png.h>

namespace platform::sdl {

bool DecodePng(const unsigned char* bytes, size_t size, RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes, size)) return false;
    png.format = PNG_FORMAT_RGBA;
    image.Width = static_cast<int>(png.width);
    image.Height = static_cast<int>(png.height);
    // The size depends on the format set above: 64 x 64 pixels of four bytes each give 16384.
    image.Pixels.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.Pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

void SetIcon(SDL_Window* window) {
    RgbaImage image;
    if (!DecodePng(WindowIconPng, WindowIconPngSize, image)) return;
    // The surface borrows image.Pixels without copying them, so image must outlive it.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(image.Pixels.data(), image.Width, image.Height, 32,
                                           image.Width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace platform::sdl
