// Lines, rectangles and polylines, one or three pixels thick, copied or exclusive-ored.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_internal.h"

namespace platform {

namespace graph {

namespace {

// Adds the clipped pixels of one line between absolute points to pixels (as framebuffer
// indices). Step i of n lies at major = start + i, minor = start + i * dMinor / n rounded, so
// any step can be computed directly and only the steps inside the clip range are visited.
void AddLine(int x1, int y1, int x2, int y2, const Rect& clip, std::vector<size_t>& pixels) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int n = std::max(dx, dy);
    const int dMinor = xMajor ? dy : dx;
    const int majorStart = xMajor ? x1 : y1, minorStart = xMajor ? y1 : x1;
    const int majorSign = xMajor ? sx : sy, minorSign = xMajor ? sy : sx;
    const int lo = xMajor ? clip.X1 : clip.Y1, hi = xMajor ? clip.X2 : clip.Y2;

    // Steps whose major coordinate falls inside the clip range (widening is across it).
    int first = majorSign > 0 ? lo - majorStart : majorStart - hi;
    int last = majorSign > 0 ? hi - majorStart : majorStart - lo;
    first = std::max(first, 0);
    last = std::min(last, n);

    const bool thick = Kernel.Thickness == ThickWidth;
    const uint16_t pattern = Kernel.LinePattern;
    for (int i = first; i <= last; ++i) {
        if (((pattern >> (15 - (i & 15))) & 1) == 0) continue;
        const int64_t offset = n == 0 ? 0 : (2 * int64_t{i} * dMinor + n) / (2 * int64_t{n});
        const int major = majorStart + majorSign * i;
        const int minor = minorStart + minorSign * static_cast<int>(offset);
        for (int w = thick ? -1 : 0; w <= (thick ? 1 : 0); ++w) {
            const int x = xMajor ? major : minor + w;
            const int y = xMajor ? minor + w : major;
            if (Inside(clip, x, y)) pixels.push_back(static_cast<size_t>(y) * Display.Width + x);
        }
    }
}

}  // namespace

void Outline(const PointType* points, size_t count, bool closed, bool exclusiveOr) {
    if (points == nullptr || count == 0) return;
    const Rect clip = ClipRect();
    if (clip.X1 > clip.X2 || clip.Y1 > clip.Y2) return;
    static std::vector<size_t> pixels;
    pixels.clear();
    const int ox = Kernel.View.X1, oy = Kernel.View.Y1;
    const size_t segments = closed ? count : count - 1;
    for (size_t i = 0; i < segments; ++i) {
        const PointType& a = points[i];
        const PointType& b = points[(i + 1) % count];
        AddLine(ox + a.X, oy + a.Y, ox + b.X, oy + b.Y, clip, pixels);
    }
    const uint8_t value = PixelValue(Kernel.Colour);
    if (!exclusiveOr) {
        for (size_t index : pixels) {
            if (Display.Pixels[index] != value) {
                Display.Pixels[index] = value;
                Display.Dirty = true;
            }
        }
        return;
    }
    std::sort(pixels.begin(), pixels.end());
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    if (value == 0) return;
    for (size_t index : pixels) Display.Pixels[index] ^= value;
    if (!pixels.empty()) Display.Dirty = true;
}

}  // namespace graph

using graph::Kernel;

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const PointType points[2] = {{x1, y1}, {x2, y2}};
    graph::Outline(points, 2, false, Kernel.WriteMode == XorPut);
}

void LineTo(int16_t x, int16_t y) {
    Line(Kernel.CurrentX, Kernel.CurrentY, x, y);
    MoveTo(x, y);
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const PointType points[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    graph::Outline(points, 4, true, Kernel.WriteMode == XorPut);
}

void DrawPoly(uint16_t count, const PointType* points) {
    if (count < 2) return;
    graph::Outline(points, count, false, Kernel.WriteMode == XorPut);
}

}  // namespace platform
