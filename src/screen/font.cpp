/*
 * Keeps the bitmap font and the text grid's size in the shared Font state: LoadFont lets ReadFont
 * fill the table only for the bitmap selector, and halts on any I/O code.
 */
#include "screen/font.h"

#include <iostream>
#include <string>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "screen/ioerrors.h"

namespace screen {

using platform::operator""_k;

FontState Font;

namespace {

constexpr uint8_t BitmapFont = 100;

}  // namespace

uint16_t ReadFont(std::string_view directory) {
    Font.FontTable.assign(FontBytes, 0);
    platform::IOResult();  // a code left pending elsewhere would stop the open
    platform::DosFile file;
    platform::Assign(file, std::string(directory) + std::string(FontFileName));
    platform::Reset(file);
    if (const uint16_t code = platform::IOResult()) return code;

    platform::BlockReadSome(file, Font.FontTable.data(), FontBytes);
    if (const uint16_t code = platform::IOResult()) {
        platform::Close(file);
        // Takes the result of the close, so that it neither replaces the read's code nor stays
        // pending for the next file operation.
        platform::IOResult();
        return code;
    }
    platform::Close(file);
    return platform::IOResult();
}

void LoadFont(std::string_view directory) {
    if (Font.FontSelector != BitmapFont) return;
    const uint16_t code = ReadFont(directory);
    if (code == 0) return;
    std::cout << "Chyba při nahrání fontu: "_k << IOErrorText(code) << "\n" << std::flush;
    platform::Halt(platform::MissingDataExitCode);
}

void SetUpTextGrid() {
    // GetMaxX is the last pixel's coordinate, hence the + 1; the cast drops a partial cell: 480
    // rows / 14.0 = 34.28 gives 34.
    Font.ScreenColumns = static_cast<uint8_t>((platform::GetMaxX() + 1) / 8.0);
    Font.ScreenRows = static_cast<uint8_t>((platform::GetMaxY() + 1) / 14.0);
}

void ReleaseFont() {
    // The table has no bytes after this, so ReadFont must run again before a glyph is looked up.
    Font.FontTable = {};
}

}  // namespace screen
