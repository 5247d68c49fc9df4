/*
 * Answers what a die value allows by reading Game.Tokens, without changing anything. MoveToken
 * repeats the same home column arithmetic when it carries the move out, so the two must stay in
 * step.
 */
#include "game/rules.h"

#include "game/board.h"

namespace game {

bool HomeSlotFree(uint8_t slot, uint8_t player) {
    for (int t = 1; t <= 4; ++t) {
        const Token& token = Game.Tokens[player][t];
        if (token.State == InHome && token.Number == slot) return false;
    }
    return true;
}

bool CannotMove(uint8_t player, uint8_t token, uint8_t die) {
    const Token& tk = Game.Tokens[player][token];
    const int last = LastSquare(player);
    const int n = tk.Number;
    switch (tk.State) {
        case AtStart:
            return die != 6;
        case OnTrack: {
            if (n + die <= last || n > last) return false;
            // The count carries the token into its home column: it must fit a free slot.
            const int slot = n + die - last;
            // From two squares before last, a 6 needs slot 4; from one square before, slot 5,
            // which does not exist.
            return slot > 4 || !HomeSlotFree(static_cast<uint8_t>(slot), player);
        }
        case InHome:
            // From slot 2, a 2 reaches slot 4 and a 3 is too much; tokens in between do not block.
            if (die > 4 - n) return true;
            return !HomeSlotFree(static_cast<uint8_t>(n + die), player);
    }
    return true;
}

bool NoMovePossible(uint8_t player, uint8_t die) {
    for (uint8_t t = 1; t <= 4; ++t)
        if (!CannotMove(player, t, die)) return false;
    return true;
}

bool PlayerFinished(uint8_t player) {
    for (int t = 1; t <= 4; ++t)
        if (Game.Tokens[player][t].State != InHome) return false;
    return true;
}

}  // namespace game
