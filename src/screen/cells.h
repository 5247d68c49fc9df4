// Text cells of 8 x 14 pixels inside the current text window, the current colours and the
// blinking XOR text cursor.
#pragma once

#include <cstdint>

namespace screen {

constexpr int16_t TextCellWidth = 8;
constexpr int16_t TextCellHeight = 14;

// The library's cursor, colours and flags, with their start values.
struct CellState {
    uint8_t CursorColumn = 1;  // 1-based, relative to the current text window
    uint8_t CursorRow = 1;
    uint8_t ForeColour = 7;
    uint8_t BackColour = 0;
    uint8_t CurrentItemAttr = 0x0F;  // attribute of menu items
    bool TextCursorEnabled = true;   // the cursor may blink
    bool TextCursorShown = false;    // the cursor is XOR-drawn on the screen right now
    uint16_t BlinkCount = 0;         // input polls since the last toggle
    bool EscPressed = false;         // the last dialogue input ended with Esc
};
extern CellState Cells;

// Polls between two toggles of the cursor: it toggles on the poll after this many.
constexpr uint16_t BlinkPolls = 500;

// Flips the cursor: XOR-draws the bottom three pixel rows of the cursor's cell.
void ToggleTextCursor();
// One input poll for the blink: counts it and toggles the cursor when its time has come.
void CountBlinkPoll();

// Pixel edges of a cell relative to the current window (column or row 0 lies just outside).
constexpr int16_t CellLeft(int16_t column) {
    return static_cast<int16_t>((column - 1) * TextCellWidth);
}
constexpr int16_t CellRight(int16_t column) {
    return static_cast<int16_t>(column * TextCellWidth - 1);
}
constexpr int16_t CellTop(int16_t row) {
    return static_cast<int16_t>((row - 1) * TextCellHeight);
}
constexpr int16_t CellBottom(int16_t row) {
    return static_cast<int16_t>(row * TextCellHeight - 1);
}
// Size of the current text window (the kernel's viewport) in cells.
uint8_t WindowColumns();
uint8_t WindowRows();

// Moves the text cursor (and the kernel's current point) to the cell; no range check.
void GotoCell(uint8_t column, uint8_t row);
uint8_t CursorColumn();
uint8_t CursorRow();

// Attribute: background in the high nibble, foreground in the low one.
void SetTextAttr(uint8_t attribute);
uint8_t GetTextAttr();
uint8_t XorColour(uint8_t a, uint8_t b);

void HideTextCursor();
void ShowTextCursor();  // enables blinking; the cursor shows at the next blink
bool EscPressed();

// The speaker and the timer, passed through.
void Pause(uint16_t ms);
void SoundOn(uint16_t hz);
void SoundOff();

}  // namespace screen
