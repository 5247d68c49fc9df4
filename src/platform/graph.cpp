// The kernel's adapters, modes, viewport, drawing state and single pixels.
#include "platform/graph.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/graph_internal.h"

namespace platform {

Framebuffer Display;

const Rgb Palette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
Rgb MonoColour = {0xFF, 0xFF, 0xFF};

void SetMonoColour(std::string_view name) {
    if (name == "amber") {
        MonoColour = {0xFF, 0xB0, 0x00};
    } else if (name == "green") {
        MonoColour = {0x33, 0xFF, 0x33};
    } else {
        MonoColour = {0xFF, 0xFF, 0xFF};
    }
}

namespace {

constexpr std::array<Adapter, 10> AdapterTable = {{
    {CGA, 4, 640, 200, 1, "cga"},
    {MCGA, 5, 640, 480, 1, "mcga"},
    {EGA, 1, 640, 350, 4, "ega"},
    {EGA64, 1, 640, 350, 4, "ega64"},
    {EGAMono, 3, 640, 350, 1, "egamono"},
    {IBM8514, 1, 1024, 768, 8, "ibm8514"},
    {HercMono, 0, 720, 348, 1, "herc"},
    {ATT400, 5, 640, 400, 1, "att400"},
    {VGA, 2, 640, 480, 4, "vga"},
    {PC3270, 0, 720, 350, 1, "pc3270"},
}};

// Line patterns of the predefined styles, the first pixel in the top bit.
constexpr uint16_t StylePatterns[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};
constexpr uint16_t UserBitLn = 4;

}  // namespace

PixelRect ChangedArea(const Framebuffer& framebuffer) {
    const PixelRect whole{0, 0, framebuffer.Width - 1, framebuffer.Height - 1};
    const PixelRect& c = framebuffer.Changed;
    if (c.X1 > c.X2 || c.Y1 > c.Y2) return framebuffer.Dirty ? whole : PixelRect{};
    return {std::max(c.X1, 0), std::max(c.Y1, 0), std::min(c.X2, whole.X2),
            std::min(c.Y2, whole.Y2)};
}

void MarkPresented(Framebuffer& framebuffer) {
    framebuffer.Dirty = false;
    framebuffer.Changed = {};
}

namespace graph {

KernelState Kernel;

}  // namespace graph

using graph::Kernel;

const Adapter* FindAdapter(int16_t driver) {
    for (const Adapter& a : AdapterTable) {
        if (a.Driver == driver) return &a;
    }
    return nullptr;
}

const Adapter* FindAdapter(std::string_view name) {
    for (const Adapter& a : AdapterTable) {
        if (a.Name == name) return &a;
    }
    return nullptr;
}

void SetDetectedAdapter(int16_t driver) {
    if (FindAdapter(driver) != nullptr) Kernel.Detected = driver;
}

void InitGraph(int16_t& driver, int16_t& mode, std::string_view) {
    const Adapter* adapter = FindAdapter(driver == Detect ? Kernel.Detected : driver);
    if (adapter == nullptr) {
        Kernel.Result = grInvalidDriver;
        driver = grInvalidDriver;
        return;
    }
    Display.Width = adapter->Width;
    Display.Height = adapter->Height;
    Display.Planes = adapter->Planes;
    Display.Pixels.assign(static_cast<size_t>(adapter->Width) * adapter->Height, 0);
    Display.Changed = {};
    graph::MarkChanged(0, 0, Display.Width - 1, Display.Height - 1);
    if (!CurrentBackend().OpenDisplay(Display)) {
        Kernel.Current = nullptr;
        Kernel.Result = grNotDetected;
        driver = grNotDetected;
        return;
    }
    Kernel.Current = adapter;
    driver = adapter->Driver;
    mode = adapter->Mode;
    SetGraphMode(adapter->Mode);
    Kernel.Result = grOk;
}

int16_t GraphResult() {
    const int16_t result = Kernel.Result;
    Kernel.Result = grOk;
    return result;
}

void SetGraphMode(int16_t mode) {
    if (Kernel.Current == nullptr) {
        Kernel.Result = grNoInitGraph;
        return;
    }
    if (mode != Kernel.Current->Mode) {
        Kernel.Result = grInvalidMode;
        return;
    }
    std::fill(Display.Pixels.begin(), Display.Pixels.end(), 0);
    graph::MarkChanged(0, 0, Display.Width - 1, Display.Height - 1);
    const int16_t detected = Kernel.Detected;
    const Adapter* current = Kernel.Current;
    const int16_t result = Kernel.Result;
    Kernel = graph::KernelState{};
    Kernel.Detected = detected;
    Kernel.Current = current;
    Kernel.Result = result;
    Kernel.View = {0, 0, GetMaxX(), GetMaxY(), true};
    Kernel.Colour = graph::MaxColour();
    Kernel.FillColour = graph::MaxColour();
}

void CloseGraph() {
    if (Kernel.Current == nullptr) return;
    CurrentBackend().CloseDisplay();
    Kernel.Current = nullptr;
}

int16_t GetMaxX() {
    return static_cast<int16_t>(Display.Width - 1);
}
int16_t GetMaxY() {
    return static_cast<int16_t>(Display.Height - 1);
}

void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip) {
    if (x1 < 0 || y1 < 0 || x2 > GetMaxX() || y2 > GetMaxY() || x1 > x2 || y1 > y2) {
        Kernel.Result = grError;
        return;
    }
    Kernel.View = {x1, y1, x2, y2, clip};
    Kernel.CurrentX = 0;
    Kernel.CurrentY = 0;
}

void GetViewSettings(ViewPortType& viewport) {
    viewport = Kernel.View;
}

void MoveTo(int16_t x, int16_t y) {
    Kernel.CurrentX = x;
    Kernel.CurrentY = y;
}

int16_t GetX() {
    return Kernel.CurrentX;
}
int16_t GetY() {
    return Kernel.CurrentY;
}

void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
    if (style > UserBitLn || (thickness != NormWidth && thickness != ThickWidth)) {
        Kernel.Result = grError;
        return;
    }
    Kernel.LineStyle = style;
    Kernel.LinePattern = style == UserBitLn ? pattern : StylePatterns[style];
    Kernel.Thickness = thickness;
}

void SetWriteMode(int16_t mode) {
    if (mode == CopyPut || mode == XorPut) Kernel.WriteMode = mode;
}
int16_t GetWriteMode() {
    return Kernel.WriteMode;
}

void SetColor(uint16_t colour) {
    Kernel.Colour = colour;
}
uint16_t GetColor() {
    return Kernel.Colour;
}

void PutPixel(int16_t x, int16_t y, uint16_t colour) {
    const int ax = Kernel.View.X1 + x, ay = Kernel.View.Y1 + y;
    if (!graph::Inside(graph::ClipRect(), ax, ay)) return;
    graph::Store(ax, ay, graph::PixelValue(colour));
}

namespace {

// The bitmap's rows inside the clip rectangle, eight pixels at a time where all eight are
// inside; opaque rows also put the clear bits in background. The display counts as drawn
// exactly when the bar and the glyph drawn one after the other would change a pixel.
void PutBitRows(int16_t x, int16_t y, std::span<const uint8_t> rows, uint8_t value,
                uint8_t background, bool opaque) {
    const graph::Rect clip = graph::ClipRect();
    const int left = Kernel.View.X1 + x, top = Kernel.View.Y1 + y;
    const int r0 = std::max(0, clip.Y1 - top);
    const int r1 = std::min(static_cast<int>(rows.size()) - 1, clip.Y2 - top);
    const int c0 = std::max(0, clip.X1 - left), c1 = std::min(7, clip.X2 - left);
    if (r0 > r1 || c0 > c1) return;
    const bool whole = c0 == 0 && c1 == 7;
    uint64_t differ = 0;
    if (whole && opaque) {
        const uint64_t back = graph::LowBits * background;
        const uint64_t lit = static_cast<uint64_t>(value ^ background);
        uint8_t anyBits = 0;
        const size_t width = static_cast<size_t>(Display.Width);
        const uint8_t* in = rows.data();
        uint8_t* out = &graph::PixelAt(left, top + r0);
        for (int r = r0; r <= r1; ++r, out += width) {
            const uint8_t bits = in[r];
            differ |= graph::Load8(out) ^ back;
            anyBits |= bits;
            graph::Store8(out, back ^ graph::SpreadTable[bits] * lit);
        }
        if (anyBits != 0) differ |= lit;
        if (differ != 0) graph::MarkChanged(left, top + r0, left + 7, top + r1);
        return;
    }
    for (int r = r0; r <= r1; ++r) {
        uint8_t* row = &graph::PixelAt(0, top + r);
        const uint8_t bits = rows[static_cast<size_t>(r)];
        if (whole) {
            const uint64_t old = graph::Load8(row + left);
            const uint64_t mask = graph::SpreadTable[bits] * 0xFF;
            const uint64_t pixels = (old & ~mask) | graph::SpreadBits(bits, value, 0);
            differ |= old ^ pixels;
            graph::Store8(row + left, pixels);
            continue;
        }
        for (int c = c0; c <= c1; ++c) {
            const bool set = (bits >> (7 - c)) & 1;
            if (!set && !opaque) continue;
            if (opaque) differ |= row[left + c] ^ background;
            const uint8_t pixel = set ? value : background;
            differ |= opaque ? (pixel ^ background) : (row[left + c] ^ pixel);
            row[left + c] = pixel;
        }
    }
    if (differ != 0) graph::MarkChanged(left + c0, top + r0, left + c1, top + r1);
}

// The pixel words of the last text cell drawn with ink, for the next with the same glyph rows
// and colours: a run of text repeats a few glyphs, and the die a single one.
struct InkCell {
    uint64_t Head = 0, Tail = 0;  // the glyph's first eight rows and its last eight
    uint64_t Back = 0, Lit = 0;   // never both 0 for a cell with ink
    std::array<uint64_t, BitCellRows> Words{};
};
InkCell LastInk;

// Whether a cell shows its glyph in a colour of its own.
bool ShowsInk(uint64_t head, uint64_t tail, uint64_t lit) {
    return lit != 0 && (head | tail) != 0;
}

// An opaque text cell wholly inside the clip rectangle, out at its top-left pixel: the glyph's
// rows (head and tail its first and last eight) where it shows in a colour of its own, lit being
// its pixel value exclusive-or the background's.
void PutInkCell(uint8_t* out, const uint8_t* rows, uint64_t head, uint64_t tail, uint64_t back,
                uint64_t lit) {
    constexpr size_t Height = BitCellRows;
    const size_t width = static_cast<size_t>(Display.Width);
    InkCell& ink = LastInk;
    if (ink.Head != head || ink.Tail != tail || ink.Back != back || ink.Lit != lit) {
        ink.Head = head, ink.Tail = tail, ink.Back = back, ink.Lit = lit;
        for (size_t r = 0; r < Height; ++r) ink.Words[r] = back ^ graph::SpreadTable[rows[r]] * lit;
    }
#pragma GCC unroll 16
    for (size_t r = 0; r < Height; ++r) graph::Store8(out + r * width, ink.Words[r]);
}

// The same cell where it shows no ink: all background.
void PutBackCell(uint8_t* out, uint64_t back) {
    constexpr size_t Height = BitCellRows;
    const size_t width = static_cast<size_t>(Display.Width);
#pragma GCC unroll 16
    for (size_t r = 0; r < Height; ++r) graph::Store8(out + r * width, back);
}

// Puts the cell as PutInkCell or PutBackCell does. Returns whether the bar and the glyph drawn
// one after the other would change a pixel: always when the glyph shows in a colour of its own,
// otherwise only when a pixel was not background (only then are old pixels read).
bool PutWholeCell(uint8_t* out, const uint8_t* rows, uint64_t head, uint64_t tail, uint64_t back,
                  uint64_t lit) {
    constexpr size_t Height = BitCellRows;
    static_assert(Height >= 8 && Height <= 16);
    const size_t width = static_cast<size_t>(Display.Width);
    if (ShowsInk(head, tail, lit)) {
        PutInkCell(out, rows, head, tail, back, lit);
        return true;
    }
    // Bottom up, so that the compiler does not work out every row's address for both loops
    // ahead of the test above.
    uint64_t differ = 0;
    out += Height * width;
#pragma GCC unroll 16
    for (size_t r = 0; r < Height; ++r) {
        out -= width;
        differ |= graph::Load8(out) ^ back;
        graph::Store8(out, back);
    }
    return differ != 0;
}

// The text cells of the last PutBitCells, kept when all were wholly inside the clip rectangle
// and no two of them overlap. While no pixel has changed since (graph::Marks), a cell put again
// in its place with the same glyph rows, colours and clipping would write only the pixels it
// finds there, so it is left as it is: the die's faces redraw nine cells, most as they were.
constexpr size_t MaxDrawnCells = 16;
struct DrawnCell {
    int16_t X = 0, Y = 0;         // viewport-relative, as given
    uint64_t Head = 0, Tail = 0;  // the glyph's first eight rows and its last eight
};
struct DrawnCells {
    size_t Count = 0;    // 0: none kept
    uint64_t Marks = 0;  // graph::Marks just after the call
    uint64_t Back = 0, Lit = 0;
    uint32_t Inked = 0;  // the cells that show ink, bit k for cell k
    std::array<DrawnCell, MaxDrawnCells> Cells;
    // The absolute rectangles of sets of the kept cells (bit k for cell k) lately marked
    // changed, by a hash of the set: the die's faces mark a few sets again and again. They
    // hold while the cells stay in their places in the same viewport.
    struct SetRect {
        uint32_t Set = 0;  // 0: none
        graph::Rect Rect;
    };
    std::array<SetRect, 64> Rects;
    // The viewport and screen size of the last call, with the rectangle of the viewport-relative
    // corners of cells wholly inside the clip rectangle they give.
    ViewPortType View;
    int Width = -1, Height = -1;
    graph::Rect Whole;
};
DrawnCells LastDrawn;

uint64_t HeadRows(const uint8_t* rows) {
    return graph::Load8(rows);
}
uint64_t TailRows(const uint8_t* rows) {
    return graph::Load8(rows + BitCellRows - 8);
}

// Whether no two of the cells overlap.
bool Apart(std::span<const BitCell> cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        for (size_t j = i + 1; j < cells.size(); ++j) {
            if (std::abs(cells[i].X - cells[j].X) < 8 &&
                std::abs(cells[i].Y - cells[j].Y) < static_cast<int>(BitCellRows))
                return false;
        }
    }
    return true;
}

// Whether the viewport and the screen are as the last call found them; when not, works out
// where whole cells lie again.
bool SameClip(DrawnCells& drawn) {
    const ViewPortType& v = Kernel.View;
    const ViewPortType& kept = drawn.View;
    if (v.X1 == kept.X1 && v.Y1 == kept.Y1 && v.X2 == kept.X2 && v.Y2 == kept.Y2 &&
        v.Clip == kept.Clip && Display.Width == drawn.Width && Display.Height == drawn.Height)
        return true;
    drawn.View = v;
    drawn.Width = Display.Width;
    drawn.Height = Display.Height;
    const graph::Rect clip = graph::ClipRect();
    drawn.Whole = {clip.X1 - v.X1, clip.Y1 - v.Y1, clip.X2 - 7 - v.X1,
                   clip.Y2 - (static_cast<int>(BitCellRows) - 1) - v.Y1};
    return false;
}

// A cell's corner, both coordinates in one word, to compare places at once.
template <typename Cell>
uint32_t Place(const Cell& cell) {
    static_assert(offsetof(Cell, X) == 0 && offsetof(Cell, Y) == 2);
    uint32_t place;
    std::memcpy(&place, &cell, 4);
    return place;
}

// The cells beside the kept ones of their numbers, bit k for cell k: whether each stands in its
// kept cell's place, and which differ from their kept cells' glyph rows.
struct CellChanges {
    bool InPlaces = false;
    uint32_t Differ = 0;
};
CellChanges CompareCells(std::span<const BitCell> cells, const DrawnCells& drawn) {
    if (drawn.Count != cells.size()) return {};
    uint32_t misplaced = 0, differ = 0;
    for (size_t k = 0; k < cells.size(); ++k) {
        const BitCell& cell = cells[k];
        const DrawnCell& kept = drawn.Cells[k];
        const uint64_t head = HeadRows(cell.Rows), tail = TailRows(cell.Rows);
        misplaced |= Place(cell) ^ Place(kept);
        differ |= uint32_t{((head ^ kept.Head) | (tail ^ kept.Tail)) != 0} << k;
    }
    return {misplaced == 0, differ};
}

// The absolute rectangle that holds the cells whose bits are set in which (bit k for cell k).
graph::Rect CellsRect(std::span<const BitCell> cells, uint32_t which) {
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    for (; which != 0; which &= which - 1) {
        const BitCell& cell = cells[static_cast<size_t>(std::countr_zero(which))];
        x1 = std::min(x1, int{cell.X}), y1 = std::min(y1, int{cell.Y});
        x2 = std::max(x2, int{cell.X}), y2 = std::max(y2, int{cell.Y});
    }
    const int viewX = Kernel.View.X1, viewY = Kernel.View.Y1;
    return {viewX + x1, viewY + y1, viewX + x2 + 7, viewY + y2 + static_cast<int>(BitCellRows) - 1};
}

// The same for a set of the kept cells, from the rectangles kept.
graph::Rect KeptCellsRect(std::span<const BitCell> cells, uint32_t which) {
    static_assert(std::tuple_size_v<decltype(DrawnCells::Rects)> == 64);
    // The top six bits of the set times the golden ratio's share of 2^32 pick the entry.
    DrawnCells::SetRect& entry = LastDrawn.Rects[(which * 0x9E3779B1u) >> 26];
    if (entry.Set != which) entry = {which, CellsRect(cells, which)};
    return entry.Rect;
}

// Cells in the kept cells' places on pixels unchanged since, in the same colours: only those
// whose glyph rows differ from the kept ones' are drawn. Returns the cells that count as changed
// (bit k for cell k): every one that shows ink, as drawing it would, and those drawn over ink.
uint32_t PutChangedCells(std::span<const BitCell> cells, uint32_t differ, uint64_t back,
                         uint64_t lit) {
    DrawnCells& drawn = LastDrawn;
    const int viewX = Kernel.View.X1, viewY = Kernel.View.Y1;
    uint32_t inked = drawn.Inked & ~differ;  // a cell left as it was shows ink as it did
    for (; differ != 0; differ &= differ - 1) {
        const auto k = static_cast<size_t>(std::countr_zero(differ));
        const BitCell& cell = cells[k];
        DrawnCell& kept = drawn.Cells[k];
        kept.Head = HeadRows(cell.Rows), kept.Tail = TailRows(cell.Rows);
        uint8_t* out = &graph::PixelAt(viewX + cell.X, viewY + cell.Y);
        if (ShowsInk(kept.Head, kept.Tail, lit)) {
            inked |= uint32_t{1} << k;
            PutInkCell(out, cell.Rows, kept.Head, kept.Tail, back, lit);
        } else {
            PutBackCell(out, back);
        }
    }
    const uint32_t shown = inked | drawn.Inked;
    drawn.Inked = inked;
    return shown;
}

// Every cell drawn, those not wholly inside the clip rectangle clipped. Returns whether all
// were wholly inside and kept (then no more than the kept cells hold).
bool PutEveryCell(std::span<const BitCell> cells, uint8_t value, uint8_t back,
                  graph::Rect& changed) {
    constexpr int Height = BitCellRows;
    DrawnCells& drawn = LastDrawn;
    const int viewX = Kernel.View.X1, viewY = Kernel.View.Y1;
    const uint64_t backWord = graph::LowBits * back, lit = value ^ back;
    bool allWhole = cells.size() <= MaxDrawnCells;
    drawn.Inked = 0;
    for (size_t k = 0; k < cells.size(); ++k) {
        const BitCell& cell = cells[k];
        if (!graph::Inside(drawn.Whole, cell.X, cell.Y)) {
            PutBitRows(cell.X, cell.Y, {cell.Rows, Height}, value, back, true);
            allWhole = false;
            continue;
        }
        const int left = viewX + cell.X, top = viewY + cell.Y;
        const uint64_t head = HeadRows(cell.Rows), tail = TailRows(cell.Rows);
        if (allWhole) {
            drawn.Cells[k] = {cell.X, cell.Y, head, tail};
            drawn.Inked |= uint32_t{ShowsInk(head, tail, lit)} << k;
        }
        if (PutWholeCell(&graph::PixelAt(left, top), cell.Rows, head, tail, backWord, lit))
            graph::Extend(changed, left, top, left + 7, top + Height - 1);
    }
    return allWhole;
}

}  // namespace

void PutBitCells(std::span<const BitCell> cells, uint16_t colour, uint16_t background) {
    const uint8_t value = graph::PixelValue(colour), back = graph::PixelValue(background);
    const uint64_t backWord = graph::LowBits * back, lit = value ^ back;
    DrawnCells& drawn = LastDrawn;
    const bool sameClip = SameClip(drawn);
    const CellChanges compared = CompareCells(cells, drawn);
    graph::Rect changed;  // by the whole cells, marked once at the end
    if (compared.InPlaces && sameClip && drawn.Marks == graph::Marks && drawn.Back == backWord &&
        drawn.Lit == lit) {
        const uint32_t shown = PutChangedCells(cells, compared.Differ, backWord, lit);
        if (shown != 0) changed = KeptCellsRect(cells, shown);
    } else {
        const bool allWhole = PutEveryCell(cells, value, back, changed);
        drawn.Count = allWhole && (compared.InPlaces || Apart(cells)) ? cells.size() : 0;
        if (drawn.Count == 0) drawn.Inked = 0;  // none kept, so none show ink
        if (!compared.InPlaces || !sameClip) drawn.Rects = {};
    }
    if (changed.X1 <= changed.X2)
        graph::MarkChanged(changed.X1, changed.Y1, changed.X2, changed.Y2);
    drawn.Marks = graph::Marks;
    drawn.Back = backWord;
    drawn.Lit = lit;
}

void DrawBits(int16_t x, int16_t y, std::span<const uint8_t> rows, uint16_t colour) {
    PutBitRows(x, y, rows, graph::PixelValue(colour), 0, false);
}

void PutBits(int16_t x, int16_t y, std::span<const uint8_t> rows, uint16_t colour,
             uint16_t background) {
    if (rows.size() == BitCellRows) {
        const BitCell cell{x, y, rows.data()};
        PutBitCells({&cell, 1}, colour, background);
        return;
    }
    PutBitRows(x, y, rows, graph::PixelValue(colour), graph::PixelValue(background), true);
}

uint16_t GetPixel(int16_t x, int16_t y) {
    const int ax = Kernel.View.X1 + x, ay = Kernel.View.Y1 + y;
    if (ax < 0 || ay < 0 || ax >= Display.Width || ay >= Display.Height) return 0;
    return graph::PixelAt(ax, ay);
}

}  // namespace platform
