// The 8 x 14 bitmap font read from FONTCS.EGA, and the screen's grid of text cells.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace screen {

constexpr uint16_t FontBytes = 3584;  // 256 glyphs of 14 rows
constexpr std::string_view FontFileName = "FONTCS.EGA";

struct FontState {
    std::vector<uint8_t> FontTable;  // FontBytes bytes while loaded; glyph n at 14 * n
    uint8_t FontSelector = 0;        // 100 selects the bitmap font
    uint8_t ScreenColumns = 0;       // cells across the whole screen
    uint8_t ScreenRows = 0;
};
extern FontState Font;

// The same state under its plain names.
inline std::vector<uint8_t>& FontTable = Font.FontTable;
inline uint8_t& FontSelector = Font.FontSelector;
inline uint8_t& ScreenColumns = Font.ScreenColumns;
inline uint8_t& ScreenRows = Font.ScreenRows;

// Reads the font from directory + "FONTCS.EGA" (directory empty or ending in a separator)
// and returns the I/O result code; 0 on success. Glyphs past a short file's end are blank.
uint16_t ReadFont(std::string_view directory);
// Loads the font when FontSelector is 100; on failure writes "Chyba při nahrání fontu: " and
// the error's text to standard output and ends the program with exit code 0.
void LoadFont(std::string_view directory);
// ScreenColumns and ScreenRows from the size of the graphics screen.
void SetUpTextGrid();
void ReleaseFont();

}  // namespace screen
