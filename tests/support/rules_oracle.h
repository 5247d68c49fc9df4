// Replays game records against the rules, on a board of its own: every throw comes from the
// player whose turn it is, every move is one the rules allow and lands where they say, every
// capture is recorded, no pass while a token can move, one token a square and a home slot,
// the game ends when everybody has finished, and a computer player prefers captures and
// avoids its own tokens as it should. The game's own CannotMove and NoMovePossible are asked
// too, on the replayed position, and must agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/board.h"

namespace oracle {

struct Token {
    game::TokenState State = game::AtStart;
    uint8_t Number = 0;  // square 1..40 on the track, slot 1..4 at home
};

struct Board {
    Token Tokens[5][5];  // [player 1..4][token 1..4]
};

struct Counts {
    uint64_t Games = 0, Throws = 0, ComputerThrows = 0, Moves = 0, Passes = 0, Captures = 0;
};

class Replayer {
  public:
    // Checks a record of one game or more, each from its game line to its end line; "" when
    // every game is sound. Aborted ends are allowed unless requireFinished.
    std::string Check(std::string_view record, bool requireFinished = false);
    // Checks a record of exactly one game, which must be a game of the mode with the seed.
    std::string CheckGame(std::string_view record, int mode, uint32_t seed, bool requireFinished);

    Board Position;  // at the end of the last game
    Counts Totals;   // over every game checked
    int Mode = 0;    // of the last game
    uint32_t Seed = 0;
    bool Aborted = false;  // the last game ended with Esc

  private:
    struct Cycle {
        std::vector<uint8_t> Players;
        std::vector<bool> Computer;
    };

    std::string PlayGame(const std::vector<std::string>& lines, size_t& at);
    std::string PlayThrow(const std::vector<std::string>& lines, size_t& at, uint8_t p, uint8_t die,
                          bool computer);
    std::string CheckPreference(uint8_t p, uint8_t chosen, uint8_t die, const bool legal[5]) const;
    std::string CheckInvariants() const;
    bool SkipFinished(size_t& turn) const;
    uint8_t Occupant(int square) const;
    int Target(uint8_t p, uint8_t t, uint8_t die) const;

    Cycle cycle_;
    bool requireFinished_ = false;
};

// The place a move of the token with the die takes it to; AtStart when it cannot move.
Token Destination(const Board& board, uint8_t p, uint8_t t, uint8_t die);
// A place as the record names it: S, 1..40, H1..H4.
std::string PlaceName(const Token& token);
bool Finished(const Board& board, uint8_t p);

}  // namespace oracle
