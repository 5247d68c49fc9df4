// Saved screen images: ImageSize, GetImage and PutImage.
//
// Layout: width - 1 and height - 1 as little-endian 16-bit words, then for each pixel row and
// each bit plane (lowest first) ceil(width / 8) bytes, the leftmost pixel in the top bit.
#include <algorithm>
#include <cstdlib>

#include "platform/graph.h"
#include "platform/graph_internal.h"

namespace platform {

namespace {

using graph::Kernel;

constexpr size_t HeaderBytes = 4;

size_t RowBytes(int width) {
    return static_cast<size_t>(width + 7) / 8;
}

// Bytes for an image of the given size in the current mode.
size_t BytesFor(int width, int height) {
    return HeaderBytes + static_cast<size_t>(height) * Display.Planes * RowBytes(width);
}

}  // namespace

uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const size_t bytes = BytesFor(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
    if (bytes >= 0x10000) {
        Kernel.Result = grError;
        return 0;
    }
    return static_cast<uint16_t>(bytes);
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> bitmap) {
    const int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
    const size_t bytes = BytesFor(width, height);
    if (bytes >= 0x10000 || bitmap.size() < bytes) {
        Kernel.Result = grError;
        return;
    }
    const int left = Kernel.View.X1 + std::min(x1, x2), top = Kernel.View.Y1 + std::min(y1, y2);
    bitmap[0] = static_cast<uint8_t>(width - 1);
    bitmap[1] = static_cast<uint8_t>((width - 1) >> 8);
    bitmap[2] = static_cast<uint8_t>(height - 1);
    bitmap[3] = static_cast<uint8_t>((height - 1) >> 8);
    const size_t rowBytes = RowBytes(width);
    uint8_t* out = bitmap.data() + HeaderBytes;
    for (int r = 0; r < height; ++r) {
        const int y = top + r;
        std::fill(out, out + rowBytes * Display.Planes, 0);
        if (y >= 0 && y < Display.Height) {
            for (int c = 0; c < width; ++c) {
                const int x = left + c;
                if (x < 0 || x >= Display.Width) continue;
                const uint8_t value = graph::PixelAt(x, y);
                const uint8_t bit = static_cast<uint8_t>(0x80 >> (c & 7));
                for (int plane = 0; plane < Display.Planes; ++plane) {
                    if ((value >> plane) & 1) out[plane * rowBytes + (c >> 3)] |= bit;
                }
            }
        }
        out += rowBytes * Display.Planes;
    }
}

void PutImage(int16_t x, int16_t y, std::span<const uint8_t> bitmap, int16_t mode) {
    if (bitmap.size() < HeaderBytes || mode < CopyPut || mode > 4) {
        Kernel.Result = grError;
        return;
    }
    const int width = (bitmap[0] | bitmap[1] << 8) + 1;
    const int height = (bitmap[2] | bitmap[3] << 8) + 1;
    if (bitmap.size() < BytesFor(width, height)) {
        Kernel.Result = grError;
        return;
    }
    const graph::Rect clip = graph::ClipRect();
    const int left = Kernel.View.X1 + x, top = Kernel.View.Y1 + y;
    // The image's rows and columns that land inside the clip rectangle.
    const int r0 = std::max(0, clip.Y1 - top), r1 = std::min(height - 1, clip.Y2 - top);
    const int c0 = std::max(0, clip.X1 - left), c1 = std::min(width - 1, clip.X2 - left);
    const size_t rowBytes = RowBytes(width);
    const int planes = Display.Planes;
    const uint8_t mask = static_cast<uint8_t>(graph::MaxColour());
    bool changed = false;
    for (int r = r0; r <= r1; ++r) {
        const uint8_t* row = bitmap.data() + HeaderBytes + r * planes * rowBytes;
        uint8_t* out = &graph::PixelAt(0, top + r);
        for (int c = c0; c <= c1; ++c) {
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (c & 7));
            const uint8_t* bytes = row + (c >> 3);
            uint8_t value = 0;
            for (int plane = 0; plane < planes; ++plane) {
                if (bytes[plane * rowBytes] & bit) value |= static_cast<uint8_t>(1 << plane);
            }
            const uint8_t old = out[left + c];
            switch (mode) {
                case XorPut:
                    value ^= old;
                    break;
                case 2:
                    value |= old;
                    break;  // or
                case 3:
                    value &= old;
                    break;  // and
                case 4:
                    value = ~value & mask;
                    break;  // not
                default:
                    break;
            }
            changed |= old != value;
            out[left + c] = value;
        }
    }
    if (changed) Display.Dirty = true;
}

}  // namespace platform
