// Saved screen images: ImageSize, GetImage and PutImage.
//
// Layout: width - 1 and height - 1 as little-endian 16-bit words, then for each pixel row and
// each bit plane (lowest first) ceil(width / 8) bytes, the leftmost pixel in the top bit. The
// image is planar, so that plain areas become long runs for the window code's packer.
#include <algorithm>
#include <bit>
#include <cstdlib>

#include "platform/graph.h"
#include "platform/graph_internal.h"

namespace platform {

namespace {

using graph::Kernel;
using graph::Load8;
using graph::LowBits;
using graph::Store8;

static_assert(std::endian::native == std::endian::little, "pixel groups are read as words");

constexpr size_t HeaderBytes = 4;

size_t RowBytes(int width) {
    return static_cast<size_t>(width + 7) / 8;
}

// Bytes for an image of the given size in the current mode.
size_t BytesFor(int width, int height) {
    return HeaderBytes + static_cast<size_t>(height) * Display.Planes * RowBytes(width);
}

// The plane byte of a group of eight pixels: bit `plane` of pixel k goes to bit 7 - k.
uint8_t PlaneByte(uint64_t pixels, int plane) {
    return static_cast<uint8_t>((((pixels >> plane) & LowBits) * 0x8040201008040201) >> 56);
}

// The eight pixels of group `group` of an image row from its plane bytes.
uint64_t JoinPlanes(const uint8_t* row, size_t rowBytes, int planes, size_t group) {
    uint64_t pixels = 0;
    for (int plane = 0; plane < planes; ++plane)
        pixels |= graph::SpreadTable[row[plane * rowBytes + group]] << plane;
    return pixels;
}

// The pixels a put gives from the image's and the screen's, in each mode's way.
uint64_t Combine(uint64_t value, uint64_t old, int16_t mode, uint8_t mask) {
    switch (mode) {
        case XorPut:
            return value ^ old;
        case 2:
            return value | old;  // or
        case 3:
            return value & old;  // and
        case 4:
            return ~value & (LowBits * mask);  // not
        default:
            return value;  // copy
    }
}

// The bytes of a group of eight pixels from byte `from` to byte `to`, as ones.
uint64_t GroupMask(int from, int to) {
    return (~uint64_t{0} << (8 * from)) & (~uint64_t{0} >> (8 * (7 - to)));
}

// Eight pixels of a screen row from column x on, those off the screen as colour 0. A group
// wholly on the row is read as one word; no pixel outside the row is read.
uint64_t ScreenGroup(const uint8_t* row, int x) {
    if (x >= 0 && x + 8 <= Display.Width) return Load8(row + x);
    uint64_t pixels = 0;
    for (int k = 0; k < 8; ++k) {
        if (x + k >= 0 && x + k < Display.Width) pixels |= uint64_t{row[x + k]} << (8 * k);
    }
    return pixels;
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
    bitmap[0] = static_cast<uint8_t>(width - 1);
    bitmap[1] = static_cast<uint8_t>((width - 1) >> 8);
    bitmap[2] = static_cast<uint8_t>(height - 1);
    bitmap[3] = static_cast<uint8_t>((height - 1) >> 8);
    // Viewport-relative like every drawing, but not clipped: pixels off the screen are colour 0.
    const int left = Kernel.View.X1 + std::min(x1, x2), top = Kernel.View.Y1 + std::min(y1, y2);
    const size_t rowBytes = RowBytes(width);
    const int planes = Display.Planes;
    uint8_t* out = bitmap.data() + HeaderBytes;
    for (int r = 0; r < height; ++r, out += planes * rowBytes) {
        const int y = top + r;
        if (y < 0 || y >= Display.Height) {
            std::fill(out, out + planes * rowBytes, 0);
            continue;
        }
        const uint8_t* row = &graph::PixelAt(0, y);
        for (size_t group = 0; group < rowBytes; ++group) {
            const int c = static_cast<int>(8 * group);
            const uint64_t inside = GroupMask(0, std::min(7, width - 1 - c));
            const uint64_t pixels = ScreenGroup(row, left + c) & inside;
            for (int plane = 0; plane < planes; ++plane)
                out[plane * rowBytes + group] = PlaneByte(pixels, plane);
        }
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
    // The image's rows and columns that land inside the clip rectangle, found once.
    const int r0 = std::max(0, clip.Y1 - top), r1 = std::min(height - 1, clip.Y2 - top);
    const int c0 = std::max(0, clip.X1 - left), c1 = std::min(width - 1, clip.X2 - left);
    if (r0 > r1 || c0 > c1) return;
    const size_t rowBytes = RowBytes(width);
    const int planes = Display.Planes;
    const uint8_t mask = static_cast<uint8_t>(graph::MaxColour());
    uint64_t differ = 0;
    for (int r = r0; r <= r1; ++r) {
        const uint8_t* in =
            bitmap.data() + HeaderBytes + static_cast<size_t>(r) * planes * rowBytes;
        uint8_t* row = &graph::PixelAt(0, top + r);
        // A row's groups: one inside the clip rectangle is combined as a word, one cut by it
        // pixel by pixel, as its other pixels may lie off the screen.
        for (int c = c0 & ~7; c <= c1; c += 8) {
            const uint64_t value = JoinPlanes(in, rowBytes, planes, static_cast<size_t>(c / 8));
            const int from = std::max(c0, c), to = std::min(c1, c + 7);
            if (from == c && to == c + 7) {
                const uint64_t old = Load8(row + (left + c));
                const uint64_t pixels = Combine(value, old, mode, mask);
                differ |= old ^ pixels;
                Store8(row + (left + c), pixels);
                continue;
            }
            for (int k = from; k <= to; ++k) {
                uint8_t& pixel = row[left + k];
                const auto put = static_cast<uint8_t>(
                    Combine((value >> (8 * (k - c))) & 0xFF, pixel, mode, mask));
                differ |= pixel ^ put;
                pixel = put;
            }
        }
    }
    if (differ != 0) graph::MarkChanged(left + c0, top + r0, left + c1, top + r1);
}

}  // namespace platform
