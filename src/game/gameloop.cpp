/*
 * Runs one game as a loop over the seats of the chosen mode, handing each to a human or a computer
 * turn. The turns work on the shared Game state, and GameAborted, set there by a turn or by this
 * loop, is what ends the game. The hint pushed for the demo is popped after the loop.
 */
#include "game/gameloop.h"

#include <vector>

#include "game/board.h"
#include "game/rules.h"
#include "game/turns.h"
#include "platform/codepage.h"
#include "platform/record.h"
#include "screen/hints.h"

namespace game {

using platform::operator""_k;

namespace {

struct Seat {
    uint8_t Player;
    bool Human;
};

// The turns of one cycle in each mode.
std::vector<Seat> Cycle(uint16_t mode) {
    switch (mode) {
        case 1:
            return {{1, true}, {3, false}};
        case 2:
            return {{2, true}, {4, true}};
        case 3:
            return {{1, true}, {2, true}, {4, true}};
        case 4:
            return {{1, true}, {2, true}, {3, true}, {4, true}};
        case 5:
            return {{1, false}, {2, false}, {3, false}, {4, false}};
    }
    return {};
}

}  // namespace

void PlayGame() {
    Game.GameAborted = false;
    const bool demo = Game.GameMode == 5;
    if (demo) screen::PushHint(R"(\a0d F1\a07-Help\a0d Esc\a07-Ukončení dema)"_k);

    const std::vector<Seat> cycle = Cycle(Game.GameMode);
    bool finished = false;
    while (!Game.GameAborted && !cycle.empty()) {
        for (const Seat& seat : cycle) {
            if (seat.Human)
                HumanTurn(seat.Player);
            else
                ComputerTurn(seat.Player);
        }
        // The result stays true only when every seat's player is home; until then, players who are
        // done stay in the cycle and their turns return at once.
        finished = true;
        for (const Seat& seat : cycle) finished = finished && PlayerFinished(seat.Player);
        if (finished) Game.GameAborted = true;
    }
    Game.GameAborted = true;  // also for a mode without players

    if (demo) screen::PopHint();
    platform::RecordEvent(finished ? "end finished" : "end aborted");
}

}  // namespace game
