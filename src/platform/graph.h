// The graphics kernel: the BGI operations the game draws with, over one indexed framebuffer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

// Driver numbers of the emulated adapters.
enum : int16_t {
    Detect = 0,
    CGA = 1,
    MCGA = 2,
    EGA = 3,
    EGA64 = 4,
    EGAMono = 5,
    IBM8514 = 6,
    HercMono = 7,
    ATT400 = 8,
    VGA = 9,
    PC3270 = 10,
};

// GraphResult codes.
enum : int16_t {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
    grInvalidVersion = -18,
};

enum : int16_t { CopyPut = 0, XorPut = 1 };                     // write and put modes
enum : int16_t { SolidLn = 0, NormWidth = 1, ThickWidth = 3 };  // line style and widths
enum : int16_t {                                                // fill patterns
    EmptyFill = 0,
    SolidFill = 1,
    LineFill = 2,
    LtSlashFill = 3,
    SlashFill = 4,
    BkSlashFill = 5,
    LtBkSlashFill = 6,
    HatchFill = 7,
    XHatchFill = 8,
    InterleaveFill = 9,
    WideDotFill = 10,
    CloseDotFill = 11,
};

struct PointType {
    int16_t X = 0;
    int16_t Y = 0;
};

struct ViewPortType {
    int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // absolute screen corners
    bool Clip = true;
};

// One emulated adapter in the mode the game uses on it.
struct Adapter {
    int16_t Driver;
    int16_t Mode;
    int16_t Width;
    int16_t Height;
    int Planes;             // 4 for 16 colours, 1 for two-colour modes, 8 for 256 colours
    std::string_view Name;  // as given to --adapter
};

// An emulated adapter by driver number or by its --adapter name; nullptr if there is none.
const Adapter* FindAdapter(int16_t driver);
const Adapter* FindAdapter(std::string_view name);

// Absolute pixel rectangle, corners included; empty when X1 > X2 or Y1 > Y2.
struct PixelRect {
    int X1 = 0, Y1 = 0, X2 = -1, Y2 = -1;
};

// The screen memory: one colour index per pixel. On two-colour modes pixels hold 0 or 1.
struct Framebuffer {
    int Width = 0;
    int Height = 0;
    int Planes = 4;
    std::vector<uint8_t> Pixels;
    bool Dirty = false;  // a pixel changed since the backend last presented it
    // The dirty rectangle: it holds every pixel changed since the last present (it may hold
    // more). Set, with Dirty, only by MarkChanged.
    PixelRect Changed = {};
};
extern Framebuffer Display;

// Records that pixels inside the absolute rectangle of the display have changed. The kernel's
// routines call it for what they draw; code that writes Display.Pixels itself must call it too.
void MarkChanged(const PixelRect& changed);
// What a present must show again: the dirty rectangle within the frame.
PixelRect ChangedArea(const Framebuffer& framebuffer);
// Marks the frame as shown: not dirty, nothing changed.
void MarkPresented(Framebuffer& framebuffer);

// Adapter found by detection (InitGraph with driver 0); set from --adapter, VGA by default.
void SetDetectedAdapter(int16_t driver);

// Opens the adapter's screen (driver 0: the detected one) and sets driver and mode to its own;
// the path is not needed. On failure driver holds the error code, as GraphResult does:
// grInvalidDriver for an unknown driver, grNotDetected when the backend has no display.
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
int16_t GraphResult();  // the last error code, cleared by reading
void SetGraphMode(int16_t mode);
void CloseGraph();
int16_t GetMaxX();
int16_t GetMaxY();

void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip);
void GetViewSettings(ViewPortType& viewport);

void MoveTo(int16_t x, int16_t y);
void LineTo(int16_t x, int16_t y);
int16_t GetX();
int16_t GetY();
// Lines use the current colour, line style, thickness (3 widens across the major axis) and
// write mode. In exclusive-or mode every pixel of one call is inverted once, corners shared by
// the sides of a rectangle or polyline included, so drawing the same figure twice restores it.
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// An unknown style or a thickness other than 1 or 3 is refused (grError), the old one kept.
void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness);
void SetWriteMode(int16_t mode);
int16_t GetWriteMode();
void SetColor(uint16_t colour);
uint16_t GetColor();
void SetFillStyle(uint16_t pattern, uint16_t colour);

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Fills the interior (even-odd) and outlines the closed polygon in the current line style.
void FillPoly(uint16_t count, const PointType* points);
void DrawPoly(uint16_t count, const PointType* points);
// Fills the area around (x, y) up to pixels of the border colour as the mode stores it (any
// lit pixel on two-colour modes), within the viewport; a seed outside the viewport or on the
// border fills nothing.
void FloodFill(int16_t x, int16_t y, uint16_t border);

// Bytes a saved image of the rectangle needs; 0 when that is 64 KB or more.
uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Saves the rectangle into bitmap; writes nothing when bitmap is smaller than ImageSize.
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> bitmap);
// Puts a saved image back with its top-left corner at (x, y); a malformed image draws nothing.
void PutImage(int16_t x, int16_t y, std::span<const uint8_t> bitmap, int16_t mode);

void PutPixel(int16_t x, int16_t y, uint16_t colour);
uint16_t GetPixel(int16_t x, int16_t y);

// An 8-pixel-wide bitmap with its top-left corner at (x, y), one byte per pixel row, the
// leftmost pixel in the top bit, clipped as PutPixel is. DrawBits puts the set bits in colour
// and leaves the rest; PutBits also puts the clear bits in background, as a glyph drawn over
// a solid bar of that colour. On two-colour modes, where colour and background may both be
// lit or both dark, PutBits draws the set bits at the other level, so that the glyph shows.
void DrawBits(int16_t x, int16_t y, std::span<const uint8_t> rows, uint16_t colour);
void PutBits(int16_t x, int16_t y, std::span<const uint8_t> rows, uint16_t colour,
             uint16_t background);
// Text cells: bitmaps of BitCellRows rows, each put as PutBits puts it, one after the other;
// Rows points at a bitmap's first row and (X, Y) is its top-left corner.
constexpr size_t BitCellRows = 14;
struct BitCell {
    int16_t X, Y;
    const uint8_t* Rows;
};
void PutBitCells(std::span<const BitCell> cells, uint16_t colour, uint16_t background);

// The red, green, blue of each of the 16 palette colours, and of lit pixels on two-colour modes.
struct Rgb {
    uint8_t R, G, B;
};
extern const Rgb Palette[16];
extern Rgb MonoColour;
// Sets MonoColour by its --mono name: white, amber or green (anything else gives white).
void SetMonoColour(std::string_view name);

}  // namespace platform
