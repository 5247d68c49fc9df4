// Replays a game record on a board of its own: every throw comes from the player whose turn it
// is, every move is one the rules allow and lands where they say, every capture is recorded,
// and a computer player prefers captures and avoids its own tokens as it should.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/board.h"
#include "game/rules.h"

namespace soak {

struct ReplayToken {
    game::TokenState State = game::AtStart;
    uint8_t Number = 0;
};

struct ReplayBoard {
    ReplayToken Tokens[5][5];  // [player 1..4][token 1..4]
};

struct ReplayCounts {
    uint64_t Throws = 0, ComputerThrows = 0, Moves = 0, Passes = 0, Captures = 0;
};

// Where a move takes a token: AtStart for an illegal move, else the state and number reached.
inline ReplayToken Destination(const ReplayBoard& board, uint8_t p, uint8_t t, uint8_t die) {
    const ReplayToken token = board.Tokens[p][t];
    auto slotFree = [&](int slot) {
        for (int u = 1; u <= 4; ++u) {
            const ReplayToken& other = board.Tokens[p][u];
            if (other.State == game::InHome && other.Number == slot) return false;
        }
        return true;
    };
    const int last = p == 1 ? 40 : 10 * p - 10;
    const int n = token.Number;
    switch (token.State) {
        case game::AtStart:
            if (die == 6) return {game::OnTrack, static_cast<uint8_t>(10 * p - 9)};
            return {};
        case game::OnTrack:
            if (n <= last && n + die > last) {
                const int slot = n + die - last;
                if (slot > 4 || !slotFree(slot)) return {};
                return {game::InHome, static_cast<uint8_t>(slot)};
            }
            return {game::OnTrack, static_cast<uint8_t>((n + die - 1) % 40 + 1)};
        case game::InHome:
            if (n + die > 4 || !slotFree(n + die)) return {};
            return {game::InHome, static_cast<uint8_t>(n + die)};
    }
    return {};
}

inline std::string PlaceName(const ReplayToken& token) {
    switch (token.State) {
        case game::AtStart:
            return "S";
        case game::OnTrack:
            return std::to_string(token.Number);
        case game::InHome:
            return "H" + std::to_string(token.Number);
    }
    return "?";
}

inline bool Finished(const ReplayBoard& board, uint8_t p) {
    for (int t = 1; t <= 4; ++t)
        if (board.Tokens[p][t].State != game::InHome) return false;
    return true;
}

// The turns of one cycle and whether each is the computer's, by game mode.
struct Cycle {
    std::vector<uint8_t> Players;
    std::vector<bool> Computer;
};
inline Cycle CycleOf(int mode) {
    switch (mode) {
        case 1:
            return {{1, 3}, {false, true}};
        case 2:
            return {{2, 4}, {false, false}};
        case 3:
            return {{1, 2, 4}, {false, false, false}};
        case 4:
            return {{1, 2, 3, 4}, {false, false, false, false}};
        default:
            return {{1, 2, 3, 4}, {true, true, true, true}};
    }
}

class Replayer {
  public:
    // Lends the replay board's states to the game's rules while it lives, so that CannotMove
    // judges the replayed position; the game's own tokens come back afterwards.
    struct LendBoard {
        explicit LendBoard(const ReplayBoard& board) {
            for (int p = 1; p <= 4; ++p) {
                for (int t = 1; t <= 4; ++t) {
                    game::Token& token = game::Game.Tokens[p][t];
                    Saved.Tokens[p][t] = {token.State, token.Number};
                    token.State = board.Tokens[p][t].State;
                    token.Number = board.Tokens[p][t].Number;
                }
            }
        }
        ~LendBoard() {
            for (int p = 1; p <= 4; ++p) {
                for (int t = 1; t <= 4; ++t) {
                    game::Game.Tokens[p][t].State = Saved.Tokens[p][t].State;
                    game::Game.Tokens[p][t].Number = Saved.Tokens[p][t].Number;
                }
            }
        }
        ReplayBoard Saved;
    };

    // Checks the whole record; an empty result means it is consistent. The game must have
    // been a game of the mode with the seed; requireFinished refuses an aborted end.
    std::string Check(std::string_view record, int mode, uint32_t seed, bool requireFinished) {
        for (int p = 1; p <= 4; ++p)
            for (int t = 1; t <= 4; ++t)
                Board.Tokens[p][t] = {game::AtStart, static_cast<uint8_t>(t)};
        cycle_ = CycleOf(mode);
        allowAbort_ = !requireFinished;
        Aborted = false;
        std::vector<std::string> lines;
        std::istringstream in{std::string(record)};
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        size_t at = 0;
        auto fail = [&](const std::string& why) {
            return "record line " + std::to_string(at + 1) + " '" +
                   (at < lines.size() ? lines[at] : std::string("<end>")) + "': " + why;
        };

        if (lines.empty()) return fail("empty record");
        if (lines[0] != "game " + std::to_string(mode) + " " + std::to_string(seed))
            return fail("expected 'game " + std::to_string(mode) + " " + std::to_string(seed) +
                        "'");
        ++at;

        size_t turn = 0;  // index into the cycle of the player whose turn it is
        if (!SkipFinished(turn)) return fail("nobody to play");
        for (;;) {
            if (at >= lines.size()) return fail("record ends inside the game");
            std::istringstream words(lines[at]);
            std::string verb;
            words >> verb;
            if (verb == "end") {
                std::string how;
                words >> how;
                if (how == "aborted" && !requireFinished) {
                    if (at + 1 != lines.size()) {
                        ++at;
                        return fail("lines after the end");
                    }
                    Aborted = true;
                    return "";
                }
                return fail("the game should go on: player " +
                            std::to_string(cycle_.Players[turn]) + " is to throw");
            }
            const uint8_t p = cycle_.Players[turn];
            int who = 0, die = 0;
            if (verb != "throw" || !(words >> who >> die))
                return fail("expected a throw of player " + std::to_string(p));
            if (who != p) return fail("player " + std::to_string(p) + " is to throw");
            if (die < 1 || die > 6) return fail("die value out of 1..6");
            ++Counts.Throws;
            if (cycle_.Computer[turn]) ++Counts.ComputerThrows;
            ++at;
            if (std::string why =
                    PlayThrow(lines, at, p, static_cast<uint8_t>(die), cycle_.Computer[turn]);
                !why.empty())
                return fail(why);

            if (die == 6 && !Finished(Board, p)) continue;
            ++turn;
            if (SkipFinished(turn)) continue;
            // The cycle is over: the game ends when everybody has finished.
            bool all = true;
            for (uint8_t q : cycle_.Players) all = all && Finished(Board, q);
            if (all) {
                if (at >= lines.size() || lines[at] != "end finished")
                    return fail("everybody has finished: expected 'end finished'");
                if (at + 1 != lines.size()) {
                    ++at;
                    return fail("lines after the end");
                }
                return "";
            }
            turn = 0;
            SkipFinished(turn);
        }
    }

    ReplayBoard Board;
    ReplayCounts Counts;
    bool Aborted = false;  // the record ended with Esc

  private:
    bool allowAbort_ = false;
    // Moves turn on to the first unfinished player from there; false at the cycle's end.
    bool SkipFinished(size_t& turn) const {
        while (turn < cycle_.Players.size() && Finished(Board, cycle_.Players[turn])) ++turn;
        return turn < cycle_.Players.size();
    }

    // The highest player with a token on the track square the number folds into; 0: none.
    uint8_t Occupant(int square) const {
        if (square > 40) square -= 40;
        if (square < 1) square += 40;
        uint8_t found = 0;
        for (uint8_t q = 1; q <= 4; ++q)
            for (int u = 1; u <= 4; ++u)
                if (Board.Tokens[q][u].State == game::OnTrack &&
                    Board.Tokens[q][u].Number == square)
                    found = q;
        return found;
    }

    int Target(uint8_t p, uint8_t t, uint8_t die) const {
        const ReplayToken& token = Board.Tokens[p][t];
        if (die == 6 && token.State == game::AtStart) return 10 * p - 9;
        return token.Number + die;
    }

    // After "throw p die": the pass or the move with its captures.
    std::string PlayThrow(const std::vector<std::string>& lines, size_t& at, uint8_t p, uint8_t die,
                          bool computer) {
        bool legal[5] = {};
        bool anyLegal = false;
        {
            LendBoard lend(Board);
            for (uint8_t t = 1; t <= 4; ++t) {
                legal[t] = !game::CannotMove(p, t, die);
                anyLegal = anyLegal || legal[t];
                const bool ours = Destination(Board, p, t, die).State != game::AtStart;
                if (legal[t] != ours) {
                    return "the rules and the replay disagree whether token " + std::to_string(t) +
                           " may move with " + std::to_string(die);
                }
            }
            if (game::NoMovePossible(p, die) == anyLegal)
                return "NoMovePossible disagrees with CannotMove";
        }

        if (at >= lines.size()) return "record ends after a throw";
        // Esc at a human's die or token cursor ends the game before the throw is used; the
        // computer still makes the move of a throw during which Esc was pressed.
        if (allowAbort_ && !computer && lines[at] == "end aborted") return "";
        std::istringstream words(lines[at]);
        std::string verb;
        words >> verb;
        if (verb == "pass") {
            int who = 0;
            if (!(words >> who) || who != p) return "pass of the wrong player";
            if (anyLegal) return "a pass although a token could move";
            ++Counts.Passes;
            ++at;
            return "";
        }
        int who = 0, t = 0;
        std::string from, to;
        if (verb != "move" || !(words >> who >> t >> from >> to))
            return "expected the move or pass of player " + std::to_string(p);
        if (who != p || t < 1 || t > 4) return "move of the wrong player or token";
        if (!legal[t]) return "token " + std::to_string(t) + " may not move";
        ReplayToken& token = Board.Tokens[p][t];
        if (from != PlaceName(token)) return "the token stands on " + PlaceName(token);
        const ReplayToken dest = Destination(Board, p, static_cast<uint8_t>(t), die);
        if (to != PlaceName(dest)) return "the move should end on " + PlaceName(dest);
        if (computer) {
            if (std::string why = CheckPreference(p, static_cast<uint8_t>(t), die, legal);
                !why.empty())
                return why;
        }
        ++Counts.Moves;
        ++at;

        // A move ending on the track sends every other token there back to its start.
        if (dest.State == game::OnTrack) {
            for (int q = 1; q <= 4; ++q) {
                for (int u = 1; u <= 4; ++u) {
                    ReplayToken& other = Board.Tokens[q][u];
                    if ((q == p && u == t) || other.State != game::OnTrack ||
                        other.Number != dest.Number)
                        continue;
                    const std::string expected = "capture " + std::to_string(q) + " " +
                                                 std::to_string(u) + " " +
                                                 std::to_string(dest.Number);
                    if (at >= lines.size() || lines[at] != expected)
                        return "expected '" + expected + "' after the move";
                    other.State = game::AtStart;
                    ++Counts.Captures;
                    ++at;
                }
            }
        }
        token = dest;
        return "";
    }

    // The computer takes a capture when one is legal, else avoids its own tokens when it can.
    std::string CheckPreference(uint8_t p, uint8_t chosen, uint8_t die, const bool legal[5]) {
        bool captureExists = false, freeExists = false;
        for (uint8_t t = 1; t <= 4; ++t) {
            if (!legal[t]) continue;
            const uint8_t occupant = Occupant(Target(p, t, die));
            captureExists = captureExists || (occupant != 0 && occupant != p);
            freeExists = freeExists || occupant != p;
        }
        const uint8_t occupant = Occupant(Target(p, chosen, die));
        if (captureExists && (occupant == 0 || occupant == p))
            return "the computer passed over a capture";
        if (freeExists && occupant == p) return "the computer landed on its own token needlessly";
        return "";
    }

    Cycle cycle_;
};

}  // namespace soak
