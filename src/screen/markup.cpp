/*
 * Writes text whose backslash escapes change colours, move the cursor, clear or end a line and
 * mark menu items. Plain characters collect in Pending and go out in runs; escapes that change
 * colours or move the cursor write Pending first, so the text before them keeps its place and
 * colours. Menu items are entered in the current window's table, while it has room, with their
 * position, span and hotkey. The colours found on entry are set again at the end.
 */
#include "screen/markup.h"

#include <charconv>
#include <string>

#include "screen/cells.h"
#include "screen/textdriver.h"
#include "screen/textutil.h"
#include "screen/windows.h"

namespace screen {

namespace {

bool IsHotkeyChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

// Reads all of digits as a number in base; false for no digits or any other character.
bool ReadNumber(std::string_view digits, int base, unsigned& value) {
    if (digits.empty()) return false;
    const char* end = digits.data() + digits.size();
    // from_chars stops at the first character that is no digit of the base, so "1G" in base 16
    // leaves stop short of end and fails.
    const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
    return error == std::errc() && stop == end;
}

// One call of the writer: the text still to write and the open item.
struct MarkupWriter {
    std::string Pending;
    bool InItem = false;
    bool ItemRecorded = false;  // the open item has a place in the window's table
    bool HotkeyFound = false;
    int ItemLength = 0;
    uint8_t ItemAttr = 0;  // colours of before the open item

    void WritePending() {
        Write(Pending);
        Pending.clear();
    }

    MenuItem* OpenItem() {
        // Places count from 1: BeginItem raises ItemCount before filling the entry, so ItemCount
        // is the open item's index.
        return InItem && ItemRecorded ? &CurrentWindow->Items[CurrentWindow->ItemCount] : nullptr;
    }

    void Text(char c) {
        ++ItemLength;
        Pending += c;
        MenuItem* item = OpenItem();
        // The first digit or capital from A to Z becomes the hotkey: "eXit" gives X.
        if (item && CurrentWindow->HasItems && !HotkeyFound && IsHotkeyChar(c)) {
            item->HotLetter = c;
            HotkeyFound = true;
        }
    }

    void BeginItem() {
        // Text before the item is written first, while the old colours hold, and so that the
        // cursor read below is where the item starts.
        WritePending();
        HotkeyFound = false;
        ItemRecorded = false;
        if (WindowRecord* w = CurrentWindow) {
            w->HasItems = true;
            // Items past the table's end are drawn but not recorded.
            if (w->ItemCount < MaxItems) {
                ++w->ItemCount;
                w->Items[w->ItemCount] = MenuItem{Cells.CursorColumn, Cells.CursorRow, 0, ' '};
                ItemRecorded = true;
            }
        }
        ItemLength = 0;
        ItemAttr = GetTextAttr();
        SetTextAttr(Cells.CurrentItemAttr);
    }

    void EndItem() {
        WritePending();
        // Span is the distance from the item's first column to its last: four characters give 3.
        if (MenuItem* item = OpenItem()) item->Span = static_cast<uint8_t>(ItemLength - 1);
        SetTextAttr(ItemAttr);
    }
};

}  // namespace

void WriteMarkup(std::string_view text) {
    text = text.substr(0, MaxTextLength);
    const uint8_t entryAttr = GetTextAttr();
    MarkupWriter writer;

    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            writer.Text(text[i]);
            continue;
        }
        if (i + 1 == text.size()) break;  // a lone backslash at the end
        const char escape = UpperAscii(text[++i]);
        switch (escape) {
            case 'A': {
                writer.WritePending();
                const std::string_view digits = text.substr(i + 1, 2);
                unsigned attribute = 0;
                if (ReadNumber(digits, 16, attribute)) SetTextAttr(static_cast<uint8_t>(attribute));
                i += digits.size();
                break;
            }
            case 'C': {
                writer.WritePending();
                const std::string_view digits = text.substr(i + 1, 4);
                unsigned cell = 0;
                // Two digits each for column and row: 0512 gives column 5, row 12.
                if (ReadNumber(digits, 10, cell))
                    GotoCell(static_cast<uint8_t>(cell / 100), static_cast<uint8_t>(cell % 100));
                i += digits.size();
                break;
            }
            case 'E':
                // Pending is not yet written, so the clearing comes first and that text is then
                // drawn over the cleared cells.
                ClearToLineEnd();
                break;
            case 'N':
                if (writer.InItem) {
                    // EndItem writes the item's text in the item's colours, so WriteLine then gets
                    // an empty Pending.
                    writer.EndItem();
                    writer.InItem = false;
                }
                WriteLine(writer.Pending);
                writer.Pending.clear();
                break;
            case 'S':
                if (writer.InItem)
                    writer.EndItem();
                else
                    writer.BeginItem();
                writer.InItem = !writer.InItem;
                break;
            case '!':
                i = text.size();
                break;
            case '\\':
                writer.WritePending();
                Write("\\");
                ++writer.ItemLength;
                break;
            default:
                break;
        }
    }
    if (!text.empty()) writer.WritePending();
    SetTextAttr(entryAttr);
}

}  // namespace screen
