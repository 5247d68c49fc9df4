#include "game/turns.h"

#include <array>
#include <string>

#include "game/board.h"
#include "game/die.h"
#include "game/moves.h"
#include "game/rules.h"
#include "game/tokens.h"
#include "interaction/keys.h"
#include "platform/codepage.h"
#include "platform/random.h"
#include "platform/record.h"
#include "screen/cells.h"
#include "screen/hints.h"
#include "screen/windows.h"

namespace game {

using platform::operator""_k;

namespace {

void RecordThrow(uint8_t player, uint8_t die) {
    platform::RecordEvent("throw " + std::to_string(player) + " " + std::to_string(die));
}

void RecordPass(uint8_t player) {
    platform::RecordEvent("pass " + std::to_string(player));
}

// Moves the cursor one cell for an arrow key, within the board.
void MoveCursor(uint8_t scan) {
    const int16_t w = Game.CellWidth, h = Game.CellHeight;
    if (scan == interaction::ScanRight && Game.CursorX < 12 * w) Game.CursorX += w;
    if (scan == interaction::ScanLeft && Game.CursorX > 2 * w) Game.CursorX -= w;
    if (scan == interaction::ScanDown && Game.CursorY < 12 * h) Game.CursorY += h;
    if (scan == interaction::ScanUp && Game.CursorY > 2 * h) Game.CursorY -= h;
}

}  // namespace

void HumanTurn(uint8_t player) {
    uint8_t die = 0;
    do {
        if (PlayerFinished(player) || Game.GameAborted) return;
        const Point at = Game.DieWindowPos[player];
        die = RollDie(at.X, at.Y, false);
        RecordThrow(player, die);
        if (Game.GameAborted) {
            screen::CloseWindow();
        } else if (NoMovePossible(player, die)) {
            RecordPass(player);
            screen::PushHint(R"(\a07 Nelze táhnout. Zmáčkněte \a0dEnter)"_k);
            while (interaction::GetKey() != interaction::KeyEnter) continue;
            screen::CloseWindow();
            screen::PopHint();
        } else {
            const uint8_t token = PickToken(player, die);
            if (!Game.GameAborted) MoveToken(player, token, die);
        }
    } while (die == 6);  // a six gives another throw
}

uint8_t PickToken(uint8_t player, uint8_t die) {
    screen::PushHint(
        R"(\a0d F1\a07-Help\a0d ↑↓→←\a07-Přemístění \a0dEnter\a07-Volba \a0dEsc\a07-Návrat do menu)"_k);
    DrawCursor(Game.CursorX, Game.CursorY);
    uint8_t chosen = 0;
    while (chosen == 0 && !Game.GameAborted) {
        const uint8_t key = interaction::GetKey();
        if (key == 0) MoveCursor(interaction::GetKey());
        if (Game.CursorX != Game.CursorShownX || Game.CursorY != Game.CursorShownY) {
            HideCursor();
            DrawCursor(Game.CursorX, Game.CursorY);
            Game.CursorShownX = Game.CursorX;
            Game.CursorShownY = Game.CursorY;
        }
        if (key == interaction::KeyEnter) {
            chosen = TokenAtCursor(player, Game.CursorX, Game.CursorY);
            if (chosen != 0 && CannotMove(player, chosen, die)) chosen = 0;
        }
        // The right button gives Esc too; it does not end the game here.
        if (key == interaction::KeyEsc && !interaction::Keys.FromMouse) Game.GameAborted = true;
    }
    HideCursor();
    screen::PopHint();
    screen::CloseWindow();
    return chosen;
}

uint8_t TokenAtCursor(uint8_t player, int16_t x, int16_t y) {
    uint8_t found = 0;
    for (uint8_t t = 1; t <= 4; ++t) {
        const Token& token = Game.Tokens[player][t];
        if (token.X == x && token.Y == y) found = t;
    }
    return found;
}

void ComputerTurn(uint8_t player) {
    uint8_t die = 0;
    do {
        if (PlayerFinished(player) || Game.GameAborted) return;
        const Point at = Game.DieWindowPos[player];
        die = RollDie(at.X, at.Y, true);
        RecordThrow(player, die);
        screen::Pause(ComputerThrowPauseMs);
        if (NoMovePossible(player, die)) {
            RecordPass(player);
            screen::CloseWindow();
        } else {
            const uint8_t token = ChooseToken(player, die);
            screen::CloseWindow();
            MoveToken(player, token, die);
        }
    } while (die == 6);  // a six gives another throw
}

uint8_t ChooseToken(uint8_t player, uint8_t die) {
    // The first try at which each token may be taken, found once, since nothing changes while
    // the draws go on: a capture at once, a move to a free square after CaptureTries, a move
    // onto an own token after AvoidOwnTries, a token that cannot move never. One test a draw
    // keeps the loop cheap; the draws are the same as testing each rule in turn.
    constexpr uint32_t Never = 0x10000;  // more than any count of tries
    std::array<uint32_t, 5> takenFrom;
    takenFrom.fill(Never);
    for (uint8_t t = 1; t <= 4; ++t) {
        if (CannotMove(player, t, die)) continue;
        const Token& token = Game.Tokens[player][t];
        // Home-column moves are judged by the track square their count would reach.
        const int16_t target =
            die == 6 && token.State == AtStart ? EntrySquare(player) : token.Number + die;
        const uint8_t occupant = SquareOccupant(target);
        takenFrom[t] = occupant == player ? AvoidOwnTries + 1u
                       : occupant == 0    ? CaptureTries + 1u
                                          : 0u;
    }
    uint16_t tries = 0;
    uint8_t t = 0;
    do {
        ++tries;
        t = static_cast<uint8_t>(platform::Random(4) + 1);
    } while (tries < takenFrom[t]);
    return t;
}

uint8_t SquareOccupant(int16_t square) {
    if (square > 40) square -= 40;
    if (square < 1) square += 40;
    uint8_t occupant = 0;
    for (uint8_t q = 1; q <= 4; ++q)
        for (uint8_t u = 1; u <= 4; ++u)
            if (Game.Tokens[q][u].State == OnTrack && Game.Tokens[q][u].Number == square)
                occupant = q;
    return occupant;
}

}  // namespace game
