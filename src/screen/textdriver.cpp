#include "screen/textdriver.h"

#include <array>
#include <iostream>
#include <span>
#include <streambuf>
#include <string>
#include <vector>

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

    // Whether no characters wait to be drawn.
    bool Empty() const { return pptr() == pbase(); }

    // Writes text and flushes: drawn as one piece straight from text when nothing waits and
    // it fits the buffer, which is the piece the buffer would have drawn.
    void WriteAndFlush(std::string_view text) {
        if (Empty() && text.size() <= Chars.size()) {
            Draw(text);
            return;
        }
        sputn(text.data(), static_cast<std::streamsize>(text.size()));
        pubsync();
    }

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
        const std::string_view text(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(Chars.data(), Chars.data() + Chars.size());
        Draw(text);  // the characters stay where they are until the next write
    }

    static void Draw(std::string_view text) {
        const bool enabled = Cells.TextCursorEnabled;
        HideTextCursor();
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

// The glyph's pixel rows; a glyph past the end of a short font table has none, but a blank
// cell still gets its background.
const uint8_t BlankGlyph[TextCellHeight] = {};
std::span<const uint8_t> Glyph(uint8_t code) {
    const size_t first = static_cast<size_t>(code) * TextCellHeight;
    if (first + TextCellHeight > Font.FontTable.size()) return BlankGlyph;
    return {Font.FontTable.data() + first, static_cast<size_t>(TextCellHeight)};
}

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

namespace {

// While the driver is attached and standard output is in its plain state, a write goes into
// the driver's buffer directly: the same characters in the same pieces as through the stream.
bool WritesDirectly() {
    return std::cout.rdbuf() == &Driver.Buffer && std::cout.good() && std::cout.width() == 0;
}

bool WriteDirect(std::string_view text, std::string_view end) {
    if (!WritesDirectly()) return false;
    if (end.empty()) {
        Driver.Buffer.WriteAndFlush(text);
        return true;
    }
    Driver.Buffer.sputn(text.data(), static_cast<std::streamsize>(text.size()));
    Driver.Buffer.sputn(end.data(), static_cast<std::streamsize>(end.size()));
    Driver.Buffer.pubsync();
    return true;
}

}  // namespace

void Write(std::string_view text) {
    if (!WriteDirect(text, {})) std::cout << text << std::flush;
}

void WriteLine(std::string_view text) {
    if (!WriteDirect(text, "\r\n")) std::cout << text << "\r\n" << std::flush;
}

namespace {

// The kernel's fill, write mode and colour as text in the current attribute is drawn.
void SetTextDrawing() {
    platform::SetFillStyle(platform::SolidFill, Cells.BackColour);
    platform::SetWriteMode(platform::CopyPut);
    platform::SetColor(Cells.ForeColour);
}

// Each cell in one pass: its glyph over its background in the current attribute, as a bar and
// the glyphs drawn over it would put them.
void PutCells(std::span<const platform::BitCell> cells) {
    static_assert(TextCellHeight == platform::BitCellRows);
    platform::PutBitCells(cells, Cells.ForeColour, Cells.BackColour);
}

platform::BitCell TextCell(int16_t x, int16_t y, char code) {
    return {x, y, Glyph(static_cast<uint8_t>(code)).data()};
}

// The cells as the kernel puts them; false when they are more than one run holds or one of
// them is a line end, which a write takes as such.
bool CellRun(std::span<const CellChar> cells, std::span<platform::BitCell> drawn) {
    if (cells.size() > drawn.size()) return false;
    for (size_t k = 0; k < cells.size(); ++k) {
        const CellChar& c = cells[k];
        if (c.Code == CarriageReturn || c.Code == LineFeed) return false;
        drawn[k] = TextCell(CellLeft(c.Column), CellTop(c.Row), c.Code);
    }
    return true;
}

// Whether a write now draws its characters at once.
bool DrawsAtOnce() {
    return WritesDirectly() && Driver.Buffer.Empty();
}

void WriteEach(std::span<const CellChar> cells) {
    for (const CellChar& c : cells) {
        GotoCell(c.Column, c.Row);
        Write(std::string_view(&c.Code, 1));
    }
}

// Draws a run's cells (last is the place of its last) as the writes one by one would: the first
// move takes a cursor off the screen (the other moves only set what the last one sets), every
// write then draws its cell in the same colours and leaves the cursor just after it.
void WriteRun(std::span<const platform::BitCell> drawn, const CellChar& last) {
    if (Cells.TextCursorShown) ToggleTextCursor();
    SetTextDrawing();
    PutCells(drawn);
    Cells.CursorColumn = static_cast<uint8_t>(last.Column + 1);
    Cells.CursorRow = last.Row;
    platform::MoveTo(static_cast<int16_t>(CellLeft(last.Column) + TextCellWidth),
                     CellTop(last.Row));
}

}  // namespace

void WriteCells(std::span<const CellChar> cells) {
    std::array<platform::BitCell, DriverBufferSize> drawn;
    if (cells.empty() || !DrawsAtOnce() || !CellRun(cells, drawn)) {
        WriteEach(cells);
        return;
    }
    WriteRun({drawn.data(), cells.size()}, cells.back());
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
        SetTextDrawing();
        if (text.size() <= DriverBufferSize && !Cells.TextCursorShown) {
            // The bar and the glyphs below in one pass (a cursor on the screen is toggled
            // between the two, so it takes the long way).
            std::array<platform::BitCell, DriverBufferSize> drawn;
            int16_t x = CellLeft(Cells.CursorColumn);
            const int16_t y = CellTop(Cells.CursorRow);
            for (size_t k = 0; k < text.size(); ++k) {
                drawn[k] = TextCell(x, y, text[k]);
                x = static_cast<int16_t>(x + TextCellWidth);
            }
            PutCells({drawn.data(), text.size()});
            platform::MoveTo(x, y);
        } else {
            platform::Bar(CellLeft(Cells.CursorColumn), CellTop(Cells.CursorRow),
                          CellRight(static_cast<int16_t>(Cells.CursorColumn + count - 1)),
                          CellBottom(Cells.CursorRow));
            GotoCell(Cells.CursorColumn, Cells.CursorRow);
            DrawGlyphs(text);
        }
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
    platform::DrawBits(x, y, Glyph(code), platform::GetColor());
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
