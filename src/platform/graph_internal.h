// State and pixel helpers shared by the parts of the graphics kernel.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/graph.h"

namespace platform::graph {

struct KernelState {
    const Adapter* Current = nullptr;  // adapter of the last successful InitGraph
    int16_t Detected = VGA;
    int16_t Result = grOk;
    ViewPortType View;
    int16_t CurrentX = 0, CurrentY = 0;
    uint16_t Colour = 15;
    uint16_t LineStyle = SolidLn, LinePattern = 0xFFFF, Thickness = NormWidth;
    int16_t WriteMode = CopyPut;
    uint16_t FillPattern = SolidFill, FillColour = 15;
};
extern KernelState Kernel;

using Rect = PixelRect;

// Where drawing may go: the viewport when clipping is on, and never beyond the screen.
inline Rect ClipRect() {
    Rect r{0, 0, Display.Width - 1, Display.Height - 1};
    if (Kernel.View.Clip) {
        r.X1 = std::max(r.X1, static_cast<int>(Kernel.View.X1));
        r.Y1 = std::max(r.Y1, static_cast<int>(Kernel.View.Y1));
        r.X2 = std::min(r.X2, static_cast<int>(Kernel.View.X2));
        r.Y2 = std::min(r.Y2, static_cast<int>(Kernel.View.Y2));
    }
    return r;
}
inline uint16_t MaxColour() {
    if (Display.Planes == 1) return 1;
    return static_cast<uint16_t>((1u << Display.Planes) - 1);
}
// The colour as a pixel value of the current mode (two-colour modes: any nonzero colour is 1).
inline uint8_t PixelValue(uint16_t colour) {
    if (Display.Planes == 1) return colour != 0 ? 1 : 0;
    return static_cast<uint8_t>(colour & MaxColour());
}

inline uint8_t& PixelAt(int x, int y) {
    return Display.Pixels[static_cast<size_t>(y) * Display.Width + x];
}
inline bool Inside(const Rect& r, int x, int y) {
    return x >= r.X1 && x <= r.X2 && y >= r.Y1 && y <= r.Y2;
}
// Grows c to hold the rectangle as well.
inline void Extend(Rect& c, int x1, int y1, int x2, int y2) {
    if (c.X1 > c.X2) {
        c = {x1, y1, x2, y2};
    } else {
        c = {std::min(c.X1, x1), std::min(c.Y1, y1), std::max(c.X2, x2), std::max(c.Y2, y2)};
    }
}
// Records that pixels inside the absolute rectangle have changed: grows the frame's dirty
// rectangle and marks the frame for the next present.
inline void MarkChanged(int x1, int y1, int x2, int y2) {
    Extend(Display.Changed, x1, y1, x2, y2);
    Display.Dirty = true;
}
inline void Store(int x, int y, uint8_t value) {
    uint8_t& p = PixelAt(x, y);
    if (p != value) {
        p = value;
        MarkChanged(x, y, x, y);
    }
}

// Eight pixels at a time: the pixel bytes of a group in one word, pixel k in byte k.
inline uint64_t Load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
inline void Store8(uint8_t* p, uint64_t w) {
    std::memcpy(p, &w, 8);
}
constexpr uint64_t LowBits = 0x0101010101010101;

// Bit 7 - k of a pattern or plane byte to bit 0 of byte k.
inline constexpr std::array<uint64_t, 256> SpreadTable = [] {
    std::array<uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        for (int k = 0; k < 8; ++k) {
            if ((b >> (7 - k)) & 1) table[b] |= uint64_t{1} << (8 * k);
        }
    }
    return table;
}();
// Eight pixels of a bit row: value where a bit is set, background where it is clear.
inline uint64_t SpreadBits(uint8_t bits, uint8_t value, uint8_t background) {
    const uint64_t set = SpreadTable[bits];
    return set * value | (LowBits ^ set) * background;
}

// Draws the lines joining consecutive points (and the last to the first when closed) in the
// current colour and line style, viewport-relative. In exclusive-or mode every pixel of the
// whole figure is inverted once, so shared corners are not inverted twice.
void Outline(const PointType* points, size_t count, bool closed, bool exclusiveOr);
// The framebuffer indices of the pixels that Outline draws, in ascending order, each once.
void OutlinePixels(const PointType* points, size_t count, bool closed, std::vector<size_t>& out);

}  // namespace platform::graph
