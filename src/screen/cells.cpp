/*
 * Keeps one cursor position, colour pair and blink state in Cells and draws the cursor through the
 * graphics kernel. Drawing it twice with the same cell and colours restores the pixels, so
 * functions that move it, recolour it or switch its blinking first erase a shown cursor. Input
 * polls drive the blink, and the window's size in cells is worked out from the kernel's viewport.
 */
#include "screen/cells.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/speaker.h"

namespace screen {

CellState Cells;

void ToggleTextCursor() {
    platform::SetLineStyle(platform::SolidLn, 0, platform::NormWidth);
    Cells.TextCursorShown = !Cells.TextCursorShown;
    Cells.BlinkCount = 0;
    platform::SetWriteMode(platform::XorPut);
    // XOR with both colours turns background pixels into foreground ones and back: with 1 and 14
    // the colour is 15, and 1 ^ 15 = 14.
    platform::SetColor(XorColour(Cells.BackColour, Cells.ForeColour));
    const int16_t left = CellLeft(Cells.CursorColumn);
    const int16_t right = CellRight(Cells.CursorColumn);
    const int16_t bottom = CellBottom(Cells.CursorRow);
    for (int16_t y = static_cast<int16_t>(bottom - 2); y <= bottom; ++y)
        platform::Line(left, y, right, y);
}

void CountBlinkPoll() {
    ++Cells.BlinkCount;
    if (Cells.BlinkCount > BlinkPolls && Cells.TextCursorEnabled) ToggleTextCursor();
}

uint8_t WindowColumns() {
    platform::ViewPortType viewport;
    platform::GetViewSettings(viewport);
    const double width = CellLeft(1) - CellLeft(0);
    // X2 - X1 is one less than the width, and rounding makes up for it: 639 / 8 = 79.875 gives 80
    // columns.
    return static_cast<uint8_t>(std::lround((viewport.X2 - viewport.X1) / width));
}

uint8_t WindowRows() {
    platform::ViewPortType viewport;
    platform::GetViewSettings(viewport);
    const double height = CellTop(1) - CellTop(0);
    return static_cast<uint8_t>(std::lround((viewport.Y2 - viewport.Y1) / height));
}

void GotoCell(uint8_t column, uint8_t row) {
    if (Cells.TextCursorShown) ToggleTextCursor();
    Cells.CursorColumn = column;
    Cells.CursorRow = row;
    platform::MoveTo(CellLeft(column), CellTop(row));
}

uint8_t CursorColumn() {
    return Cells.CursorColumn;
}
uint8_t CursorRow() {
    return Cells.CursorRow;
}

void SetTextAttr(uint8_t attribute) {
    // Erased before the colours change, since the second XOR needs the colour of the first.
    if (Cells.TextCursorShown) ToggleTextCursor();
    Cells.BackColour = attribute >> 4;
    Cells.ForeColour = attribute & 0x0F;
}

uint8_t GetTextAttr() {
    return static_cast<uint8_t>(Cells.ForeColour + 16 * Cells.BackColour);
}

uint8_t XorColour(uint8_t a, uint8_t b) {
    return a ^ b;
}

void HideTextCursor() {
    if (Cells.TextCursorShown) ToggleTextCursor();
    Cells.TextCursorEnabled = false;
}

void ShowTextCursor() {
    if (Cells.TextCursorShown) ToggleTextCursor();
    Cells.TextCursorEnabled = true;
}

bool EscPressed() {
    return Cells.EscPressed;
}

void Pause(uint16_t ms) {
    platform::Pause(ms);
}
void SoundOn(uint16_t hz) {
    platform::SoundOn(hz);
}
void SoundOff() {
    platform::SoundOff();
}

}  // namespace screen
