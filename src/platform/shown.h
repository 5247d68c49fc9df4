// What a window or page last showed of the frame, kept so that a present sends only the pixels
// that differ from it: a die face drawn over the last one, for instance, clears and redraws its
// whole window while only a few of its pips change.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graph.h"

namespace platform {

// The most bands a present is split into; the differences below the last are joined to it.
constexpr int MaxBands = 8;

// A copy of the frame's pixels as last shown.
struct ShownFrame {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};

// Runs of consecutive rows that differ, each as wide as the differences in its rows, from the
// top down.
struct Bands {
    int Count = 0;
    PixelRect Rects[MaxBands];
};

// The parts of the area (absolute pixels within the frame) that differ from what shown holds;
// shown takes the new pixels. Shown of another size than the frame takes it whole (ShowWhole).
Bands ChangedBands(const Framebuffer& frame, ShownFrame& shown, PixelRect area);

// The band's pixels as the colours of their values, row by row, in out.
void BandColours(const Framebuffer& frame, const uint32_t (&colours)[256], const PixelRect& band,
                 std::vector<uint32_t>& out);

// Shown takes the whole frame, which is then one band: for a present that shows it all.
Bands ShowWhole(const Framebuffer& frame, ShownFrame& shown);

// The colour table of a frame of planes planes (1: two colours), for BandColours: every pixel
// value's colour, the palette's or the mono colour, as pack makes a backend's pixel of it.
template <typename Pack>
void PixelColours(int planes, uint32_t (&colours)[256], Pack pack) {
    for (int i = 0; i < 256; ++i)
        colours[i] = pack(planes == 1 ? (i ? MonoColour : Rgb{0, 0, 0}) : Palette[i & 15]);
}

}  // namespace platform
