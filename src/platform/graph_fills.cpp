// Filled areas: bars, polygons and flood fills in the standard 8x8 fill patterns.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_internal.h"

namespace platform {

namespace {

// One byte per pixel row, the leftmost pixel in the top bit; anchored to absolute pixels.
constexpr uint8_t FillPatterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // line
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slash
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // slash
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // backslash
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // light backslash
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
};

using graph::Kernel;
using graph::Rect;

// The fill pattern's eight rows as pixels in the fill colour: row y & 7 in [y & 7], pixel x & 7
// in byte x & 7.
std::array<uint64_t, 8> PatternRows() {
    const uint8_t value = graph::PixelValue(Kernel.FillColour);
    std::array<uint64_t, 8> rows{};
    for (size_t k = 0; k < 8; ++k)
        rows[k] = graph::SpreadBits(FillPatterns[Kernel.FillPattern][k], value, 0);
    return rows;
}

// Every adapter's screen is a whole number of groups of eight pixels wide, so a row's groups
// are read and written as words without reaching past the row.
//
// Fills the absolute span x1..x2 of row y (already clipped) with a row of the pattern, a group
// at a time; true when a pixel changed.
bool FillRow(int x1, int x2, int y, uint64_t pattern) {
    uint8_t* row = &graph::PixelAt(0, y);
    uint64_t differ = 0;
    for (int x = x1 & ~7; x <= x2; x += 8) {
        const int from = std::max(x1 - x, 0), to = std::min(x2 - x, 7);
        const uint64_t inside = (~uint64_t{0} << (8 * from)) & (~uint64_t{0} >> (8 * (7 - to)));
        const uint64_t old = graph::Load8(row + x);
        const uint64_t pixels = (old & ~inside) | (pattern & inside);
        differ |= old ^ pixels;
        graph::Store8(row + x, pixels);
    }
    return differ != 0;
}

void FillSpan(int x1, int x2, int y) {
    if (FillRow(x1, x2, y, PatternRows()[static_cast<size_t>(y & 7)]))
        graph::MarkChanged(x1, y, x2, y);
}

bool Empty(const Rect& r) {
    return r.X1 > r.X2 || r.Y1 > r.Y2;
}

// Where an edge crosses a pixel row: at Num / Den pixels, exactly, Den > 0.
struct Crossing {
    int64_t Num, Den;
};

bool Before(const Crossing& a, const Crossing& b) {
    return a.Num * b.Den < b.Num * a.Den;
}

// The quotient rounded down and up, for any signs (den > 0).
int64_t FloorDiv(int64_t num, int64_t den) {
    return num / den - (num % den < 0 ? 1 : 0);
}
int64_t CeilDiv(int64_t num, int64_t den) {
    return -FloorDiv(-num, den);
}

// Scan-line fill of the polygon's interior (even-odd rule). Each row y takes the edges whose
// upper end is at or above it and whose lower end is below it; their crossings, in order, pair
// into spans from the first pixel whose centre is at or right of a half pixel before the left
// crossing to the last at or left of a half pixel after the right one, in exact integers.
void FillInterior(const PointType* points, size_t count, const Rect& clip) {
    const int ox = Kernel.View.X1, oy = Kernel.View.Y1;
    int top = oy + points[0].Y, bottom = top;
    for (size_t i = 1; i < count; ++i) {
        top = std::min(top, oy + points[i].Y);
        bottom = std::max(bottom, oy + points[i].Y);
    }
    top = std::max(top, clip.Y1);
    bottom = std::min(bottom, clip.Y2);
    // The edges that are not flat, each from its upper end (Y, X) down Dy > 0 rows and across Dx
    // columns; a row crosses those whose upper end is at or above it and lower end below it.
    struct Edge {
        int Y, X, Dy, Dx;
    };
    std::vector<Edge> edges;
    for (size_t i = 0; i < count; ++i) {
        const PointType& a = points[i];
        const PointType& b = points[i + 1 < count ? i + 1 : 0];
        if (a.Y == b.Y) continue;
        const PointType& upper = a.Y < b.Y ? a : b;
        const PointType& lower = a.Y < b.Y ? b : a;
        edges.push_back({oy + upper.Y, ox + upper.X, lower.Y - upper.Y, lower.X - upper.X});
    }
    std::vector<Crossing> crossings;
    for (int y = top; y <= bottom; ++y) {
        crossings.clear();
        for (const Edge& e : edges) {
            if (y < e.Y || y >= e.Y + e.Dy) continue;
            // x = X + (y - Y) Dx / Dy, kept as a fraction.
            crossings.push_back({int64_t{e.X} * e.Dy + int64_t{y - e.Y} * e.Dx, e.Dy});
        }
        // A heap sort: the general sort took 10 KB of the page's program for this one use.
        std::make_heap(crossings.begin(), crossings.end(), Before);
        std::sort_heap(crossings.begin(), crossings.end(), Before);
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const Crossing& l = crossings[i];
            const Crossing& r = crossings[i + 1];
            const int64_t from = std::max<int64_t>(CeilDiv(2 * l.Num - l.Den, 2 * l.Den), clip.X1);
            const int64_t to = std::min<int64_t>(FloorDiv(2 * r.Num + r.Den, 2 * r.Den), clip.X2);
            if (from <= to) FillSpan(static_cast<int>(from), static_cast<int>(to), y);
        }
    }
}

}  // namespace

void SetFillStyle(uint16_t pattern, uint16_t colour) {
    if (pattern > CloseDotFill) {
        Kernel.Result = grError;
        return;
    }
    Kernel.FillPattern = pattern;
    Kernel.FillColour = colour;
}

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const Rect clip = graph::ClipRect();
    const int ox = Kernel.View.X1, oy = Kernel.View.Y1;
    const Rect r{std::max(ox + std::min(x1, x2), clip.X1), std::max(oy + std::min(y1, y2), clip.Y1),
                 std::min(ox + std::max(x1, x2), clip.X2),
                 std::min(oy + std::max(y1, y2), clip.Y2)};
    if (Empty(r)) return;
    const std::array<uint64_t, 8> patterns = PatternRows();
    bool changed = false;
    for (int y = r.Y1; y <= r.Y2; ++y)
        changed = FillRow(r.X1, r.X2, y, patterns[static_cast<size_t>(y & 7)]) || changed;
    if (changed) graph::MarkChanged(r.X1, r.Y1, r.X2, r.Y2);
}

void FillPoly(uint16_t count, const PointType* points) {
    if (count == 0 || points == nullptr) return;
    const Rect clip = graph::ClipRect();
    if (Empty(clip)) return;
    FillInterior(points, count, clip);
    graph::Outline(points, count, true, false);
}

void FloodFill(int16_t x, int16_t y, uint16_t border) {
    const Rect clip = graph::ClipRect();
    const int sx = Kernel.View.X1 + x, sy = Kernel.View.Y1 + y;
    if (Empty(clip) || !graph::Inside(clip, sx, sy)) return;
    const int width = clip.X2 - clip.X1 + 1, height = clip.Y2 - clip.Y1 + 1;
    // Painted pixels may take the border colour; the visited map keeps them from being
    // taken for border or filled again.
    std::vector<uint8_t> visited(static_cast<size_t>(width) * height, 0);
    // The border as the screen stores it: on two-colour modes every nonzero colour is lit.
    const uint8_t stop = graph::PixelValue(border);
    auto open = [&](int px, int py) {
        return !visited[static_cast<size_t>(py - clip.Y1) * width + (px - clip.X1)] &&
               graph::PixelAt(px, py) != stop;
    };
    struct Seed {
        int X, Y;
    };
    std::vector<Seed> seeds{{sx, sy}};
    while (!seeds.empty()) {
        const Seed s = seeds.back();
        seeds.pop_back();
        if (!open(s.X, s.Y)) continue;
        int left = s.X, right = s.X;
        while (left > clip.X1 && open(left - 1, s.Y)) --left;
        while (right < clip.X2 && open(right + 1, s.Y)) ++right;
        for (int px = left; px <= right; ++px) {
            visited[static_cast<size_t>(s.Y - clip.Y1) * width + (px - clip.X1)] = 1;
        }
        FillSpan(left, right, s.Y);
        for (int ny : {s.Y - 1, s.Y + 1}) {
            if (ny < clip.Y1 || ny > clip.Y2) continue;
            bool inRun = false;
            for (int px = left; px <= right; ++px) {
                const bool o = open(px, ny);
                if (o && !inRun) seeds.push_back({px, ny});
                inRun = o;
            }
        }
    }
}

}  // namespace platform
