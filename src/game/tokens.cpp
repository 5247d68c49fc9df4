/*
 * Paints tokens, cursor and capture flash straight onto the board and takes them off again. A
 * token puts back the pixels it saved, so DrawToken and EraseToken go in pairs, at the same point
 * and with the same buffer. The cursor is drawn in xor mode, where a second drawing restores the
 * board.
 */
#include "game/tokens.h"

#include "game/board.h"
#include "game/drawboard.h"
#include "game/ellipse.h"
#include "interaction/menus.h"
#include "platform/graph.h"
#include "screen/cells.h"

namespace game {

namespace {

constexpr uint16_t ToneMs = 10;

// One vertical line of the cursor, both ends included.
void Column(int x, int top, int bottom) {
    platform::Line(static_cast<int16_t>(x), static_cast<int16_t>(top), static_cast<int16_t>(x),
                   static_cast<int16_t>(bottom));
}

}  // namespace

// With cells of 45 x 34 the box runs from x - 9 to x + 9 and from y - 20 to y + 6; the head's top,
// at y - 19, fits inside.
TokenBoxRect TokenBox(int16_t x, int16_t y) {
    const int16_t w = Game.CellWidth, h = Game.CellHeight;
    return {static_cast<int16_t>(x - w / 5), static_cast<int16_t>(y - h / 2 - h / 10),
            static_cast<int16_t>(x + w / 5), static_cast<int16_t>(y + h / 5)};
}

void Beep(uint16_t hz) {
    if (Game.SoundEnabled) screen::SoundOn(hz);
    screen::Pause(ToneMs);
    screen::SoundOff();
}

void DrawToken(int16_t x, int16_t y, std::vector<uint8_t>& background, uint8_t colour) {
    Beep(static_cast<uint16_t>(colour * 20));
    const TokenBoxRect box = TokenBox(x, y);
    background.assign(Game.TokenImageSize, 0);
    platform::GetImage(box.X1, box.Y1, box.X2, box.Y2, background);

    // Patterned where the board's player cells are solid, so a token shows on its own cells.
    if (TwoColourScreen()) {
        platform::SetFillStyle(MonoPattern(colour), colour);
    } else {
        platform::SetFillStyle(platform::InterleaveFill, colour);
    }
    platform::SetLineStyle(platform::SolidLn, 0, platform::NormWidth);
    platform::SetColor(0);
    // DrawCursor leaves xor mode set, which would mix the token's outline with the board.
    platform::SetWriteMode(platform::CopyPut);

    const int16_t w = Game.CellWidth, h = Game.CellHeight;
    FilledEllipse(x, y, static_cast<uint16_t>(w / 5), static_cast<uint16_t>(h / 5));
    FilledEllipse(x, static_cast<int16_t>(y - h / 4 - h / 10), static_cast<uint16_t>(w / 8),
                  static_cast<uint16_t>(h / 4));
}

void EraseToken(int16_t x, int16_t y, std::vector<uint8_t>& background) {
    const TokenBoxRect box = TokenBox(x, y);
    platform::PutImage(box.X1, box.Y1, background, platform::CopyPut);
    std::vector<uint8_t>().swap(background);
}

void DrawCursor(int16_t x, int16_t y) {
    // In xor mode a pixel crossed twice in one call would turn back into the board and leave a
    // hole in the arrow.
    platform::SetWriteMode(platform::XorPut);
    platform::SetColor(screen::XorColour(7, 0));
    platform::SetLineStyle(platform::SolidLn, 0, platform::NormWidth);
    // Head, shaft and the two steps of its end; no pixel lies on two of these lines.
    for (int k = 0; k <= 10; ++k) Column(x + k, y, y + 10 - k);
    for (int i = 1; i <= 4; ++i) Column(x + 3 + i, y + 8 - i, y + 7 + i);
    for (int i = 1; i <= 4; ++i) Column(x + 7 + i, y + 4 + i, y + 11 + i);
    for (int i = 1; i <= 4; ++i) Column(x + 11 + i, y + 8 + i, y + 17 - i);
    Game.CursorVisible = !Game.CursorVisible;
}

void HideCursor() {
    // PickToken changes CursorX and CursorY before it hides the old arrow, so the shown position
    // is the one to remove.
    if (Game.CursorVisible) DrawCursor(Game.CursorShownX, Game.CursorShownY);
}

void CaptureFlash() {
    // The tone falls from 300 to 15 Hz, and the pauses in Beep make the flash last at least 200
    // ms.
    for (uint16_t n = 20; n >= 1; --n) {
        interaction::DrawBar(1, 1, 20, screen::XorColour(15, 0));
        Beep(static_cast<uint16_t>(n * 15));
    }
}

}  // namespace game
