/*
 * Lets the user pick one of the current window's items with a bar moved by arrows, letters or
 * mouse motion. MenuSelect runs the key loop; the move functions turn an arrow into an item number
 * through searches by row and column, with 0 for nothing found, since items count from 1. The bar
 * is XORed onto the screen, so drawing it again in the same colour erases it, and the window's
 * BarItem remembers a bar left standing between calls.
 */
#include "interaction/menus.h"

#include <algorithm>
#include <string>

#include "interaction/keys.h"
#include "platform/graph.h"
#include "screen/cells.h"
#include "screen/markup.h"
#include "screen/textutil.h"
#include "screen/windows.h"

namespace interaction {

// The item last under the bar. It keeps that number even when MenuSelect hands back 0 for Esc or a
// key code.
uint16_t LastSelection = 0;

namespace {

enum class Direction { Left, Right, Up, Down };

bool HasItems(const screen::WindowRecord& w) {
    return w.HasItems && w.ItemCount > 0;
}

bool IsItem(const screen::WindowRecord& w, uint16_t n) {
    return n >= 1 && n <= w.ItemCount;
}

void DrawItemBar(const screen::WindowRecord& w, uint16_t n, uint8_t colour) {
    const screen::MenuItem& item = w.Items[n];
    DrawBar(item.Column, item.Row, item.Span, colour);
}

// Right: the item of the row nearest at or after startColumn (up to the window's width);
// left: the nearest at or before it (down to column 1). Of equal columns the later item wins.
uint16_t FindInRow(const screen::WindowRecord& w, int row, int startColumn, Direction dir) {
    // With items at columns 3, 10 and 20, a start at 11 gives 20 to the right and 10 to the left.
    const int width = screen::WindowColumns();
    uint16_t found = 0;
    for (uint16_t n = 1; n <= w.ItemCount; ++n) {
        const screen::MenuItem& item = w.Items[n];
        if (item.Row != row) continue;
        if (dir == Direction::Right) {
            if (item.Column < startColumn || item.Column > width) continue;
            if (found == 0 || item.Column <= w.Items[found].Column) found = n;
        } else {
            if (item.Column > startColumn || item.Column < 1) continue;
            if (found == 0 || item.Column >= w.Items[found].Column) found = n;
        }
    }
    return found;
}

// The nearest row above (up) or below (down) row that holds an item, inside the window; or 0.
int NextItemRow(const screen::WindowRecord& w, int row, Direction dir) {
    // The starting row may lie just outside the window: 0 going down finds the topmost item row,
    // and height + 1 going up finds the lowest.
    const int height = screen::WindowRows();
    int found = 0;
    for (uint16_t n = 1; n <= w.ItemCount; ++n) {
        const int r = w.Items[n].Row;
        if (dir == Direction::Up) {
            if (r < row && r >= 1 && r > found) found = r;
        } else {
            if (r > row && r <= height && (found == 0 || r < found)) found = r;
        }
    }
    return found;
}

uint16_t MoveAcross(const screen::WindowRecord& w, uint16_t cur, Direction dir) {
    const screen::MenuItem& item = w.Items[cur];
    const uint16_t inRow = dir == Direction::Right
                               ? FindInRow(w, item.Row, item.Column + 1, Direction::Right)
                               : FindInRow(w, item.Row, item.Column - 1, Direction::Left);
    if (inRow != 0) return inRow;
    if (Keys.FromMouse) return cur;  // mouse motion never wraps to another row

    const int width = screen::WindowColumns();
    const int height = screen::WindowRows();
    if (dir == Direction::Right) {
        // With items in rows 2 and 5, Right from the last item of row 5 finds no row below, starts
        // over from 0 and lands on the leftmost item of row 2.
        int row = NextItemRow(w, item.Row, Direction::Down);
        if (row == 0) row = NextItemRow(w, 0, Direction::Down);
        return FindInRow(w, row, 0, Direction::Right);
    }
    int row = NextItemRow(w, item.Row, Direction::Up);
    if (row == 0) row = NextItemRow(w, height + 1, Direction::Up);
    return FindInRow(w, row, width + 1, Direction::Left);
}

uint16_t MoveUpDown(const screen::WindowRecord& w, uint16_t cur, Direction dir) {
    const screen::MenuItem& item = w.Items[cur];
    const int row = NextItemRow(w, item.Row, dir);
    if (row != 0) {
        // The search to the right comes first and starts one column early. From column 10, a row
        // with items at 4 and 30 gives 30; 4 is taken only when nothing lies to the right.
        uint16_t r = FindInRow(w, row, item.Column - 1, Direction::Right);
        if (r == 0) r = FindInRow(w, row, item.Column + 1, Direction::Left);
        if (r != 0) return r;
    }
    if (Keys.FromMouse) return cur;

    // Off the end of a column: on at the other end of the next column over.
    if (dir == Direction::Down) {
        // With columns at 2 and 20, Down from the bottom item of column 2 goes to the top of
        // column 20, and from the bottom of column 20 back to the top of column 2. Up mirrors
        // this.
        const int top = NextItemRow(w, 0, Direction::Down);
        const uint16_t r = FindInRow(w, top, item.Column + 1, Direction::Right);
        return r != 0 ? r : FindInRow(w, top, 0, Direction::Right);
    }
    const int bottom = NextItemRow(w, screen::WindowRows() + 1, Direction::Up);
    const uint16_t r = FindInRow(w, bottom, item.Column - 1, Direction::Left);
    return r != 0 ? r : FindInRow(w, bottom, screen::WindowColumns() + 1, Direction::Left);
}

// The next item after cur (wrapping round, cur itself last) whose letter is letter.
uint16_t FindHotkeyItem(const screen::WindowRecord& w, uint16_t cur, char letter, bool& found) {
    // cur must be a valid item number, or the loop would never come back to it and end. With three
    // items and cur 2, the order tried is 3, 1, 2.
    uint16_t n = cur;
    do {
        n = n >= w.ItemCount ? 1 : n + 1;
        if (w.Items[n].HotLetter == letter) {
            found = true;
            return n;
        }
    } while (n != cur);
    found = false;
    return cur;
}

}  // namespace

void DrawBar(uint8_t column, uint8_t row, uint8_t span, uint8_t colour) {
    platform::SetLineStyle(platform::SolidLn, 1, platform::NormWidth);
    platform::SetColor(colour);
    platform::SetWriteMode(platform::XorPut);
    const int16_t left = screen::CellLeft(column);
    // The bar covers span + 1 cells: column 5 with span 3 reaches from cell 5 to cell 8.
    const int16_t right = screen::CellRight(column + span);
    for (int16_t y = screen::CellTop(row); y <= screen::CellBottom(row); ++y)
        platform::Line(left, y, right, y);
    platform::SetWriteMode(platform::CopyPut);
}

void RemoveBar(uint8_t colour) {
    screen::WindowRecord& w = *screen::CurrentWindow;
    if (w.BarItem == 0) return;
    if (w.BarItem <= screen::MaxItems) DrawItemBar(w, w.BarItem, colour);
    w.BarItem = 0;
}

uint16_t GetLastSelection() {
    return LastSelection;
}

void MenuSelect(uint16_t& selection, uint8_t barColour, bool returnExtKeys, bool removeBarOnExit,
                bool hotkeySelects) {
    screen::Cells.EscPressed = false;
    screen::WindowRecord& w = *screen::CurrentWindow;
    if (!HasItems(w)) {
        selection = 0;
        return;
    }
    // Erases a bar that an earlier call left standing; this works only if barColour is the same as
    // in that call.
    if (w.BarItem != 0) RemoveBar(barColour);
    if (!IsItem(w, selection)) selection = 1;

    DrawItemBar(w, selection, barColour);
    uint16_t shown = selection;
    LastSelection = selection;

    uint8_t key = 0;
    do {
        key = GetKey();
        if (key == 0) {
            const uint8_t scan = GetKey();
            switch (scan) {
                case ScanRight:
                    selection = MoveAcross(w, shown, Direction::Right);
                    break;
                case ScanLeft:
                    selection = MoveAcross(w, shown, Direction::Left);
                    break;
                case ScanUp:
                    selection = MoveUpDown(w, shown, Direction::Up);
                    break;
                case ScanDown:
                    selection = MoveUpDown(w, shown, Direction::Down);
                    break;
                default:
                    // Item numbers end at 255, so a code from 256 up is unmistakable and leaves
                    // the loop below without moving the bar.
                    if (returnExtKeys) selection = ExtKeyBase + scan;
                    break;
            }
        } else if (key != AfterHotkey) {
            bool found = false;
            selection = FindHotkeyItem(w, shown, screen::UpperAscii(static_cast<char>(key)), found);
            // Turned into Enter so that the loop ends only after the bar has moved to the item
            // found.
            if (found && hotkeySelects) key = KeyEnter;
        }
        if (selection >= ExtKeyBase) break;
        // A move that finds no item (items outside the window) leaves the bar where it is.
        if (!IsItem(w, selection)) selection = shown;
        if (selection != shown) {
            DrawItemBar(w, shown, barColour);
            DrawItemBar(w, selection, barColour);
            shown = selection;
        }
        LastSelection = selection;
    } while (key != KeyEnter && key != KeyEsc);

    // Set before RemoveBar, which reads BarItem to know what to erase.
    w.BarItem = static_cast<uint8_t>(shown);
    LastSelection = shown;
    if (removeBarOnExit) RemoveBar(barColour);
    if (key == KeyEsc) {
        screen::Cells.EscPressed = true;
        selection = 0;
    }
}

void ReplaceItem(uint16_t index, std::string_view text) {
    screen::WindowRecord& w = *screen::CurrentWindow;
    if (!HasItems(w) || index > w.ItemCount || index < 1) return;

    const uint8_t count = w.ItemCount;
    // Lowered so that an item in the new text is recorded in slot index again instead of after the
    // last one.
    w.ItemCount = static_cast<uint8_t>(index - 1);
    const screen::MenuItem item = w.Items[index];
    screen::GotoCell(item.Column, item.Row);
    screen::SetTextAttr(screen::Cells.CurrentItemAttr);
    // Blanks cover what is left of the old text: an item of 8 cells (Span 7) replaced by 5
    // characters gets 3. A longer text gets none.
    const int pad = std::max(0, item.Span + 1 - screen::VisibleLength(text));
    screen::WriteMarkup(std::string(text) + "\\a" + screen::HexStr(screen::GetTextAttr(), 1) +
                        std::string(static_cast<size_t>(pad), ' '));
    w.ItemCount = count;

    if (text.empty()) {
        // An empty text deletes the item, and the numbers of those after it drop by one. The full
        // count must be back by now, as the loop runs up to it.
        for (uint16_t n = index; n < w.ItemCount; ++n) w.Items[n] = w.Items[n + 1];
        --w.ItemCount;
    }
}

}  // namespace interaction
