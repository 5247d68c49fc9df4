// Menus over the items that the markup writer records in a window: an XOR selection bar
// moved with the arrows or an item's letter, and chosen with Enter.
#pragma once

#include <cstdint>
#include <string_view>

namespace interaction {

// The item last highlighted by MenuSelect; callers start the next menu on it.
extern uint16_t LastSelection;

// Results of MenuSelect besides item numbers: 0 for Esc, ExtKeyBase + scan code for an
// extended key when those are returned.
constexpr uint16_t ExtKeyBase = 256;

// XOR-draws a bar over the cells of row from column to column + span of the current window.
void DrawBar(uint8_t column, uint8_t row, uint8_t span, uint8_t colour);
// Erases the current window's bar, if one is drawn, by drawing it again with colour.
void RemoveBar(uint8_t colour);
uint16_t GetLastSelection();

// Lets the user choose an item of the current window, starting on item selection (item 1 when
// that is no item). selection returns the item, 0 for Esc or a window without items, or
// ExtKeyBase + scan code for an extended key other than the arrows when returnExtKeys.
// With hotkeySelects an item's letter chooses it, otherwise it only moves the bar there.
void MenuSelect(uint16_t& selection, uint8_t barColour, bool returnExtKeys, bool removeBarOnExit,
                bool hotkeySelects);

// Rewrites item index of the current window with text (markup), or deletes it for an empty
// text. The caller removes the bar first.
void ReplaceItem(uint16_t index, std::string_view text);

}  // namespace interaction
