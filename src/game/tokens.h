// Tokens drawn over the board on saved backgrounds, the arrow cursor and the capture flash.
#pragma once

#include <cstdint>
#include <vector>

namespace game {

// The screen rectangle a token at reference point (x, y) covers, corners included: it stands
// on its board circle and rises above it.
struct TokenBoxRect {
    int16_t X1, Y1, X2, Y2;
};
TokenBoxRect TokenBox(int16_t x, int16_t y);

// A 10 ms tone of hz, silent when sound is off; the 10 ms pass either way.
void Beep(uint16_t hz);

// Sounds the token's tone, saves the screen under the token into a new background buffer of
// TokenImageSize bytes and paints the token in the colour.
void DrawToken(int16_t x, int16_t y, std::vector<uint8_t>& background, uint8_t colour);
// Puts the saved background back and releases the buffer.
void EraseToken(int16_t x, int16_t y, std::vector<uint8_t>& background);

// Draws or, at the same point again, removes the arrow cursor with its tip at (x, y).
void DrawCursor(int16_t x, int16_t y);
void HideCursor();

// Blinks the start of the top text row twenty times under a falling tone.
void CaptureFlash();

}  // namespace game
