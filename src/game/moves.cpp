/*
 * Turns a die value into a new place for a token and redraws the board along the way. MoveToken
 * picks the case from the token's state, records the move and leaves the stepping to WalkToken.
 * The order is the same throughout: erase at the old place, capture if due, set the new place,
 * draw. DrawToken saves the screen beneath the token, so a captured token still standing there
 * would be saved as background and reappear at the next erase.
 */
#include "game/moves.h"

#include "game/rules.h"
#include "game/tokens.h"
#include "platform/record.h"
#include "screen/cells.h"

namespace game {

std::string PlaceName(TokenState state, uint8_t number) {
    switch (state) {
        case AtStart:
            return "S";
        case OnTrack:
            return std::to_string(number);
        case InHome:
            return "H" + std::to_string(number);
    }
    return "?";
}

// Reads the starting place out of the token itself, so it must run before the token changes.
static void RecordMove(uint8_t player, uint8_t token, const std::string& to) {
    const Token& tk = Game.Tokens[player][token];
    platform::RecordEvent("move " + std::to_string(player) + " " + std::to_string(token) + " " +
                          PlaceName(tk.State, tk.Number) + " " + to);
}

void MoveToken(uint8_t player, uint8_t token, uint8_t die) {
    Token& tk = Game.Tokens[player][token];
    const uint8_t last = LastSquare(player);
    const uint8_t n = tk.Number;
    switch (tk.State) {
        case AtStart: {
            // Entering uses up the six; a token on the entry square goes back to its start first.
            const uint8_t entry = EntrySquare(player);
            RecordMove(player, token, PlaceName(OnTrack, entry));
            EraseToken(tk.X, tk.Y, tk.Background);
            CaptureAt(entry);
            const Point square = Game.TrackSquares[entry];
            SetToken(square.X, square.Y, entry, OnTrack, tk);
            DrawToken(tk.X, tk.Y, tk.Background, PlayerColour[player]);
            break;
        }
        case InHome:
            RecordMove(player, token, PlaceName(InHome, static_cast<uint8_t>(n + die)));
            WalkToken(player, token, die, false);
            break;
        case OnTrack:
            // A token beyond its last square has yet to pass from 40 to 1, so it stays on the
            // track although the sum exceeds last.
            if (n + die > last && n <= last) {
                // Along the track to the last square, then up the home column to the slot.
                const int slot = n + die - last;
                // From two squares before last, a 5 gives slot 3: two steps on the track, then
                // three in the column.
                if (slot > 4 || !HomeSlotFree(static_cast<uint8_t>(slot), player)) break;
                RecordMove(player, token, PlaceName(InHome, static_cast<uint8_t>(slot)));
                WalkToken(player, token, static_cast<uint8_t>(last - n), false);
                tk.State = InHome;
                // Zero is the place before slot 1, so the second walk's first step enters slot 1.
                // X and Y still point at the last track square, which that step erases.
                tk.Number = 0;
                WalkToken(player, token, static_cast<uint8_t>(slot), false);
            } else {
                // 38 with a 5 gives 42 % 40 + 1 = 3, and 36 with a 4 gives 40, not 0.
                RecordMove(player, token,
                           PlaceName(OnTrack, static_cast<uint8_t>((n + die - 1) % 40 + 1)));
                WalkToken(player, token, die, true);
            }
            break;
    }
}

void WalkToken(uint8_t player, uint8_t token, uint8_t steps, bool capture) {
    Token& tk = Game.Tokens[player][token];
    for (int i = 1; i <= steps; ++i) {
        if (tk.State != OnTrack && tk.Number >= 4) return;  // the column ends at slot 4
        EraseToken(tk.X, tk.Y, tk.Background);
        if (tk.State == OnTrack) {
            const uint8_t next = tk.Number == 40 ? 1 : static_cast<uint8_t>(tk.Number + 1);
            if (capture && i == steps) CaptureAt(next);
            const Point square = Game.TrackSquares[next];
            SetToken(square.X, square.Y, next, tk.State, tk);
        } else {
            const uint8_t slot = static_cast<uint8_t>(tk.Number + 1);
            const Point cell = Game.HomeCells[player][slot];
            SetToken(cell.X, cell.Y, slot, tk.State, tk);
        }
        DrawToken(tk.X, tk.Y, tk.Background, PlayerColour[player]);
        screen::Pause(StepPauseMs);
    }
}

void CaptureAt(uint8_t square) {
    for (uint8_t q = 1; q <= 4; ++q) {
        for (uint8_t u = 1; u <= 4; ++u) {
            Token& tk = Game.Tokens[q][u];
            if (tk.State != OnTrack || tk.Number != square) continue;
            platform::RecordEvent("capture " + std::to_string(q) + " " + std::to_string(u) + " " +
                                  std::to_string(square));
            CaptureFlash();
            EraseToken(tk.X, tk.Y, tk.Background);
            const Point start = Game.StartCells[q][u];
            // Number keeps the old track square; PlaceName and CannotMove take no account of it
            // while the state is AtStart.
            SetToken(start.X, start.Y, tk.Number, AtStart, tk);
            DrawToken(tk.X, tk.Y, tk.Background, PlayerColour[q]);
        }
    }
}

}  // namespace game
