// Filled areas: bars, polygons and flood fills in the standard 8x8 fill patterns.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_internal.h"

namespace platform {

bool graph::KeepShapes = true;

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

// The fill pattern's eight rows as pixels, row y & 7 in [y & 7], pixel x & 7 in byte x & 7;
// made again only when the pattern or the fill colour's pixel value changes.
const std::array<uint64_t, 8>& PatternRows() {
    static std::array<uint64_t, 8> rows{};
    static uint16_t pattern = EmptyFill;
    static uint8_t value = 0;  // the empty pattern in colour 0: all rows 0
    const uint8_t v = graph::PixelValue(Kernel.FillColour);
    if (Kernel.FillPattern != pattern || v != value) {
        pattern = Kernel.FillPattern;
        value = v;
        for (int k = 0; k < 8; ++k) rows[k] = graph::SpreadBits(FillPatterns[pattern][k], v, 0);
    }
    return rows;
}

// Puts the pixels of pattern where mask has a byte of ones into the group at p.
void PutMasked(uint8_t* p, uint64_t pattern, uint64_t mask) {
    graph::Store8(p, (pattern & mask) | (graph::Load8(p) & ~mask));
}

// Rows of a solid fill of this many pixels or more are set by the library's memset.
constexpr int LongRow = 128;

// Sets sixteen pixels from p to the bytes of fill.
inline void Store16(uint8_t* p, uint64_t fill) {
    graph::Store8(p, fill);
    graph::Store8(p + 8, fill);
}

// Sets the pixels x..x + n - 1 (16 <= n <= 128) of the rows from row up to end, a row width
// apart, to the bytes of fill. A run of up to 64 pixels takes four stores of sixteen, every
// sixteenth from its start on but none beyond its last sixteen (so that some overlap); a
// longer one is two such runs, the first from x and the second ending at x + n. The places
// are worked out once for all the rows.
void SetRows(uint8_t* row, const uint8_t* end, size_t width, size_t x, size_t n, uint64_t fill) {
    const size_t run = std::min<size_t>(n, 64);
    const size_t a = x, b = x + std::min<size_t>(16, run - 16),
                 c = x + std::min<size_t>(32, run - 16), d = x + run - 16;
    if (n <= 64) {
        for (; row != end; row += width) {
            Store16(row + a, fill);
            Store16(row + b, fill);
            Store16(row + c, fill);
            Store16(row + d, fill);
        }
        return;
    }
    const size_t second = n - 64;  // the second run's start from the first's
    for (; row != end; row += width) {
        Store16(row + a, fill);
        Store16(row + b, fill);
        Store16(row + c, fill);
        Store16(row + d, fill);
        Store16(row + second + a, fill);
        Store16(row + second + b, fill);
        Store16(row + second + c, fill);
        Store16(row + second + d, fill);
    }
}

// The groups of a rectangle's rows: the first and last, and the masks of the pixels inside it
// in each (one mask when they are the same group).
struct RowGroups {
    int First, Last;
    uint64_t Head, Tail;
};

RowGroups GroupsOf(const Rect& r) {
    RowGroups g{r.X1 & ~7, r.X2 & ~7, ~uint64_t{0} << (8 * (r.X1 & 7)),
                ~uint64_t{0} >> (8 * (7 - (r.X2 & 7)))};
    if (g.First == g.Last) g.Head &= g.Tail;
    return g;
}

// Whether the pixel row at row already holds the pattern in the rectangle's columns.
inline bool HoldsRow(const uint8_t* row, const RowGroups& g, uint64_t pattern) {
    if (((graph::Load8(row + g.First) ^ pattern) & g.Head) != 0) return false;
    if (g.First == g.Last) return true;
    for (int x = g.First + 8; x < g.Last; x += 8)
        if (graph::Load8(row + x) != pattern) return false;
    return ((graph::Load8(row + g.Last) ^ pattern) & g.Tail) == 0;
}

// Puts the pattern into the rectangle's columns of the pixel row at row.
inline void PutRow(uint8_t* row, const RowGroups& g, uint64_t pattern) {
    PutMasked(row + g.First, pattern, g.Head);
    if (g.First == g.Last) return;
    for (int x = g.First + 8; x < g.Last; x += 8) graph::Store8(row + x, pattern);
    PutMasked(row + g.Last, pattern, g.Tail);
}

// Puts the fill of a solid (or empty) pattern into rows y..r.Y2 of the absolute rectangle r,
// whose groups are g. A column one group wide takes one store a row; longer rows go as runs of
// bytes.
void PutSolidRows(const Rect& r, const RowGroups& g, int y, uint64_t fill) {
    const auto width = static_cast<size_t>(Display.Width);
    uint8_t* row = &graph::PixelAt(0, y);
    const uint8_t* const end = row + static_cast<size_t>(r.Y2 - y + 1) * width;
    if (g.First == g.Last && g.Head == ~uint64_t{0}) {
        for (; row != end; row += width) graph::Store8(row + g.First, fill);
    } else if (g.First == g.Last) {
        for (; row != end; row += width) PutMasked(row + g.First, fill, g.Head);
    } else if (r.X2 - r.X1 + 1 >= LongRow) {
        const auto count = static_cast<size_t>(r.X2 - r.X1 + 1);
        for (; row != end; row += width)
            std::memset(row + r.X1, static_cast<int>(fill & 0xFF), count);
    } else if (r.X2 - r.X1 + 1 >= 16) {
        const auto x = static_cast<size_t>(r.X1), count = static_cast<size_t>(r.X2 - r.X1 + 1);
        SetRows(row, end, width, x, count, fill);
    } else {
        for (; row != end; row += width) PutRow(row, g, fill);
    }
}

// Fills the absolute span x1..x2 of row y (already clipped) with a pattern row; true when a
// pixel changed. The row is compared a group at a time until a group differs, then written.
bool FillRow(int x1, int x2, int y, uint64_t pattern) {
    uint8_t* row = &graph::PixelAt(0, y);
    if (Display.Width % 8 != 0) {
        uint8_t differ = 0;
        for (int x = x1; x <= x2; ++x) {
            const auto value = static_cast<uint8_t>(pattern >> (8 * (x & 7)));
            differ |= row[x] ^ value;
            row[x] = value;
        }
        return differ != 0;
    }
    const RowGroups g = GroupsOf({x1, y, x2, y});
    if (HoldsRow(row, g, pattern)) return false;
    PutRow(row, g, pattern);
    return true;
}

// The pixels of every row of the fill when they are the same in each (a solid or empty
// pattern, or any pattern in colour 0); false otherwise.
bool SameInEveryRow(uint64_t& fill) {
    const uint8_t value = graph::PixelValue(Kernel.FillColour);
    if (Kernel.FillPattern == SolidFill) {
        fill = graph::LowBits * value;
        return true;
    }
    fill = 0;
    return Kernel.FillPattern == EmptyFill || value == 0;
}

// Fills the absolute rectangle r (already clipped) with the fill pattern; true when a pixel
// changed. Rows are only compared until one differs, and from there on only written.
bool FillRect(const Rect& r) {
    const std::array<uint64_t, 8>& patterns = PatternRows();
    if (Display.Width % 8 != 0) {
        bool changed = false;
        for (int y = r.Y1; y <= r.Y2; ++y) changed |= FillRow(r.X1, r.X2, y, patterns[y & 7]);
        return changed;
    }
    const RowGroups g = GroupsOf(r);
    uint8_t* row = &graph::PixelAt(0, r.Y1);
    int y = r.Y1;
    for (; y <= r.Y2 && HoldsRow(row, g, patterns[y & 7]); ++y) row += Display.Width;
    if (y > r.Y2) return false;
    if (uint64_t fill = 0; SameInEveryRow(fill)) {
        PutSolidRows(r, g, y, fill);
    } else {
        for (; y <= r.Y2; ++y, row += Display.Width) PutRow(row, g, patterns[y & 7]);
    }
    return true;
}

void FillSpan(int x1, int x2, int y) {
    if (FillRow(x1, x2, y, PatternRows()[y & 7])) graph::MarkChanged(x1, y, x2, y);
}

bool Empty(const Rect& r) {
    return r.X1 > r.X2 || r.Y1 > r.Y2;
}

// Scan-line fill of the polygon's interior (even-odd rule), absolute coordinates.
void FillInterior(const PointType* points, size_t count, const Rect& clip) {
    const int ox = Kernel.View.X1, oy = Kernel.View.Y1;
    int top = oy + points[0].Y, bottom = top;
    for (size_t i = 1; i < count; ++i) {
        top = std::min(top, oy + points[i].Y);
        bottom = std::max(bottom, oy + points[i].Y);
    }
    top = std::max(top, clip.Y1);
    bottom = std::min(bottom, clip.Y2);
    // The edges that are not horizontal, by their upper end; a row looks only at the edges it
    // crosses. The buffers are kept between calls: no allocation per polygon.
    struct Edge {
        int Top, Bottom;  // the rows it counts for: from its upper end up to, not including, its
                          // lower end
        int Ya, Yb, Xa, Dx;
    };
    static std::vector<Edge> edges, active;
    static std::vector<double> crossings;
    edges.clear();
    active.clear();
    for (size_t i = 0; i < count; ++i) {
        const PointType& a = points[i];
        const PointType& b = points[i + 1 < count ? i + 1 : 0];
        const int ya = oy + a.Y, yb = oy + b.Y;
        if (ya == yb) continue;
        edges.push_back({std::min(ya, yb), std::max(ya, yb), ya, yb, ox + a.X, b.X - a.X});
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& p, const Edge& q) { return p.Top < q.Top; });
    size_t next = 0;
    for (int y = top; y <= bottom; ++y) {
        while (next < edges.size() && edges[next].Top <= y) active.push_back(edges[next++]);
        std::erase_if(active, [y](const Edge& e) { return e.Bottom <= y; });
        crossings.clear();
        for (const Edge& e : active) {
            const double t = static_cast<double>(y - e.Ya) / (e.Yb - e.Ya);
            crossings.push_back(e.Xa + t * e.Dx);
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const double from =
                std::max(std::ceil(crossings[i] - 0.5), static_cast<double>(clip.X1));
            const double to =
                std::min(std::floor(crossings[i + 1] + 0.5), static_cast<double>(clip.X2));
            if (from <= to) FillSpan(static_cast<int>(from), static_cast<int>(to), y);
        }
    }
}

// A polygon drawn again at another place (a game draws the same few figures thousands of
// times) is drawn from what its first drawing found, relative to its first corner: for each
// row the two edges it crosses, and the outline's pixels, laid out together as windows of
// eight pixels. A crossing is finished with the arithmetic FillInterior uses, so every pixel
// comes out the same; only polygons that lie wholly inside the clip rectangle, outline
// included, are drawn this way. The shapes are kept in fixed blocks: drawing takes nothing
// from the heap.
constexpr size_t ShapeCorners = 64, ShapeRows = 128, ShapeWindows = 2048;  // at most, kept
constexpr int ShapeColumns = 16384;  // a kept shape is narrower

struct Crossing {
    int X;        // the edge's first corner, relative
    double Step;  // the crossing's distance from it, as FillInterior computes it
};
// Eight pixels of a row from the window's first column on: a byte of ones in Fill for each
// pixel the fill covers, in Outline for each the outline covers.
struct Window {
    uint64_t Fill, Outline;
};
// A row's fill.
struct ShapeRow {
    // Both crossings round alike wherever the polygon stands, or there are none: the span is
    // From..To.
    bool Fixed = true;
    int From = 1, To = 0;  // relative; no fill when From > To
    Crossing A{}, B{};     // otherwise the span is finished where the polygon stands
};
// A row's windows, side by side.
struct WindowRow {
    ptrdiff_t Offset;       // from the first corner's pixel to the first window's
    int Left;               // the first window's column, relative: a multiple of eight
    uint16_t First, Count;  // its windows in the shape's
    uint8_t Row;            // in the shape's rows
    uint8_t Phase;          // the row's distance from the first corner's, modulo 8
};
struct Shape {
    std::array<PointType, ShapeCorners> Corners;  // as drawn the first time
    size_t Count = 0;                             // corners; none yet
    int DisplayWidth = 0;
    uint16_t Thickness = 0, LinePattern = 0;
    Rect Bounds{};       // the outline's, relative to the first corner
    bool Small = false;  // every row crosses two edges or none, and the rows fit here; else it
                         // is drawn the plain way
    std::array<ShapeRow, ShapeRows + 2> Rows;  // from Bounds.Y1 down
    size_t RowCount = 0;
    // The rows that have windows: first those with fixed spans (or none), then the others.
    std::array<WindowRow, ShapeRows + 2> Drawn;
    size_t DrawnCount = 0, FixedCount = 0;
    std::array<Window, ShapeWindows> Windows;
    size_t WindowCount = 0;
    // From the first corner's pixel to the windows' first byte and past their last: the
    // windows reach up to seven pixels to either side of the pixels they cover.
    ptrdiff_t Start = 0, End = 0;
    bool LaidOut = false;  // at its first drawing inside the clip rectangle
};

// Two corners side by side as a word: four 16-bit lanes.
uint64_t LoadPair(const PointType* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The lane-wise sums of a and b, each 16-bit lane wrapping as the coordinates do.
uint64_t AddLanes(uint64_t a, uint64_t b) {
    constexpr uint64_t High = 0x8000800080008000;
    return ((a & ~High) + (b & ~High)) ^ ((a ^ b) & High);
}

// Whether the polygon is the kept shape moved: each corner the kept one moved as far as the
// first, in sums that wrap as 16-bit coordinates do, two corners at a time. A wrapped sum
// matches a real move here: a kept shape is narrower than ShapeColumns, and it is drawn only
// with its first corner on the screen, so a corner that wrapped would lie beyond the 16-bit
// range.
bool SameShape(const Shape& s, const PointType* points, size_t count) {
    if (s.Count != count || s.DisplayWidth != Display.Width || s.Thickness != Kernel.Thickness ||
        s.LinePattern != Kernel.LinePattern) {
        return false;
    }
    const PointType move{static_cast<int16_t>(points[0].X - s.Corners[0].X),
                         static_cast<int16_t>(points[0].Y - s.Corners[0].Y)};
    const PointType moves[2] = {move, move};
    const uint64_t byTwo = LoadPair(moves);
    size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        if (AddLanes(LoadPair(&s.Corners[i]), byTwo) != LoadPair(points + i)) return false;
    }
    return i == count || (points[i].X == static_cast<int16_t>(s.Corners[i].X + move.X) &&
                          points[i].Y == static_cast<int16_t>(s.Corners[i].Y + move.Y));
}

// A crossing rounds the same way wherever the polygon stands when it is a clear distance from
// every half pixel (whole numbers of a screen's size added to it are rounded off by far less
// than the distance) or exactly on one (every sum is exact). Crossings a hair from a half are
// finished where the polygon stands, as FillInterior finishes them.
bool PlacedAlike(double x) {
    const double fraction = x - std::floor(x);
    return fraction == 0.5 || std::abs(fraction - 0.5) > 1e-6;
}

// The row's span relative to the first corner; fixed when both crossings round alike
// wherever the polygon stands.
ShapeRow FixedRow(const Crossing& a, const Crossing& b) {
    ShapeRow row;
    row.Fixed = PlacedAlike(a.Step) && PlacedAlike(b.Step);
    row.A = a;
    row.B = b;
    row.From = std::min(a.X + static_cast<int>(std::ceil(a.Step - 0.5)),
                        b.X + static_cast<int>(std::ceil(b.Step - 0.5)));
    row.To = std::max(a.X + static_cast<int>(std::floor(a.Step + 0.5)),
                      b.X + static_cast<int>(std::floor(b.Step + 0.5)));
    return row;
}

// The rows' crossings of the polygon, relative to its first corner, when every row from top
// to bottom crosses exactly two edges (or none); false otherwise.
bool FindRows(const PointType* points, size_t count, int top, int bottom, Shape& s) {
    const int y0 = points[0].Y;
    for (int y = top; y <= bottom; ++y) {
        Crossing found[2];
        int crossed = 0;
        for (size_t i = 0; i < count; ++i) {
            const PointType& a = points[i];
            const PointType& b = points[i + 1 < count ? i + 1 : 0];
            const int ya = a.Y - y0, yb = b.Y - y0;
            if (ya == yb || y < std::min(ya, yb) || y >= std::max(ya, yb)) continue;
            if (crossed == 2) return false;
            const double t = static_cast<double>(y - ya) / (yb - ya);
            found[crossed++] = {a.X - points[0].X, t * (b.X - a.X)};
        }
        if (crossed == 1) return false;
        if (crossed == 2) s.Rows[y - s.Bounds.Y1] = FixedRow(found[0], found[1]);
    }
    return true;
}

// The kept shape of the polygon, found now if it is new; nullptr for one of many corners.
Shape* ShapeOf(const PointType* points, size_t count) {
    if (count > ShapeCorners) return nullptr;
    static std::array<Shape, 8> shapes;
    static size_t next = 0;
    for (Shape& s : shapes) {
        if (SameShape(s, points, count)) return &s;
    }
    Shape& s = shapes[next];
    next = (next + 1) % shapes.size();
    std::copy(points, points + count, s.Corners.begin());
    s.Count = count;
    s.DisplayWidth = Display.Width;
    s.Thickness = Kernel.Thickness;
    s.LinePattern = Kernel.LinePattern;
    Rect corners{0, 0, 0, 0};
    for (size_t i = 1; i < count; ++i) {
        corners = {std::min(corners.X1, points[i].X - points[0].X),
                   std::min(corners.Y1, points[i].Y - points[0].Y),
                   std::max(corners.X2, points[i].X - points[0].X),
                   std::max(corners.Y2, points[i].Y - points[0].Y)};
    }
    const int w = Kernel.Thickness == ThickWidth ? 1 : 0;
    s.Bounds = {corners.X1 - w, corners.Y1 - w, corners.X2 + w, corners.Y2 + w};
    s.Small = static_cast<size_t>(corners.Y2 - corners.Y1) < ShapeRows &&
              corners.X2 - corners.X1 < ShapeColumns;
    if (s.Small) {
        s.RowCount = static_cast<size_t>(s.Bounds.Y2 - s.Bounds.Y1 + 1);
        std::fill(s.Rows.begin(), s.Rows.begin() + s.RowCount, ShapeRow{});
        s.Small = FindRows(points, count, corners.Y1, corners.Y2, s);
    }
    s.LaidOut = false;
    return &s;
}

// The bytes of the window from column start on that lie in the columns from..to.
uint64_t SpanMask(int from, int to, int start) {
    const int a = std::max(from - start, 0), b = std::min(to - start, 7);
    if (a > b) return 0;
    return (~uint64_t{0} << (8 * a)) & (~uint64_t{0} >> (8 * (7 - b)));
}

// The column of the pixel at index on the row whose column 0 is at rowStart, relative.
int ColumnOf(size_t index, size_t rowStart) {
    return static_cast<int>(static_cast<ptrdiff_t>(index) - static_cast<ptrdiff_t>(rowStart));
}

// Lays windows over the fill of row r and its outline pixels (framebuffer indices, ascending,
// relative columns from rowStart) into out; false when they do not fit.
bool LayOutRow(Shape& s, size_t r, std::span<const size_t> pixels, size_t rowStart,
               WindowRow& out) {
    const ShapeRow& row = s.Rows[r];
    // A span finished where the polygon stands may come out a pixel wider at either end.
    const int margin = row.Fixed ? 0 : 1;
    int left = std::max(row.From - margin, s.Bounds.X1),
        right = std::min(row.To + margin, s.Bounds.X2);
    if (!pixels.empty()) {
        const int first = ColumnOf(pixels.front(), rowStart),
                  last = ColumnOf(pixels.back(), rowStart);
        const bool filled = row.From <= row.To;
        left = filled ? std::min(left, first) : first;
        right = filled ? std::max(right, last) : last;
    }
    out.Count = 0;
    if (left > right) return true;
    // Windows eight columns apart from the first corner's all start the pattern at the same
    // byte.
    left &= ~7;
    const size_t count = static_cast<size_t>(right - left) / 8 + 1;
    if (s.WindowCount + count > s.Windows.size()) return false;
    const int dy = s.Bounds.Y1 + static_cast<int>(r);
    out = {static_cast<ptrdiff_t>(dy) * Display.Width + left,
           left,
           static_cast<uint16_t>(s.WindowCount),
           static_cast<uint16_t>(count),
           static_cast<uint8_t>(r),
           static_cast<uint8_t>(dy & 7)};
    for (size_t k = 0; k < count; ++k) {
        const int start = left + 8 * static_cast<int>(k);
        s.Windows[s.WindowCount++] = {row.Fixed ? SpanMask(row.From, row.To, start) : 0, 0};
    }
    for (size_t index : pixels) {
        const int column = ColumnOf(index, rowStart) - left;
        s.Windows[out.First + column / 8].Outline |= uint64_t{0xFF} << (8 * (column % 8));
    }
    return true;
}

// Lays out the shape's rows with its first corner at absolute (x0, y0), where its outline is
// wholly inside the clip rectangle; false (and the shape drawn the plain way from now on)
// when they do not fit.
bool LayOut(Shape& s, const PointType* points, size_t count, int x0, int y0) {
    static std::vector<size_t> pixels;
    graph::OutlinePixels(points, count, true, pixels);
    const auto width = static_cast<size_t>(Display.Width);
    s.WindowCount = 0;
    s.DrawnCount = 0;
    s.Start = 0;
    s.End = 0;
    std::array<WindowRow, ShapeRows + 2> others;  // the rows whose spans are not fixed
    size_t otherCount = 0;
    const size_t* next = pixels.data();  // the first outline pixel of the row
    const size_t* last = pixels.data() + pixels.size();
    for (size_t r = 0; r < s.RowCount; ++r) {
        const size_t rowStart =
            static_cast<size_t>(y0 + s.Bounds.Y1 + static_cast<int>(r)) * width + x0;
        const size_t* end = std::lower_bound(next, last, rowStart - x0 + width);
        WindowRow row;
        if (!LayOutRow(s, r, {next, static_cast<size_t>(end - next)}, rowStart, row)) {
            s.Small = false;
            return false;
        }
        next = end;
        if (row.Count == 0) continue;
        (s.Rows[r].Fixed ? s.Drawn[s.DrawnCount++] : others[otherCount++]) = row;
        s.Start = std::min(s.Start, row.Offset);
        s.End = std::max(s.End, row.Offset + 8 * static_cast<ptrdiff_t>(row.Count));
    }
    s.FixedCount = s.DrawnCount;
    for (size_t i = 0; i < otherCount; ++i) s.Drawn[s.DrawnCount++] = others[i];
    s.LaidOut = true;
    return true;
}

// The row's fill span where the polygon stands, relative, finished as FillInterior finishes
// it when its crossings are near half pixels.
std::pair<int, int> SpanAt(const ShapeRow& row, int x0, const Rect& clip) {
    if (row.Fixed) return {row.From, row.To};
    const double a = (x0 + row.A.X) + row.A.Step, b = (x0 + row.B.X) + row.B.Step;
    const double x1 = std::max(std::ceil(std::min(a, b) - 0.5), static_cast<double>(clip.X1));
    const double x2 = std::min(std::floor(std::max(a, b) + 0.5), static_cast<double>(clip.X2));
    return {static_cast<int>(x1) - x0, static_cast<int>(x2) - x0};
}

// Whether the fill and the outline have changed a pixel: a byte of their differences each.
struct Differs {
    uint64_t Fill = 0, Outline = 0;
};

// Puts the pattern into the window at p where fill has ones, then the colour where outline
// has.
inline void PutWindow(uint8_t* p, uint64_t pattern, uint64_t fill, uint64_t colour,
                      uint64_t outline, Differs& d) {
    const uint64_t old = graph::Load8(p);
    d.Fill |= (old ^ pattern) & fill;
    const uint64_t painted = old ^ ((old ^ pattern) & fill);
    d.Outline |= (painted ^ colour) & outline;
    graph::Store8(p, painted ^ ((painted ^ colour) & outline));
}

// Puts the row's windows from p on, each fill as the window has it.
Differs PutFixedRow(const Shape& s, const WindowRow& row, uint8_t* p, uint64_t pattern,
                    uint64_t colour) {
    const Window* w = &s.Windows[row.First];
    Differs d;
    for (size_t k = 0; k < row.Count; ++k) {
        PutWindow(p + 8 * k, pattern, w[k].Fill, colour, w[k].Outline, d);
    }
    return d;
}

// Puts the row's windows from p on, the fill the span from..to where the polygon stands.
Differs PutPlacedRow(const Shape& s, const WindowRow& row, uint8_t* p, uint64_t pattern,
                     uint64_t colour, std::pair<int, int> span) {
    const Window* w = &s.Windows[row.First];
    Differs d;
    for (size_t k = 0; k < row.Count; ++k) {
        const uint64_t fill = SpanMask(span.first, span.second, row.Left + 8 * static_cast<int>(k));
        PutWindow(p + 8 * k, pattern, fill, colour, w[k].Outline, d);
    }
    return d;
}

// The absolute rectangle around the fill's spans on the rows it changed.
Rect FilledRect(const Shape& s, const bool* changed, int x0, int y0, const Rect& clip) {
    Rect filled;  // none yet
    for (size_t r = 0; r < s.RowCount; ++r) {
        const ShapeRow& row = s.Rows[r];
        if (row.From > row.To || !changed[r]) continue;
        const auto [from, to] = SpanAt(row, x0, clip);
        const int y = y0 + s.Bounds.Y1 + static_cast<int>(r);
        graph::Extend(filled, x0 + from, y, x0 + to, y);
    }
    return filled;
}

// Draws the shape with its first corner at absolute (x0, y0): on each row the fill's span in
// the fill pattern, then the outline's pixels in the colour, a window at a time. What the fill
// changed is recorded as one rectangle around the rows it changed, then the outline's bounds
// when it changed a pixel.
void DrawShape(const Shape& s, int x0, int y0, const Rect& clip) {
    // A row's pattern as its windows take it: byte j for the column j from the first corner's,
    // as every window starts a multiple of eight columns from it.
    const std::array<uint64_t, 8>& patterns = PatternRows();
    const int turn = 8 * (x0 & 7);
    auto patternOf = [&](const WindowRow& row) {
        return std::rotr(patterns[(y0 + row.Phase) & 7], turn);
    };
    const uint64_t colour = graph::LowBits * graph::PixelValue(Kernel.Colour);
    uint8_t* origin = &graph::PixelAt(x0, y0);
    bool changed[ShapeRows + 2];  // whether the fill changed a pixel, for the rows with a fill
    Differs all;
    auto note = [&](const WindowRow& row, const Differs& d) {
        changed[row.Row] = d.Fill != 0;
        all.Fill |= d.Fill;
        all.Outline |= d.Outline;
    };
    for (size_t i = 0; i < s.FixedCount; ++i) {
        const WindowRow& row = s.Drawn[i];
        note(row, PutFixedRow(s, row, origin + row.Offset, patternOf(row), colour));
    }
    for (size_t i = s.FixedCount; i < s.DrawnCount; ++i) {
        const WindowRow& row = s.Drawn[i];
        const std::pair<int, int> span = SpanAt(s.Rows[row.Row], x0, clip);
        note(row, PutPlacedRow(s, row, origin + row.Offset, patternOf(row), colour, span));
    }
    const Rect bounds{x0 + s.Bounds.X1, y0 + s.Bounds.Y1, x0 + s.Bounds.X2, y0 + s.Bounds.Y2};
    if (all.Fill != 0) {
        // Inside the outline's bounds, marked too when the outline changed a pixel, the fill's
        // own rectangle adds nothing to the changed one.
        const Rect filled = all.Outline != 0 ? bounds : FilledRect(s, changed, x0, y0, clip);
        graph::MarkChanged(filled.X1, filled.Y1, filled.X2, filled.Y2);
    }
    if (all.Outline != 0) graph::MarkChanged(bounds.X1, bounds.Y1, bounds.X2, bounds.Y2);
}

// Draws the polygon from its kept shape; false when it is not kept, too large or not wholly
// inside the clip rectangle.
bool FillKnownShape(const PointType* points, size_t count, const Rect& clip) {
    Shape* s = ShapeOf(points, count);
    if (s == nullptr || !s->Small) return false;
    const int x0 = Kernel.View.X1 + points[0].X, y0 = Kernel.View.Y1 + points[0].Y;
    if (x0 + s->Bounds.X1 < clip.X1 || y0 + s->Bounds.Y1 < clip.Y1 || x0 + s->Bounds.X2 > clip.X2 ||
        y0 + s->Bounds.Y2 > clip.Y2) {
        return false;
    }
    if (!s->LaidOut && !LayOut(*s, points, count, x0, y0)) return false;
    const auto origin = static_cast<ptrdiff_t>(y0) * Display.Width + x0;
    if (origin + s->Start < 0 || origin + s->End > static_cast<ptrdiff_t>(Display.Pixels.size())) {
        return false;
    }
    DrawShape(*s, x0, y0, clip);
    return true;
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
    if (FillRect(r)) graph::MarkChanged(r.X1, r.Y1, r.X2, r.Y2);
}

void FillPoly(uint16_t count, const PointType* points) {
    if (count == 0 || points == nullptr) return;
    const Rect clip = graph::ClipRect();
    if (Empty(clip)) return;
    if (graph::KeepShapes && FillKnownShape(points, count, clip)) return;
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
