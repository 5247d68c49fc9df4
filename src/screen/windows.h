// Text windows over the graphics screen: the current text window (the kernel's viewport), a
// stack of windows that save the screen under them and put it back when they close, frames
// and titles, and the menu items recorded in each window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/graph.h"

namespace screen {

constexpr uint8_t MaxItems = 70;  // menu items one window records

struct MenuItem {
    uint8_t Column = 0;  // first cell of the item in its window
    uint8_t Row = 0;
    uint8_t Span = 0;  // characters of the item minus 1
    char HotLetter = ' ';
};

// What SaveTextState records: cursor, viewport (absolute pixels), attribute, item attribute.
struct TextState {
    uint8_t CursorColumn = 1;
    uint8_t CursorRow = 1;
    platform::ViewPortType ViewPort;
    uint8_t Attribute = 0x07;
    uint8_t ItemAttr = 0x0F;
};

// One saved horizontal band of the screen under a window: whole text rows from FirstRow.
struct BackgroundPiece {
    std::vector<uint8_t> Image;  // kernel image, run-length packed when Packed
    bool Packed = false;
    uint8_t FirstRow = 1;  // screen row of the band's top
};

struct WindowRecord {
    uint8_t Id = 0;                                    // 0: anonymous
    uint8_t Left = 1, Top = 1, Right = 1, Bottom = 1;  // screen cells, frame included
    TextState OwnState;      // the window's state while another one is current
    TextState CallerState;   // the state to go back to when the window closes
    uint8_t FrameStyle = 0;  // 0: the text area is the whole rectangle, else the inner one
    uint8_t FrameAttr = 0;
    std::vector<BackgroundPiece> Pieces;  // top band first
    std::unique_ptr<WindowRecord> Below;  // none for the root
    bool HasItems = false;
    uint8_t ItemCount = 0;
    uint8_t BarItem = 0;                       // item under the selection bar; 0: none
    std::array<MenuItem, MaxItems + 1> Items;  // Items[1] .. Items[ItemCount]; [0] unused
};

struct WindowState {
    std::unique_ptr<WindowRecord> WindowStack;  // the top window; owns the chain below it
    WindowRecord* CurrentWindow = nullptr;      // the window whose text area is current
    WindowRecord* RootWindow = nullptr;         // the bottom record, never closed
};
extern WindowState Windows;  // released and reset by ReleaseWindows

// The same state under its plain names.
inline std::unique_ptr<WindowRecord>& WindowStack = Windows.WindowStack;
inline WindowRecord*& CurrentWindow = Windows.CurrentWindow;
inline WindowRecord*& RootWindow = Windows.RootWindow;

// Start-up and shut-down: the root window record alone on the stack (anything on it before is
// released without drawing), and the release of every window, root included, without drawing.
void CreateRootWindow();
void ReleaseWindows();
// Puts the cells, windows and key-help state back to their start values, with a root window,
// the whole screen as the text window and the cursor at 1, 1.
void ResetScreenState();

// The text window: a cell rectangle in absolute screen cells, clamped to the screen.
void SetTextWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void FullScreenWindow();
void SaveTextState(TextState& state);
void RestoreTextState(const TextState& state);
void SetItemAttr(uint8_t attribute);
// Fills the text window with the background colour, cursor to 1, 1, forgets the items.
void ClearWindow();

// Selects the window with a nonzero id if it is open, else creates a new one.
void OpenWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t id);
WindowRecord* FindWindow(uint8_t id);
void SelectWindow(uint8_t id);
void CreateWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t id);
// Closes the top window (never the root), puts back the screen and the caller's state.
void CloseWindow();

// A one-cell band in the attribute's background with a single (1) or double (2) line.
void DrawFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attribute,
               uint8_t style);
void FrameWindow(uint8_t attribute, uint8_t style);
// Title centred in the top (where = 1) or bottom frame row, plain text.
void WindowTitle(std::string_view title, uint8_t where, uint8_t attribute);

}  // namespace screen
