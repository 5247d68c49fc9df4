#include "screen/textdriver.h"

#include <array>
#include <iostream>
#include <streambuf>
#include <string>

#include "platform/graph.h"
#include "screen/cells.h"
#include "screen/font.h"

namespace screen {

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;

// Standard output's buffer while the driver is attached: whenever it fills up, and at every
// flush, its characters are drawn on the screen.
class ScreenBuffer final : public std::streambuf {
  public:
    ScreenBuffer() { setp(Chars.data(), Chars.data() + Chars.size()); }

  protected:
    int_type overflow(int_type c) override {
        DriverWrite();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override {
        DriverWrite();
        return 0;
    }

  private:
    // Draws the waiting characters at the cursor and empties the buffer.
    void DriverWrite() {
        const bool enabled = Cells.TextCursorEnabled;
        HideTextCursor();
        const std::string text(pbase(), pptr());
        setp(Chars.data(), Chars.data() + Chars.size());
        PutText(text);
        if (enabled) ShowTextCursor();
    }

    std::array<char, DriverBufferSize> Chars{};
};

struct DriverState {
    ScreenBuffer Buffer;
    std::streambuf* SavedBuffer = nullptr;  // standard output's own buffer while attached

    // A program that ends while attached flushes standard output after this is gone, so
    // standard output gets its own buffer back first.
    ~DriverState() {
        if (SavedBuffer) std::cout.rdbuf(SavedBuffer);
    }
};
DriverState Driver;

constexpr uint8_t BitMasks[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

}  // namespace

void AttachScreenDriver() {
    if (Driver.SavedBuffer) return;
    std::cout.flush();
    Driver.SavedBuffer = std::cout.rdbuf(&Driver.Buffer);
}

void DetachScreenDriver() {
    if (!Driver.SavedBuffer) return;
    std::cout.flush();
    std::cout.rdbuf(Driver.SavedBuffer);
    Driver.SavedBuffer = nullptr;
}

void Write(std::string_view text) {
    std::cout << text << std::flush;
}

void WriteLine(std::string_view text) {
    std::cout << text << "\r\n" << std::flush;
}

void PutText(std::string_view text) {
    if (text.empty()) return;
    bool lineFeed = false;
    bool carriageReturn = false;
    if (text.back() == LineFeed) {
        lineFeed = true;
        text.remove_suffix(1);
    }
    if (!text.empty() && text.back() == CarriageReturn) {
        carriageReturn = true;
        text.remove_suffix(1);
    }

    if (!text.empty()) {
        const auto count = static_cast<int16_t>(text.size());
        platform::SetFillStyle(platform::SolidFill, Cells.BackColour);
        platform::SetWriteMode(platform::CopyPut);
        platform::SetColor(Cells.ForeColour);
        platform::Bar(CellLeft(Cells.CursorColumn), CellTop(Cells.CursorRow),
                      CellRight(static_cast<int16_t>(Cells.CursorColumn + count - 1)),
                      CellBottom(Cells.CursorRow));
        GotoCell(Cells.CursorColumn, Cells.CursorRow);
        DrawGlyphs(text);
        Cells.CursorColumn = static_cast<uint8_t>(Cells.CursorColumn + count);
    }

    if (carriageReturn) Cells.CursorColumn = 1;
    if (lineFeed) {
        if (Cells.CursorRow < WindowRows()) {
            ++Cells.CursorRow;
        } else {
            GotoCell(1, 1);
            DeleteLine();
            GotoCell(1, WindowRows());
        }
    }
}

void DrawGlyph(uint8_t code) {
    const int16_t x = platform::GetX();
    const int16_t y = platform::GetY();
    const uint16_t colour = platform::GetColor();
    const size_t first = static_cast<size_t>(code) * TextCellHeight;
    if (first + TextCellHeight <= Font.FontTable.size()) {
        for (int16_t i = 0; i < TextCellHeight; ++i) {
            const uint8_t bits = Font.FontTable[first + static_cast<size_t>(i)];
            if (bits == 0) continue;
            for (int16_t j = 0; j < TextCellWidth; ++j)
                if (bits & BitMasks[j])
                    platform::PutPixel(static_cast<int16_t>(x + j), static_cast<int16_t>(y + i),
                                       colour);
        }
    }
    platform::MoveTo(static_cast<int16_t>(x + TextCellWidth), y);
}

void DrawGlyphs(std::string_view text) {
    for (const char c : text) DrawGlyph(static_cast<uint8_t>(c));
}

void DeleteLine() {
    const uint8_t columns = WindowColumns();
    const uint8_t rows = WindowRows();
    const uint8_t first = Cells.CursorRow;
    std::vector<uint8_t> row(
        platform::ImageSize(CellLeft(1), CellTop(1), CellRight(columns), CellBottom(1)));
    for (int16_t r = static_cast<int16_t>(first + 1); r <= rows; ++r) {
        platform::GetImage(CellLeft(1), CellTop(r), CellRight(columns), CellBottom(r), row);
        platform::PutImage(CellLeft(1), CellTop(static_cast<int16_t>(r - 1)), row,
                           platform::CopyPut);
    }
    GotoCell(1, rows);
    ClearToLineEnd();
    GotoCell(1, first);
}

void ClearToLineEnd() {
    platform::ViewPortType viewport;
    platform::GetViewSettings(viewport);
    platform::SetFillStyle(platform::SolidFill, Cells.BackColour);
    platform::SetWriteMode(platform::CopyPut);
    platform::Bar(CellLeft(Cells.CursorColumn), CellTop(Cells.CursorRow),
                  static_cast<int16_t>(viewport.X2 - viewport.X1), CellBottom(Cells.CursorRow));
}

}  // namespace screen
