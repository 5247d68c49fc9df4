// The kernel's adapters, modes, viewport, drawing state and single pixels.
#include "platform/graph.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/backend.h"
#include "platform/graph_internal.h"

namespace platform {

// The one frame that drawing code and backend share, stored row after row, so a step of Width
// pixels reaches the same column one row down. InitGraph gives it its size; CloseGraph leaves its
// size and pixels as they were.
Framebuffer Display;

// In an index, bit 0 adds 0xAA to blue, bit 1 to green, bit 2 to red, and bit 3 adds 0x55 to all
// three. Index 6 breaks the rule: its green is 0x55, giving brown instead of dark yellow.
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

// Every width must stay a multiple of eight, because FillRow reads and writes whole groups of
// eight pixels and would otherwise run past the row's end.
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
// One past the last index of StylePatterns: this style takes its pattern from the caller.
constexpr uint16_t UserBitLn = 4;

}  // namespace

void MarkChanged(const PixelRect& changed) {
    if (changed.X1 > changed.X2 || changed.Y1 > changed.Y2) return;
    graph::MarkChanged(changed.X1, changed.Y1, changed.X2, changed.Y2);
}

// The recorded rectangle may reach past the frame: on a 640x480 frame, (-3, 10)-(700, 20) comes
// back as (0, 10)-(639, 20). One wholly outside comes back empty.
PixelRect ChangedArea(const Framebuffer& framebuffer) {
    const PixelRect& c = framebuffer.Changed;
    if (c.X1 > c.X2 || c.Y1 > c.Y2) return {};
    return {std::max(c.X1, 0), std::max(c.Y1, 0), std::min(c.X2, framebuffer.Width - 1),
            std::min(c.Y2, framebuffer.Height - 1)};
}

void MarkPresented(Framebuffer& framebuffer) {
    framebuffer.Dirty = false;
    framebuffer.Changed = {};
}

namespace graph {

KernelState Kernel;

}  // namespace graph

using graph::Kernel;

// Detect has no row here, so InitGraph swaps it for the detected driver first. The result points
// into the constant table and stays valid for the whole run, which lets Kernel.Current keep it.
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

// An unknown number, Detect included, is ignored and the earlier choice stays.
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
    // The frame gets its size and cleared pixels before the backend opens, since OpenDisplay is
    // handed it. An unknown driver has returned by now, leaving the frame untouched.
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
    // Needs Kernel.Current, set just above; without it the call would only report grNoInitGraph.
    SetGraphMode(adapter->Mode);
    // SetGraphMode carries an unread error over, so success has to be recorded after it.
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
    // The reset below puts every drawing setting back to its default; these three outlive it
    // because they describe the session, not the drawing.
    const int16_t detected = Kernel.Detected;
    const Adapter* current = Kernel.Current;
    const int16_t result = Kernel.Result;
    Kernel = graph::KernelState{};
    Kernel.Detected = detected;
    Kernel.Current = current;
    Kernel.Result = result;
    // The corners come from Display, so the frame must already have its size: on VGA this is (0,
    // 0)-(639, 479).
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

// The corners are absolute, not relative to the current viewport. A refused call keeps the old
// viewport and the current position.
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
    // The check above limits style to 4, and 4 takes the caller's pattern, so the table is indexed
    // only with 0 to 3.
    Kernel.LinePattern = style == UserBitLn ? pattern : StylePatterns[style];
    Kernel.Thickness = thickness;
}

void SetWriteMode(int16_t mode) {
    // Unlike SetLineStyle, an unknown mode is dropped without setting an error.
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
    // Summed as int, since a viewport corner plus a 16-bit offset can exceed int16_t.
    const int ax = Kernel.View.X1 + x, ay = Kernel.View.Y1 + y;
    if (!graph::Inside(graph::ClipRect(), ax, ay)) return;
    graph::Store(ax, ay, graph::PixelValue(colour));
}

namespace {

// Columns c0 .. c0 + count - 1 of a group of eight pixels whose column c0 is at p, as a word
// with the other columns 0; and the same columns of a word written back. A whole group goes
// as one word.
uint64_t LoadColumns(const uint8_t* p, int c0, size_t count) {
    // A count of 8 implies c0 is 0. A shorter run is copied byte by byte, as a full load could
    // reach outside the row: with c0 = 3 and count = 5, p[0..4] land in bytes 3..7.
    if (count == 8) return graph::Load8(p);
    uint8_t pixels[8] = {};
    std::memcpy(pixels + c0, p, count);
    return graph::Load8(pixels);
}
// Only the count columns are written, so whatever the word holds in clipped columns never reaches
// the screen.
void StoreColumns(uint8_t* p, int c0, size_t count, uint64_t word) {
    if (count == 8) return graph::Store8(p, word);
    uint8_t pixels[8];
    graph::Store8(pixels, word);
    std::memcpy(p, pixels + c0, count);
}

// The bitmap's rows inside the clip rectangle, each row's pixels as one word; opaque rows also
// put the clear bits in background. The frame counts as drawn exactly when a bar of the
// background and the glyph drawn over it one after the other would change a pixel, as the
// text driver draws a cell.
void PutBitRows(int16_t x, int16_t y, std::span<const uint8_t> rows, uint8_t value,
                uint8_t background, bool opaque) {
    const graph::Rect clip = graph::ClipRect();
    const int left = Kernel.View.X1 + x, top = Kernel.View.Y1 + y;
    // The first row inside the clip: with top = -5 and clip.Y1 = 0, rows 0 to 4 are skipped. An
    // empty bitmap makes r1 -1 and draws nothing.
    const int r0 = std::max(0, clip.Y1 - top);
    const int r1 = std::min(static_cast<int>(rows.size()) - 1, clip.Y2 - top);
    const int c0 = std::max(0, clip.X1 - left), c1 = std::min(7, clip.X2 - left);
    if (r0 > r1 || c0 > c1) return;
    // On two-colour modes a cell whose ink and paper are the same level draws its ink at the
    // other level, so that its glyph shows (a menu's hotkey letter on its item's paper).
    if (opaque && Display.Planes == 1 && value == background) value = background ^ 1;
    const auto count = static_cast<size_t>(c1 - c0 + 1);
    // 0xFF in each visible column's byte: c0 = 2 and c1 = 5 give 0x0000FFFFFFFF0000. Both shifts
    // stay at 56 or less, as a shift by 64 would be undefined.
    const uint64_t columns = (~uint64_t{0} << (8 * c0)) & (~uint64_t{0} >> (8 * (7 - c1)));
    // lit is what turns background into ink by exclusive-or: with value 0x0E and background 0x01
    // it is 0x0F in each byte, and 0x01 ^ 0x0F is 0x0E.
    const uint64_t back = graph::LowBits * background, lit = graph::LowBits * (value ^ background);
    uint64_t differ = 0;
    uint8_t* out = &graph::PixelAt(left + c0, top + r0);
    for (int r = r0; r <= r1; ++r, out += Display.Width) {
        // The row's eight pixels as a word, those outside the clip rectangle 0.
        const uint64_t old = LoadColumns(out, c0, count);
        // Each bit of the row becomes a whole byte, 0x00 or 0xFF, the top bit going to the
        // leftmost pixel.
        const uint64_t set = graph::SpreadTable[rows[static_cast<size_t>(r)]] * 0xFF;
        uint64_t drawn = 0;
        if (opaque) {
            drawn = back ^ (set & lit);
            // The second term counts ink even where the screen already shows it, because the bar
            // would have wiped it first. Redrawing the same glyph therefore still marks the frame.
            differ |= ((old ^ back) | (set & lit)) & columns;
        } else {
            drawn = (old & ~set) | (set & graph::LowBits * value);
            // With no bar beneath, only pixels that really get a new value count.
            differ |= (old ^ drawn) & columns;
        }
        StoreColumns(out, c0, count, drawn);
    }
    // One mark covers the whole visible cell, even if a single pixel differs; the dirty rectangle
    // may hold more than what changed.
    if (differ != 0) graph::MarkChanged(left + c0, top + r0, left + c1, top + r1);
}

}  // namespace

// The colours are converted once for the run. Cells are put in order, so a later one covers an
// earlier one where they overlap, and each Rows must have BitCellRows readable bytes.
void PutBitCells(std::span<const BitCell> cells, uint16_t colour, uint16_t background) {
    const uint8_t value = graph::PixelValue(colour), back = graph::PixelValue(background);
    for (const BitCell& cell : cells)
        PutBitRows(cell.X, cell.Y, {cell.Rows, BitCellRows}, value, back, true);
}

void DrawBits(int16_t x, int16_t y, std::span<const uint8_t> rows, uint16_t colour) {
    // The background of 0 has no effect, because a put that is not opaque leaves the clear bits
    // alone.
    PutBitRows(x, y, rows, graph::PixelValue(colour), 0, false);
}

void PutBits(int16_t x, int16_t y, std::span<const uint8_t> rows, uint16_t colour,
             uint16_t background) {
    PutBitRows(x, y, rows, graph::PixelValue(colour), graph::PixelValue(background), true);
}

// Limited by the screen, not the clip rectangle, so a pixel outside the viewport can be read; off
// the screen the answer is 0. The result is the stored index, which on two-colour modes is 0 or 1
// whatever colour was drawn.
uint16_t GetPixel(int16_t x, int16_t y) {
    const int ax = Kernel.View.X1 + x, ay = Kernel.View.Y1 + y;
    if (ax < 0 || ay < 0 || ax >= Display.Width || ay >= Display.Height) return 0;
    return graph::PixelAt(ax, ay);
}

}  // namespace platform
