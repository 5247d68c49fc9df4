// The kernel's adapters, modes, viewport, drawing state and single pixels.
#include "platform/graph.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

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

Rect ClipRect() {
    Rect r{0, 0, Display.Width - 1, Display.Height - 1};
    if (Kernel.View.Clip) {
        r.X1 = std::max(r.X1, static_cast<int>(Kernel.View.X1));
        r.Y1 = std::max(r.Y1, static_cast<int>(Kernel.View.Y1));
        r.X2 = std::min(r.X2, static_cast<int>(Kernel.View.X2));
        r.Y2 = std::min(r.Y2, static_cast<int>(Kernel.View.Y2));
    }
    return r;
}

uint16_t MaxColour() {
    if (Display.Planes == 1) return 1;
    return static_cast<uint16_t>((1u << Display.Planes) - 1);
}

uint8_t PixelValue(uint16_t colour) {
    if (Display.Planes == 1) return colour != 0 ? 1 : 0;
    return static_cast<uint8_t>(colour & MaxColour());
}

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

// An opaque text cell wholly inside the clip rectangle, out at its top-left pixel, head and
// tail its glyph's first and last eight rows; lit is the glyph's pixel value exclusive-or the
// background's. Returns whether the bar and the glyph drawn one after the other would change a
// pixel: always when the glyph shows in a colour of its own, otherwise only when a pixel was
// not background (only then are old pixels read).
bool PutWholeCell(uint8_t* out, const uint8_t* rows, uint64_t head, uint64_t tail, uint64_t back,
                  uint64_t lit) {
    constexpr size_t Height = BitCellRows;
    static_assert(Height >= 8 && Height <= 16);
    const size_t width = static_cast<size_t>(Display.Width);
    if (ShowsInk(head, tail, lit)) {
        InkCell& ink = LastInk;
        if (ink.Head != head || ink.Tail != tail || ink.Back != back || ink.Lit != lit) {
            ink.Head = head, ink.Tail = tail, ink.Back = back, ink.Lit = lit;
            for (size_t r = 0; r < Height; ++r)
                ink.Words[r] = back ^ graph::SpreadTable[rows[r]] * lit;
        }
#pragma GCC unroll 16
        for (size_t r = 0; r < Height; ++r) graph::Store8(out + r * width, ink.Words[r]);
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
    int ViewX = 0, ViewY = 0;
    graph::Rect Clip;
    std::array<DrawnCell, MaxDrawnCells> Cells;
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

// The cells the last call left on the screen as they would be drawn now: bit k for cell k, and
// changed extended by those that show ink, as drawing them would. Only cells before the first
// in a place of its own count, so that no cell drawn now covers them. samePlaces tells whether
// every cell stands in the kept one's place.
uint32_t StillDrawn(std::span<const BitCell> cells, uint64_t back, uint64_t lit,
                    const graph::Rect& clip, graph::Rect& changed, bool& samePlaces) {
    const DrawnCells& drawn = LastDrawn;
    samePlaces = false;
    if (drawn.Count != cells.size()) return 0;
    const int viewX = Kernel.View.X1, viewY = Kernel.View.Y1;
    const bool valid = drawn.Marks == graph::Marks && drawn.Back == back && drawn.Lit == lit &&
                       drawn.ViewX == viewX && drawn.ViewY == viewY && drawn.Clip.X1 == clip.X1 &&
                       drawn.Clip.Y1 == clip.Y1 && drawn.Clip.X2 == clip.X2 &&
                       drawn.Clip.Y2 == clip.Y2;
    uint32_t same = 0;
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;  // the corners of those with ink
    size_t k = 0;
    for (; k < cells.size(); ++k) {
        const BitCell& cell = cells[k];
        const DrawnCell& kept = drawn.Cells[k];
        if (cell.X != kept.X || cell.Y != kept.Y) break;
        const uint64_t head = HeadRows(cell.Rows), tail = TailRows(cell.Rows);
        if (!valid || head != kept.Head || tail != kept.Tail) continue;
        same |= uint32_t{1} << k;
        if (ShowsInk(head, tail, lit)) {
            x1 = std::min(x1, int{cell.X}), y1 = std::min(y1, int{cell.Y});
            x2 = std::max(x2, int{cell.X}), y2 = std::max(y2, int{cell.Y});
        }
    }
    samePlaces = k == cells.size();
    if (x1 <= x2)
        graph::Extend(changed, viewX + x1, viewY + y1, viewX + x2 + 7,
                      viewY + y2 + BitCellRows - 1);
    return same;
}

}  // namespace

void PutBitCells(std::span<const BitCell> cells, uint16_t colour, uint16_t background) {
    constexpr int Height = BitCellRows;
    const uint8_t value = graph::PixelValue(colour), back = graph::PixelValue(background);
    const graph::Rect clip = graph::ClipRect();
    // The viewport-relative corners of the cells that lie wholly inside the clip rectangle.
    const int16_t viewX = Kernel.View.X1, viewY = Kernel.View.Y1;
    const graph::Rect whole{clip.X1 - viewX, clip.Y1 - viewY, clip.X2 - 7 - viewX,
                            clip.Y2 - (Height - 1) - viewY};
    const uint64_t backWord = graph::LowBits * back, lit = value ^ back;
    graph::Rect changed;  // by the whole cells, marked once at the end
    bool samePlaces = false;
    const uint32_t same = StillDrawn(cells, backWord, lit, clip, changed, samePlaces);
    DrawnCells& drawn = LastDrawn;
    const bool keep = cells.size() <= MaxDrawnCells;
    bool allWhole = keep;
    for (size_t k = 0; k < cells.size(); ++k) {
        if (k < MaxDrawnCells && ((same >> k) & 1)) continue;  // left as drawn
        const BitCell& cell = cells[k];
        if (!graph::Inside(whole, cell.X, cell.Y)) {
            PutBitRows(cell.X, cell.Y, {cell.Rows, Height}, value, back, true);
            allWhole = false;
            continue;
        }
        const int left = viewX + cell.X, top = viewY + cell.Y;
        const uint64_t head = HeadRows(cell.Rows), tail = TailRows(cell.Rows);
        if (keep) drawn.Cells[k] = {cell.X, cell.Y, head, tail};
        if (PutWholeCell(&graph::PixelAt(left, top), cell.Rows, head, tail, backWord, lit))
            graph::Extend(changed, left, top, left + 7, top + Height - 1);
    }
    if (changed.X1 <= changed.X2)
        graph::MarkChanged(changed.X1, changed.Y1, changed.X2, changed.Y2);
    const bool apart = allWhole && (samePlaces || Apart(cells));
    drawn.Count = apart ? cells.size() : 0;
    drawn.Marks = graph::Marks;
    drawn.Back = backWord;
    drawn.Lit = lit;
    drawn.ViewX = viewX;
    drawn.ViewY = viewY;
    drawn.Clip = clip;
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
