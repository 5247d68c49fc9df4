#include "platform/sdl/scaling.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace platform::sdl {

int ShownHeight(int width, int height) {
    return height == 350 || height == 348 ? width * 3 / 4 : height;
}

int FittingScale(int width, int height, int areaWidth, int areaHeight) {
    const int shown = ShownHeight(width, height);
    if (width <= 0 || shown <= 0) return 1;
    return std::max(1, std::min(areaWidth / width, areaHeight / shown));
}

Rect PictureRect(int width, int height, int windowWidth, int windowHeight) {
    const int shown = ShownHeight(width, height);
    Rect picture;
    if (windowWidth >= width && windowHeight >= shown) {
        const int scale = FittingScale(width, height, windowWidth, windowHeight);
        picture.W = width * scale;
        picture.H = shown * scale;
    } else if (static_cast<int64_t>(windowWidth) * shown <=
               static_cast<int64_t>(windowHeight) * width) {
        picture.W = windowWidth;
        picture.H = static_cast<int>(static_cast<int64_t>(windowWidth) * shown / width);
    } else {
        picture.H = windowHeight;
        picture.W = static_cast<int>(static_cast<int64_t>(windowHeight) * width / shown);
    }
    picture.W = std::max(picture.W, 1);
    picture.H = std::max(picture.H, 1);
    picture.X = (windowWidth - picture.W) / 2;
    picture.Y = (windowHeight - picture.H) / 2;
    return picture;
}

void ScaleFrame(const Framebuffer& frame, const uint32_t (&colours)[256], uint32_t* pixels,
                int pitch, Rect picture) {
    if (frame.Width <= 0 || frame.Height <= 0 || picture.W <= 0 || picture.H <= 0) return;
    // Source column of each window column, sampled at the column's centre.
    std::vector<int> column(picture.W);
    for (int x = 0; x < picture.W; ++x)
        column[x] = static_cast<int>((2 * static_cast<int64_t>(x) + 1) * frame.Width /
                                     (2 * static_cast<int64_t>(picture.W)));
    int lastRow = -1;
    uint32_t* lastOut = nullptr;
    for (int y = 0; y < picture.H; ++y) {
        const int row = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * frame.Height /
                                         (2 * static_cast<int64_t>(picture.H)));
        uint32_t* out = pixels + static_cast<std::ptrdiff_t>(picture.Y + y) * pitch + picture.X;
        if (row == lastRow) {
            std::memcpy(out, lastOut, sizeof(uint32_t) * picture.W);
            continue;
        }
        const uint8_t* in = frame.Pixels.data() + static_cast<std::ptrdiff_t>(row) * frame.Width;
        for (int x = 0; x < picture.W; ++x) out[x] = colours[in[column[x]]];
        lastRow = row;
        lastOut = out;
    }
}

}  // namespace platform::sdl
