// The window's icon: the program's 64-pixel icon, built into the program as PNG bytes.
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sdl {

extern const unsigned char WindowIconPng[];
extern const size_t WindowIconPngSize;

struct RgbaImage {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;  // four bytes a pixel: red, green, blue, opacity
};

// Decodes PNG bytes; false when they are not a PNG.
bool DecodePng(const unsigned char* bytes, size_t size, RgbaImage& image);

// Gives the window the program's icon, for the title bar, the task bar and the window list.
void SetIcon(SDL_Window* window);

}  // namespace platform::sdl
