// Lines, rectangles and polylines, one or three pixels thick, copied or exclusive-ored.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_internal.h"

namespace platform {

namespace graph {

namespace {

inline Rect Clipped(const Rect& r, const Rect& clip) {
    return {std::max(r.X1, clip.X1), std::max(r.Y1, clip.Y1), std::min(r.X2, clip.X2),
            std::min(r.Y2, clip.Y2)};
}

// The clipped pixels of a solid straight line between absolute points: one row or column, or
// three when the line is thick (a point widens across y, as a flat line does).
inline Rect StraightRun(int x1, int y1, int x2, int y2, const Rect& clip) {
    const int w = Kernel.Thickness == ThickWidth ? 1 : 0;
    const Rect run = x1 == x2 && y1 != y2
                         ? Rect{x1 - w, std::min(y1, y2), x1 + w, std::max(y1, y2)}
                         : Rect{std::min(x1, x2), y1 - w, std::max(x1, x2), y1 + w};
    return Clipped(run, clip);
}

// Visits the clipped pixels of one line between absolute points, each once, as blocks of
// framebuffer indices (first index, pixels in a row, rows). Step i of n lies at major = start + i,
// minor = start + i * dMinor / n rounded, so any step can be computed directly and only the steps
// inside the clip range are visited.
template <typename Visit>
void VisitLine(int x1, int y1, int x2, int y2, const Rect& clip, Visit visit) {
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
    if (first > last) return;

    const bool thick = Kernel.Thickness == ThickWidth;
    const uint16_t pattern = Kernel.LinePattern;
    const size_t width = static_cast<size_t>(Display.Width);
    // A solid straight line is a rectangle: a run of one or three rows or columns.
    if ((dx == 0 || dy == 0) && pattern == 0xFFFF) {
        const Rect r = StraightRun(x1, y1, x2, y2, clip);
        if (r.X1 > r.X2 || r.Y1 > r.Y2) return;
        visit(static_cast<size_t>(r.Y1) * width + r.X1, static_cast<size_t>(r.X2 - r.X1 + 1),
              static_cast<size_t>(r.Y2 - r.Y1 + 1));
        return;
    }
    // The minor offset kept as a quotient and remainder of (2 i dMinor + n) / 2n.
    // (A line not cut at its start begins at quotient 0, remainder n, without dividing.)
    const int64_t twoN = 2 * int64_t{n};
    const int64_t numerator = 2 * int64_t{first} * dMinor + n;
    int64_t offset = 0, rest = n;
    if (first != 0 && n != 0) {
        offset = numerator / twoN;
        rest = numerator % twoN;
    }
    for (int i = first; i <= last; ++i) {
        if (((pattern >> (15 - (i & 15))) & 1) != 0) {
            const int major = majorStart + majorSign * i;
            const int minor = minorStart + minorSign * static_cast<int>(offset);
            for (int w = thick ? -1 : 0; w <= (thick ? 1 : 0); ++w) {
                const int x = xMajor ? major : minor + w;
                const int y = xMajor ? minor + w : major;
                if (Inside(clip, x, y)) {
                    visit(static_cast<size_t>(y) * width + x, size_t{1}, size_t{1});
                }
            }
        }
        rest += 2 * dMinor;
        if (rest >= twoN && n != 0) {
            rest -= twoN;
            ++offset;
        }
    }
}

// Every clipped pixel of the lines joining consecutive points (and the last to the first when
// closed), viewport-relative, as blocks of framebuffer indices.
template <typename Visit>
void VisitOutline(const PointType* points, size_t count, bool closed, const Rect& clip,
                  Visit visit) {
    const int ox = Kernel.View.X1, oy = Kernel.View.Y1;
    const size_t segments = closed ? count : count - 1;
    for (size_t i = 0; i < segments; ++i) {
        const PointType& a = points[i];
        const PointType& b = points[i + 1 < count ? i + 1 : 0];
        VisitLine(ox + a.X, oy + a.Y, ox + b.X, oy + b.Y, clip, visit);
    }
}

// Sets n pixels from p to value, eight at a time; true when one of them was different.
bool CopyRun(uint8_t* p, size_t n, uint8_t value) {
    const uint64_t word = LowBits * value;
    uint64_t differ = 0;
    for (; n >= 8; n -= 8, p += 8) {
        differ |= Load8(p) ^ word;
        Store8(p, word);
    }
    for (; n > 0; --n, ++p) {
        differ |= *p ^ value;
        *p = value;
    }
    return differ != 0;
}

// Inverts the bits of value in n pixels from p, eight at a time.
void XorRun(uint8_t* p, size_t n, uint8_t value) {
    const uint64_t word = LowBits * value;
    for (; n >= 8; n -= 8, p += 8) Store8(p, Load8(p) ^ word);
    for (; n > 0; --n, ++p) *p ^= value;
}

// Sets rows pixels a row apart from p to value; true when one was different.
bool CopyColumn(uint8_t* p, size_t rows, uint8_t value) {
    const auto width = static_cast<size_t>(Display.Width);
    uint8_t differ = 0;
    for (; rows > 0; --rows, p += width) {
        differ |= *p ^ value;
        *p = value;
    }
    return differ != 0;
}

// Sets the block of rows rows of run pixels from index to value; true when one was different.
bool CopyBlock(size_t index, size_t run, size_t rows, uint8_t value) {
    uint8_t* p = Display.Pixels.data() + index;
    if (run == 1) return CopyColumn(p, rows, value);
    const auto width = static_cast<size_t>(Display.Width);
    bool changed = false;
    for (size_t r = 0; r < rows; ++r, p += width) changed = CopyRun(p, run, value) || changed;
    return changed;
}

// Inverts the bits of value in the block of rows rows of run pixels from index.
void XorBlock(size_t index, size_t run, size_t rows, uint8_t value) {
    uint8_t* p = Display.Pixels.data() + index;
    const auto width = static_cast<size_t>(Display.Width);
    for (size_t r = 0; r < rows; ++r, p += width) XorRun(p, run, value);
}

// Copies value into the absolute rectangle r, or inverts its bits there; true when a pixel
// changed (inverting a nonzero value always changes one).
inline bool PutBlock(const Rect& r, uint8_t value, bool exclusiveOr) {
    if (r.X1 > r.X2 || r.Y1 > r.Y2) return false;
    const size_t index = static_cast<size_t>(r.Y1) * Display.Width + r.X1;
    const auto run = static_cast<size_t>(r.X2 - r.X1 + 1),
               rows = static_cast<size_t>(r.Y2 - r.Y1 + 1);
    if (!exclusiveOr) return CopyBlock(index, run, rows, value);
    XorBlock(index, run, rows, value);
    return true;
}

// Marks changed what a figure with these corners (viewport-relative) may have drawn: every
// line lies within the corners' bounds, widened by a thick line's sides.
void MarkFigure(const PointType* points, size_t count, const Rect& clip) {
    const int ox = Kernel.View.X1, oy = Kernel.View.Y1;
    const int w = Kernel.Thickness == ThickWidth ? 1 : 0;
    Rect bounds{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (size_t i = 1; i < count; ++i) {
        bounds = {std::min<int>(bounds.X1, points[i].X), std::min<int>(bounds.Y1, points[i].Y),
                  std::max<int>(bounds.X2, points[i].X), std::max<int>(bounds.Y2, points[i].Y)};
    }
    bounds = {ox + bounds.X1 - w, oy + bounds.Y1 - w, ox + bounds.X2 + w, oy + bounds.Y2 + w};
    bounds = Clipped(bounds, clip);
    MarkChanged(bounds.X1, bounds.Y1, bounds.X2, bounds.Y2);
}

// A solid line between viewport-relative ends that is straight (or a point): the one block it
// is, copied or inverted, as Outline would draw it and mark it changed.
void StraightLine(int ax, int ay, int bx, int by, bool exclusiveOr) {
    const Rect clip = ClipRect();
    if (clip.X1 > clip.X2 || clip.Y1 > clip.Y2) return;
    const uint8_t value = PixelValue(Kernel.Colour);
    if (exclusiveOr && value == 0) return;
    const int ox = Kernel.View.X1, oy = Kernel.View.Y1;
    const int x1 = ox + std::min(ax, bx), x2 = ox + std::max(ax, bx);
    const int y1 = oy + std::min(ay, by), y2 = oy + std::max(ay, by);
    if (!PutBlock(StraightRun(x1, y1, x2, y2, clip), value, exclusiveOr)) return;
    const int w = Kernel.Thickness == ThickWidth ? 1 : 0;
    const Rect bounds = Clipped({x1 - w, y1 - w, x2 + w, y2 + w}, clip);
    MarkChanged(bounds.X1, bounds.Y1, bounds.X2, bounds.Y2);
}

// A solid rectangle copied: its four sides, each a straight block (copying a corner twice
// leaves it as once), as Outline would draw it.
void CopyRectangle(const PointType (&corners)[4]) {
    const Rect clip = ClipRect();
    if (clip.X1 > clip.X2 || clip.Y1 > clip.Y2) return;
    const uint8_t value = PixelValue(Kernel.Colour);
    const int ox = Kernel.View.X1, oy = Kernel.View.Y1;
    bool changed = false;
    for (size_t i = 0; i < 4; ++i) {
        const PointType& a = corners[i];
        const PointType& b = corners[(i + 1) % 4];
        const Rect side = StraightRun(ox + a.X, oy + a.Y, ox + b.X, oy + b.Y, clip);
        changed = PutBlock(side, value, false) || changed;
    }
    if (changed) MarkFigure(corners, 4, clip);
}

}  // namespace

void OutlinePixels(const PointType* points, size_t count, bool closed, std::vector<size_t>& out) {
    out.clear();
    if (points == nullptr || count == 0) return;
    const Rect clip = ClipRect();
    if (clip.X1 > clip.X2 || clip.Y1 > clip.Y2) return;
    const auto width = static_cast<size_t>(Display.Width);
    VisitOutline(points, count, closed, clip, [&](size_t index, size_t run, size_t rows) {
        for (size_t r = 0; r < rows; ++r, index += width) {
            for (size_t k = 0; k < run; ++k) out.push_back(index + k);
        }
    });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void Outline(const PointType* points, size_t count, bool closed, bool exclusiveOr) {
    if (points == nullptr || count == 0) return;
    const Rect clip = ClipRect();
    if (clip.X1 > clip.X2 || clip.Y1 > clip.Y2) return;
    const uint8_t value = PixelValue(Kernel.Colour);
    if (exclusiveOr && value == 0) return;
    uint8_t* pixels = Display.Pixels.data();
    bool changed = false;
    if (!exclusiveOr) {
        uint8_t differ = 0;
        VisitOutline(points, count, closed, clip, [&](size_t index, size_t run, size_t rows) {
            if (run == 1 && rows == 1) {
                differ |= pixels[index] ^ value;
                pixels[index] = value;
            } else {
                differ |= CopyBlock(index, run, rows, value);
            }
        });
        changed = differ != 0;
    } else if ((closed ? count : count - 1) == 1) {
        // One line visits no pixel twice, so each can be inverted as it comes.
        VisitOutline(points, count, closed, clip, [&](size_t index, size_t run, size_t rows) {
            XorBlock(index, run, rows, value);
            changed = true;
        });
    } else {
        // Corners shared by two lines are inverted once: the figure's pixels as a set.
        static std::vector<size_t> figure;
        OutlinePixels(points, count, closed, figure);
        for (size_t index : figure) pixels[index] ^= value;
        changed = !figure.empty();
    }
    if (changed) MarkFigure(points, count, clip);
}

}  // namespace graph

using graph::Kernel;

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const bool exclusiveOr = Kernel.WriteMode == XorPut;
    if ((x1 == x2 || y1 == y2) && Kernel.LinePattern == 0xFFFF) {
        graph::StraightLine(x1, y1, x2, y2, exclusiveOr);
        return;
    }
    const PointType points[2] = {{x1, y1}, {x2, y2}};
    graph::Outline(points, 2, false, exclusiveOr);
}

void LineTo(int16_t x, int16_t y) {
    Line(Kernel.CurrentX, Kernel.CurrentY, x, y);
    MoveTo(x, y);
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const PointType points[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    const bool exclusiveOr = Kernel.WriteMode == XorPut;
    if (!exclusiveOr && Kernel.LinePattern == 0xFFFF) {
        graph::CopyRectangle(points);
        return;
    }
    graph::Outline(points, 4, true, exclusiveOr);
}

void DrawPoly(uint16_t count, const PointType* points) {
    if (count < 2) return;
    graph::Outline(points, count, false, Kernel.WriteMode == XorPut);
}

}  // namespace platform
