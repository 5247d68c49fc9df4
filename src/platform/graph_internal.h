// State and pixel helpers shared by the parts of the graphics kernel.
#pragma once

#include <cstdint>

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

// Absolute pixel rectangle, corners included; empty when X1 > X2 or Y1 > Y2.
struct Rect {
    int X1, Y1, X2, Y2;
};

// Where drawing may go: the viewport when clipping is on, and never beyond the screen.
Rect ClipRect();
// The colour as a pixel value of the current mode (two-colour modes: any nonzero colour is 1).
uint8_t PixelValue(uint16_t colour);
uint16_t MaxColour();

inline uint8_t& PixelAt(int x, int y) {
    return Display.Pixels[static_cast<size_t>(y) * Display.Width + x];
}
inline bool Inside(const Rect& r, int x, int y) {
    return x >= r.X1 && x <= r.X2 && y >= r.Y1 && y <= r.Y2;
}
inline void Store(int x, int y, uint8_t value) {
    uint8_t& p = PixelAt(x, y);
    if (p != value) {
        p = value;
        Display.Dirty = true;
    }
}

// The fill pattern's colour at an absolute pixel: the fill colour where the pattern bit is 1,
// colour 0 where it is 0.
uint8_t FillValue(int x, int y);

}  // namespace platform::graph

namespace platform::graph {

// Draws the lines joining consecutive points (and the last to the first when closed) in the
// current colour and line style, viewport-relative. In exclusive-or mode every pixel of the
// whole figure is inverted once, so shared corners are not inverted twice.
void Outline(const PointType* points, size_t count, bool closed, bool exclusiveOr);

}  // namespace platform::graph
