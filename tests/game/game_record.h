// Replays a game record against the rules, on a board model of its own: each throw by the
// player whose turn it is, each move legal and to the place its throw gives, every capture
// where the move lands, no pass while a move exists, and the board invariants after every move.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "game/board.h"

namespace game::testing {

// Players and tokens are indexed from 1 to 4, and the constructor fills only those entries. Number
// is a square from 1 to 40 on the track or a slot from 1 to 4 at home. At start it means nothing:
// a capture changes State alone and leaves the old square behind.
struct BoardModel {
    TokenState State[5][5];
    uint8_t Number[5][5];
    BoardModel() {
        for (int p = 1; p <= 4; ++p)
            for (int t = 1; t <= 4; ++t) State[p][t] = AtStart, Number[p][t] = 0;
    }
    bool Finished(int p) const {
        for (int t = 1; t <= 4; ++t)
            if (State[p][t] != InHome) return false;
        return true;
    }
    bool SlotTaken(int p, int slot) const {
        for (int t = 1; t <= 4; ++t)
            if (State[p][t] == InHome && Number[p][t] == slot) return true;
        return false;
    }
    // The place a throw takes the token to; false when it cannot move.
    bool Destination(int p, int t, int d, TokenState& state, int& number) const {
        // The last square before the home column is 40, 10, 20 and 30 for players 1 to 4, just
        // behind the entry squares 1, 11, 21 and 31.
        const int last = p == 1 ? 40 : 10 * p - 10, n = Number[p][t];
        switch (State[p][t]) {
            case AtStart:
                // Only a six brings a token out. Here and below, state and number are filled in
                // even for an illegal move, so they name a real destination only when the result
                // is true.
                state = OnTrack, number = 10 * p - 9;
                return d == 6;
            case OnTrack:
                // Player 2 on 5 with a 6 reaches 11, one past 10, and so takes slot 1. On 38 that
                // player is already beyond 10, so the token walks on round the board instead.
                if (n <= last && n + d > last) {
                    state = InHome, number = n + d - last;
                    return number <= 4 && !SlotTaken(p, number);
                }
                // Squares count from 1, so the wrap is done on number - 1: 38 with a 6 gives 4,
                // and 34 with a 6 gives 40, not 0.
                state = OnTrack, number = (n + d - 1) % 40 + 1;
                return true;
            case InHome:
                state = InHome, number = n + d;
                // Only the slot landed on has to be free. From slot 1 a 3 reaches slot 4 even over
                // a token in slot 2.
                return number <= 4 && !SlotTaken(p, number);
        }
        return false;
    }
};

// Writes a place as the record does: S, 38 or H2. The number is ignored at start, which hides the
// stale square of a captured token.
inline std::string ModelPlace(TokenState state, int number) {
    if (state == AtStart) return "S";
    return (state == InHome ? "H" : "") + std::to_string(number);
}

// The turns of one cycle in each mode.
inline std::vector<int> CycleOf(int mode) {
    switch (mode) {
        case 1:
            return {1, 3};
        case 2:
            return {2, 4};
        case 3:
            return {1, 2, 4};
        case 4:
            return {1, 2, 3, 4};
        case 5:
            return {1, 2, 3, 4};
    }
    // ReplayRecord reports an empty cycle as an error and stops before anything indexes it.
    return {};
}

// After an error, the board and the counts stand as far as the replay got.
struct ReplayResult {
    std::string Error;  // empty when the record is sound
    BoardModel Board;
    int Mode = 0;
    bool Finished = false;  // ended with every participant home
    int Throws = 0, Moves = 0, Captures = 0, Passes = 0;
};

// Each throw opens a turn that one pass or move must use up before the next throw; thrower, die
// and throwUsed carry this from line to line. After a failure the rest of that line's checks
// mostly still run, but the loop takes no further line.
inline ReplayResult ReplayRecord(const std::vector<std::string>& lines) {
    ReplayResult r;
    BoardModel& b = r.Board;
    std::vector<int> cycle;
    size_t seat = 0;
    // While started is false, nextThrower offers seat 0 itself instead of stepping past it.
    bool started = false, again = false;  // again: the seat's player throws once more
    int thrower = 0, die = 0;
    bool throwUsed = true;
    // Keeps the first error only, and counts lines from 1 in the message.
    auto fail = [&r](size_t i, const std::string& what) {
        if (r.Error.empty()) r.Error = "line " + std::to_string(i + 1) + ": " + what;
    };
    auto participant = [&cycle](int p) {
        for (int q : cycle)
            if (q == p) return true;
        return false;
    };
    auto allFinished = [&] {
        for (int q : cycle)
            if (!b.Finished(q)) return false;
        return true;
    };
    auto invariants = [&](size_t i) {
        int squares[41] = {};
        for (int p = 1; p <= 4; ++p) {
            for (int t = 1; t <= 4; ++t) {
                if (!participant(p) && b.State[p][t] != AtStart) fail(i, "a non-participant moved");
                if (b.State[p][t] == OnTrack && ++squares[b.Number[p][t]] > 1)
                    fail(i, "two tokens on square " + std::to_string(b.Number[p][t]));
                for (int u = t + 1; u <= 4; ++u)
                    if (b.State[p][t] == InHome && b.State[p][u] == InHome &&
                        b.Number[p][t] == b.Number[p][u])
                        fail(i, "two tokens in one home slot");
            }
        }
    };
    // The player whose turn comes next, 0 when the cycle ends with everyone home.
    auto nextThrower = [&]() {
        // A six keeps the seat, unless that throw brought the player's last token home.
        if (again && !b.Finished(cycle[seat])) return cycle[seat];
        again = false;
        // Players already home are stepped over. Whether everybody is home is tested only when the
        // seat wraps to 0, so a game won in mid-cycle still runs to the cycle's end here. The call
        // moves the seat, so it must be made once for each throw.
        for (size_t k = 0; k < 4 * cycle.size(); ++k) {
            if (started) {
                ++seat;
                if (seat == cycle.size()) {
                    seat = 0;
                    if (allFinished()) return 0;
                }
            }
            started = true;
            if (!b.Finished(cycle[seat])) return cycle[seat];
        }
        return 0;
    };

    for (size_t i = 0; i < lines.size() && r.Error.empty(); ++i) {
        std::istringstream in(lines[i]);
        std::string word;
        in >> word;
        if (i == 0) {
            unsigned seed = 0;
            if (word != "game" || !(in >> r.Mode >> seed)) fail(i, "no game line");
            cycle = CycleOf(r.Mode);
            if (cycle.empty()) fail(i, "no such mode");
            continue;
        }
        if (word == "throw") {
            int p = 0;
            in >> p >> die;
            if (!throwUsed) fail(i, "a throw was neither used nor passed");
            const int expected = nextThrower();
            if (p != expected)
                fail(i, "player " + std::to_string(p) + " threw instead of " +
                            std::to_string(expected));
            if (die < 1 || die > 6) fail(i, "die out of range");
            thrower = p;
            throwUsed = false;
            again = die == 6;
            ++r.Throws;
        } else if (word == "pass") {
            int p = 0;
            in >> p;
            TokenState state;
            int number = 0;
            // A pass is right only if none of the four tokens could have used the die.
            for (int t = 1; t <= 4; ++t)
                if (b.Destination(p, t, die, state, number)) fail(i, "passed with a legal move");
            if (p != thrower || throwUsed) fail(i, "pass without a throw");
            throwUsed = true;
            ++r.Passes;
        } else if (word == "move") {
            int p = 0, t = 0;
            std::string from, to;
            in >> p >> t >> from >> to;
            if (p != thrower || throwUsed || t < 1 || t > 4) {
                fail(i, "move without a throw");
                // Leaves the replay at once, because a token number outside 1 to 4 must not index
                // the board below.
                break;
            }
            TokenState state;
            int number = 0;
            if (from != ModelPlace(b.State[p][t], b.Number[p][t])) fail(i, "wrong place of origin");
            if (!b.Destination(p, t, die, state, number)) fail(i, "illegal move");
            if (to != ModelPlace(state, number))
                fail(i, "moved to " + to + " instead of " + ModelPlace(state, number));
            throwUsed = true;
            ++r.Moves;
            // Whoever stands on a track square the move lands on goes back to start.
            if (state == OnTrack) {
                // The player's own tokens are captured too; only the mover is left out.
                for (int q = 1; q <= 4; ++q) {
                    for (int u = 1; u <= 4; ++u) {
                        if ((q == p && u == t) || b.State[q][u] != OnTrack ||
                            b.Number[q][u] != number)
                            continue;
                        const std::string want = "capture " + std::to_string(q) + " " +
                                                 std::to_string(u) + " " + std::to_string(number);
                        if (i + 1 >= lines.size() || lines[i + 1] != want)
                            fail(i, "missing " + want);
                        // The capture line is consumed here together with its move, so one that
                        // reaches the main loop belongs to no move.
                        ++i;
                        b.State[q][u] = AtStart;
                        ++r.Captures;
                    }
                }
            }
            // The mover is placed after the captured token has left, so the invariants see one
            // token on the square.
            b.State[p][t] = state;
            b.Number[p][t] = static_cast<uint8_t>(number);
            invariants(i);
        } else if (word == "capture") {
            fail(i, "capture where no move landed");
        } else if (word == "end") {
            in >> word;
            r.Finished = word == "finished";
            if (r.Finished && !allFinished()) fail(i, "finished with players still out");
            if (!r.Finished && word != "aborted") fail(i, "bad end line");
            if (i + 1 != lines.size()) fail(i, "lines after the end");
            // An aborted game may end with its last throw still open; a finished one may not.
            if (r.Finished && !throwUsed) fail(i, "last throw unused");
            if (r.Finished) {
                // The cycle must have run out: nobody was left to throw.
                if (nextThrower() != 0) fail(i, "ended while a player could still throw");
            }
        } else {
            fail(i, "unknown line '" + lines[i] + "'");
        }
    }
    // Catches an empty record and one that breaks off after lines that were each correct.
    if (r.Error.empty() && (lines.empty() || lines.back().rfind("end ", 0) != 0))
        r.Error = "no end line";
    return r;
}

}  // namespace game::testing
