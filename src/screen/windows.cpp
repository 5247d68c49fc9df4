/*
 * Keeps text windows over the graphics screen as a chain of records, each owning the one below it.
 * Opening a window stores the caller's text state and the pixels it will cover, then narrows the
 * kernel's viewport to its text area; closing the top one puts both back. One viewport, cursor and
 * attribute serve all windows, so drawing outside the text area saves them in OwnState, moves the
 * viewport and restores them. CreateRootWindow has to run before DrawFrame, FrameWindow or
 * WindowTitle, which use CurrentWindow without a null test.
 */
#include "screen/windows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iostream>
#include <span>
#include <string>

#include "screen/cells.h"
#include "screen/font.h"
#include "screen/hints.h"
#include "screen/packing.h"
#include "screen/textdriver.h"

namespace screen {

WindowState Windows;

namespace {

// The text area of a window: the inner rectangle when it is framed.
void SetWindowArea(const WindowRecord& w) {
    // With columns 10 to 30, a framed window gets text columns 11 to 29 and an unframed one keeps
    // all 21.
    if (w.FrameStyle != 0)
        SetTextWindow(static_cast<uint8_t>(w.Left + 1), static_cast<uint8_t>(w.Top + 1),
                      static_cast<uint8_t>(w.Right - 1), static_cast<uint8_t>(w.Bottom - 1));
    else
        SetTextWindow(w.Left, w.Top, w.Right, w.Bottom);
}

// Saves the screen under the new top window in bands of whole text rows, each band's image
// below 64 KB and packed when that pays. A rectangle given reversed saves (and later
// restores) the cells between its corners.
void SaveBackground(WindowRecord& w) {
    // The kernel counts pixels from the viewport's corner, so these absolute cells need the whole
    // screen as viewport. It stays that way on return, and the caller sets the text area next.
    FullScreenWindow();
    const uint8_t left = std::min(w.Left, w.Right), right = std::max(w.Left, w.Right);
    const uint8_t top = std::min(w.Top, w.Bottom), bottom = std::max(w.Top, w.Bottom);
    for (uint8_t start = top; start <= bottom;) {
        uint8_t end = bottom;
        uint16_t size = 0;
        // Tries all the remaining rows and gives up one at a time from the bottom until the image
        // has a size. If rows 1 to 25 are wanted and 14 fit, the bands are 1 to 14 and 15 to 25.
        while (end >= start) {
            size = platform::ImageSize(CellLeft(left), CellTop(start), CellRight(right),
                                       CellBottom(end));
            if (size != 0) break;
            --end;
        }
        if (size == 0) break;  // not even one row fits an image
        BackgroundPiece piece;
        piece.FirstRow = start;
        piece.Image.resize(size);
        platform::GetImage(CellLeft(left), CellTop(start), CellRight(right), CellBottom(end),
                           piece.Image);
        piece.Packed = PackImage(piece.Image);
        w.Pieces.push_back(std::move(piece));
        // Leaving here keeps start from stepping past a bottom of 255 and wrapping to 0.
        if (end == bottom) break;
        start = static_cast<uint8_t>(end + 1);
    }
}

// Needs the full-screen viewport already set, because the band positions are absolute.
void RestoreBackground(const WindowRecord& w) {
    for (const BackgroundPiece& piece : w.Pieces) {
        const int16_t x = CellLeft(std::min(w.Left, w.Right));
        const int16_t y = CellTop(piece.FirstRow);
        if (piece.Packed)
            platform::PutImage(x, y, UnpackImage(piece.Image), platform::CopyPut);
        else
            platform::PutImage(x, y, piece.Image, platform::CopyPut);
    }
}

}  // namespace

void CreateRootWindow() {
    ReleaseWindows();
    Windows.WindowStack = std::make_unique<WindowRecord>();
    Windows.RootWindow = Windows.WindowStack.get();
    // The root covers the whole screen, so that selecting it gives the whole screen back.
    Windows.RootWindow->Right = std::max<uint8_t>(Font.ScreenColumns, 1);
    // A screen size of 0 still gives the root one cell.
    Windows.RootWindow->Bottom = std::max<uint8_t>(Font.ScreenRows, 1);
    Windows.CurrentWindow = Windows.RootWindow;
}

void ReleaseWindows() {
    // Unlinked one by one so that a deep stack does not recurse on release.
    while (Windows.WindowStack) Windows.WindowStack = std::move(Windows.WindowStack->Below);
    // Assigned into the same object, so the references WindowStack, CurrentWindow and RootWindow
    // stay bound while the pointers behind them become null.
    Windows = WindowState{};
}

void ResetScreenState() {
    ReleaseWindows();
    Cells = CellState{};
    Hints = HintState{};
    CreateRootWindow();
    FullScreenWindow();
    // Replaces the record's default viewport with the full-screen one just set.
    SaveTextState(RootWindow->OwnState);
}

void SetTextWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
    // The cursor has to come off while the viewport it was drawn in is still set.
    if (Cells.TextCursorShown) ToggleTextCursor();
    left = std::max<uint8_t>(left, 1);
    top = std::max<uint8_t>(top, 1);
    right = std::min(right, Font.ScreenColumns);
    bottom = std::min(bottom, Font.ScreenRows);
    // Cells become inclusive pixels: columns 2 to 79 give x 8 to 631, rows 2 to 24 give y 14 to
    // 335.
    platform::SetViewPort(static_cast<int16_t>(8 * (left - 1)),
                          static_cast<int16_t>(14 * (top - 1)), static_cast<int16_t>(8 * right - 1),
                          static_cast<int16_t>(14 * bottom - 1), true);
    GotoCell(1, 1);
}

void FullScreenWindow() {
    SetTextWindow(1, 1, Font.ScreenColumns, Font.ScreenRows);
}

void SaveTextState(TextState& state) {
    state.CursorColumn = Cells.CursorColumn;
    state.CursorRow = Cells.CursorRow;
    platform::GetViewSettings(state.ViewPort);
    state.Attribute = GetTextAttr();
    state.ItemAttr = Cells.CurrentItemAttr;
}

void RestoreTextState(const TextState& state) {
    GotoCell(state.CursorColumn, state.CursorRow);
    const platform::ViewPortType& v = state.ViewPort;
    platform::SetViewPort(v.X1, v.Y1, v.X2, v.Y2, v.Clip);
    SetTextAttr(state.Attribute);
    SetItemAttr(state.ItemAttr);
}

void SetItemAttr(uint8_t attribute) {
    Cells.CurrentItemAttr = attribute;
    // The record follows at once, not just at the next SaveTextState.
    if (CurrentWindow) CurrentWindow->OwnState.ItemAttr = attribute;
}

void ClearWindow() {
    platform::ViewPortType viewport;
    platform::GetViewSettings(viewport);
    platform::SetFillStyle(platform::SolidFill, Cells.BackColour);
    platform::SetWriteMode(platform::CopyPut);
    // The bar is relative to the viewport, so its far corner is the viewport's width and height
    // less one pixel.
    platform::Bar(0, 0, static_cast<int16_t>(viewport.X2 - viewport.X1),
                  static_cast<int16_t>(viewport.Y2 - viewport.Y1));
    GotoCell(1, 1);
    if (CurrentWindow) {
        // The entries in Items stay as they are; the zero count puts them out of use.
        CurrentWindow->HasItems = false;
        CurrentWindow->ItemCount = 0;
    }
}

void OpenWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t id) {
    if (id != 0 && FindWindow(id))
        SelectWindow(id);
    else
        CreateWindow(left, top, right, bottom, id);
}

// Searches from the top down, so of several windows with one id the topmost is found. Id 0 matches
// anonymous windows and, last, the root.
WindowRecord* FindWindow(uint8_t id) {
    for (WindowRecord* w = WindowStack.get(); w; w = w->Below.get())
        if (w->Id == id) return w;
    return nullptr;
}

void SelectWindow(uint8_t id) {
    if (CurrentWindow) SaveTextState(CurrentWindow->OwnState);
    WindowRecord* w = FindWindow(id);
    // An unknown id leaves the current window and its viewport unchanged.
    if (!w) return;
    FullScreenWindow();
    SetWindowArea(*w);
    // Set before the restore, because SetItemAttr writes into the record CurrentWindow points to.
    CurrentWindow = w;
    // The viewport saved in OwnState replaces the area set above. The window keeps its place in
    // the stack.
    RestoreTextState(w->OwnState);
}

void CreateWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t id) {
    if (CurrentWindow) SaveTextState(CurrentWindow->OwnState);
    auto w = std::make_unique<WindowRecord>();
    // Taken before SaveBackground, which changes the viewport and cursor.
    SaveTextState(w->CallerState);
    w->Id = id;

    // Fitted in byte arithmetic: a right or bottom of 0 reduced by one wraps to 255.
    uint8_t workRight = right;
    uint8_t workBottom = bottom;
    w->Left = left < 1 ? 1 : left;
    // The right edge moves in by the column lost on the left: 0 to 20 becomes 1 to 19.
    if (left < 1) --workRight;
    w->Top = top < 1 ? 1 : top;
    if (top < 1) --workBottom;
    w->Right = std::min(workRight, Font.ScreenColumns);
    w->Bottom = std::min(workBottom, Font.ScreenRows);
    // A rectangle that had to be clipped, or is one cell wide or high, gets no frame and uses all
    // its cells for text.
    const bool fits = left >= 1 && top >= 1 && workRight <= Font.ScreenColumns &&
                      workBottom <= Font.ScreenRows && left != right && top != bottom;
    w->FrameStyle = fits ? 1 : 0;

    SaveBackground(*w);
    SetWindowArea(*w);
    // The old chain goes under the new record first; the stack pointer can then take the record
    // without destroying anything.
    w->Below = std::move(Windows.WindowStack);
    Windows.WindowStack = std::move(w);
    CurrentWindow = Windows.WindowStack.get();
}

// Closes the top of the stack even when a deeper window is the current one.
void CloseWindow() {
    WindowRecord* top = WindowStack.get();
    if (!top || !top->Below) return;
    FullScreenWindow();
    RestoreBackground(*top);
    RestoreTextState(top->CallerState);
    // Below is taken out before the old top is destroyed, so the windows under it survive.
    Windows.WindowStack = std::move(top->Below);
    CurrentWindow = Windows.WindowStack.get();
}

// Takes absolute screen cells. A style other than 1 or 2 draws the band without a line.
void DrawFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attribute,
               uint8_t style) {
    WindowRecord& w = *CurrentWindow;
    SaveTextState(w.OwnState);
    FullScreenWindow();
    platform::SetColor(attribute & 0x0F);
    platform::SetFillStyle(platform::SolidFill, attribute >> 4);
    platform::SetLineStyle(platform::SolidLn, 0, platform::NormWidth);
    platform::SetWriteMode(platform::CopyPut);

    platform::Bar(CellLeft(left), CellTop(top), CellRight(right), CellBottom(top));
    platform::Bar(CellLeft(left), CellTop(bottom), CellRight(right), CellBottom(bottom));
    platform::Bar(CellLeft(left), CellTop(top), CellRight(left), CellBottom(bottom));
    platform::Bar(CellLeft(right), CellTop(top), CellRight(right), CellBottom(bottom));

    if (style == 1 || style == 2) {
        const int16_t halfWidth = TextCellWidth / 2;
        const int16_t halfHeight = TextCellHeight / 2;
        // Style 2 draws a rectangle a pixel outside the middle of the frame and one a pixel
        // inside; style 1 the one in the middle (drawing it twice would change nothing).
        const int16_t s = style - 1;
        for (const int16_t d : {static_cast<int16_t>(-s), s}) {
            platform::Rectangle(static_cast<int16_t>(CellLeft(left) + halfWidth + d),
                                static_cast<int16_t>(CellBottom(top) - halfHeight + d),
                                static_cast<int16_t>(CellRight(right) - halfWidth - d),
                                static_cast<int16_t>(CellBottom(bottom) - halfHeight - d));
            if (s == 0) break;
        }
    }
    RestoreTextState(w.OwnState);
}

void FrameWindow(uint8_t attribute, uint8_t style) {
    WindowRecord& w = *CurrentWindow;
    DrawFrame(w.Left, w.Top, w.Right, w.Bottom, attribute, style);
    w.FrameAttr = attribute;
    // WindowTitle spaces its lines by this style; the viewport in force does not change.
    w.FrameStyle = style;
}

void WindowTitle(std::string_view title, uint8_t where, uint8_t attribute) {
    WindowRecord& w = *CurrentWindow;
    SaveTextState(w.OwnState);
    platform::SetLineStyle(platform::SolidLn, 0, platform::NormWidth);

    std::string padded(title.substr(0, 255));
    const uint8_t columns = WindowColumns();
    // Leaves room for the two spaces added next: in 20 columns a title of 30 characters is cut to
    // 18 and padded to 20.
    if (padded.size() > columns) padded.resize(columns >= 2 ? columns - 2 : 0);
    padded = " " + padded + " ";

    const uint8_t row = where == 1 ? w.Top : w.Bottom;
    // The viewport covers just the frame row between the corners, so wiping an old title leaves
    // the corners intact.
    platform::SetViewPort(CellLeft(w.Left + 1), CellTop(row), CellRight(w.Right - 1),
                          CellBottom(row), true);
    SetTextAttr(w.FrameAttr);
    platform::SetColor(w.FrameAttr & 0x0F);
    GotoCell(1, 1);
    ClearToLineEnd();

    platform::SetWriteMode(platform::CopyPut);
    const uint8_t segment = WindowColumns();
    if (w.FrameStyle != 0) {
        const int16_t s = w.FrameStyle;
        // Continues the lines DrawFrame left in this row: in a 14-pixel cell style 1 draws at 6,
        // style 2 at 5 and 7.
        const int16_t middle = (TextCellHeight / 2) - 1;
        for (const int16_t y :
             {static_cast<int16_t>(middle - (s - 1)), static_cast<int16_t>(middle + (s - 1))})
            platform::Line(0, y, CellRight(segment), y);
    }

    SetTextAttr(attribute);
    // Six padded characters in 20 columns start at (20 - 6) / 2 + 1 = 8. An odd remainder leaves
    // the extra cell on the right.
    Cells.CursorColumn = static_cast<uint8_t>((segment - static_cast<int>(padded.size())) / 2 + 1);
    // An empty title pads to two spaces and is not written, which leaves the plain frame line and
    // so removes an earlier title.
    if (padded != "  ") Write(padded);
    RestoreTextState(w.OwnState);
}

}  // namespace screen
