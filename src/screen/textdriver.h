// The screen text driver: standard output drawn at the text cursor in the bitmap font, with
// line ends and scrolling of the current window.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/graph.h"

namespace screen {

// Characters a write collects before the driver draws them.
constexpr int DriverBufferSize = 128;

// Sends std::cout to the screen; Detach gives it back to the stream it had before.
void AttachScreenDriver();
void DetachScreenDriver();

// A write statement (the text, then a flush) and a write-line statement (the text, CR LF,
// then a flush) on std::cout.
void Write(std::string_view text);
void WriteLine(std::string_view text);

// Writes one character at each cell of the current window, in order, as GotoCell and Write
// on each would.
struct CellChar {
    uint8_t Column, Row;
    char Code;
};
void WriteCells(std::span<const CellChar> cells);

// Draws text at the cursor on a bar of the background colour and applies a trailing line end
// (LF, CR LF or CR); every other character is drawn as its glyph.
void PutText(std::string_view text);
// Glyphs at the kernel's current point in its current colour, set bits only.
void DrawGlyph(uint8_t code);
void DrawGlyphs(std::string_view text);
// Deletes the cursor's row of the current window: the rows below move up, the last is cleared.
void DeleteLine();
// Fills from the cursor's cell to the window's right edge with the background colour.
void ClearToLineEnd();

}  // namespace screen
