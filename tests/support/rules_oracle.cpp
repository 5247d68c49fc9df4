/*
 * Replays a text record of games on a board of its own and returns an empty string, or a message
 * for the first line that does not fit the rules. Check and CheckGame split the record, PlayGame
 * runs the turns of one game, and PlayThrow checks what follows each throw, both with Destination
 * here and with the game's own CannotMove and NoMovePossible. They share the board in Position,
 * the turn order in cycle_ and the counts in Totals. The index at is passed along by reference and
 * moves on only when a line has been accepted.
 */
#include "support/rules_oracle.h"

#include <sstream>
#include <utility>

#include "game/rules.h"

namespace oracle {

namespace {

// The turns of one cycle and whether each is the computer's, by game mode; empty for none.
struct ModeCycle {
    std::vector<uint8_t> Players;
    std::vector<bool> Computer;
};
// The two lists run in parallel and their order is the order of throwing: in mode 1 player 1
// throws first, then player 3, the computer.
ModeCycle CycleOf(int mode) {
    switch (mode) {
        case 1:
            return {{1, 3}, {false, true}};
        case 2:
            return {{2, 4}, {false, false}};
        case 3:
            return {{1, 2, 4}, {false, false, false}};
        case 4:
            return {{1, 2, 3, 4}, {false, false, false, false}};
        case 5:
            return {{1, 2, 3, 4}, {true, true, true, true}};
    }
    return {};
}

// Lends the replayed position to the game's rules while it lives, so that CannotMove judges
// it; the game's own tokens come back afterwards.
class LendBoard {
  public:
    explicit LendBoard(const Board& board) {
        for (int p = 1; p <= 4; ++p) {
            for (int t = 1; t <= 4; ++t) {
                game::Token& token = game::Game.Tokens[p][t];
                // Only State and Number are exchanged; anything else in the game's token stays as
                // it is.
                saved_.Tokens[p][t] = {token.State, token.Number};
                token.State = board.Tokens[p][t].State;
                token.Number = board.Tokens[p][t].Number;
            }
        }
    }
    // Being a destructor, this also restores the tokens when PlayThrow returns early on a
    // disagreement.
    ~LendBoard() {
        for (int p = 1; p <= 4; ++p) {
            for (int t = 1; t <= 4; ++t) {
                game::Game.Tokens[p][t].State = saved_.Tokens[p][t].State;
                game::Game.Tokens[p][t].Number = saved_.Tokens[p][t].Number;
            }
        }
    }
    // A copy would write the saved tokens back a second time, possibly over later changes.
    LendBoard(const LendBoard&) = delete;
    LendBoard& operator=(const LendBoard&) = delete;

  private:
    Board saved_;
};

// A newline at the very end adds no line, but an empty line in the middle is kept and fails the
// replay.
std::vector<std::string> Lines(std::string_view record) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(record)};
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Index at counts from 0 and the message from 1; at may equal the number of lines when the record
// ends too soon.
std::string Failure(const std::vector<std::string>& lines, size_t at, const std::string& why) {
    return "record line " + std::to_string(at + 1) + " '" +
           (at < lines.size() ? lines[at] : std::string("<end>")) + "': " + why;
}

}  // namespace

// Returns an empty Token when the move is not allowed. PlayThrow recognises that by the state
// AtStart, where no legal move ends. Tokens on the track never block a move here; captures are
// left to PlayThrow.
Token Destination(const Board& board, uint8_t p, uint8_t t, uint8_t die) {
    const Token token = board.Tokens[p][t];
    // Looks at the target slot only, so a token may pass over an occupied one. It cannot block
    // itself, since a die of at least 1 changes its slot.
    auto slotFree = [&](int slot) {
        for (int u = 1; u <= 4; ++u) {
            const Token& other = board.Tokens[p][u];
            if (other.State == game::InHome && other.Number == slot) return false;
        }
        return true;
    };
    // The square before the player's own entry square: 40, 10, 20 and 30 for players 1 to 4, who
    // enter on 1, 11, 21 and 31.
    const int last = p == 1 ? 40 : 10 * p - 10;
    const int n = token.Number;
    switch (token.State) {
        case game::AtStart:
            if (die == 6) return {game::OnTrack, static_cast<uint8_t>(10 * p - 9)};
            return {};
        case game::OnTrack:
            // Player 2 on square 8 with a 4 passes 10 and lands in slot 2. The test n <= last
            // keeps a token on 35, which has yet to come round, from turning into home.
            if (n <= last && n + die > last) {
                const int slot = n + die - last;
                if (slot > 4 || !slotFree(slot)) return {};
                return {game::InHome, static_cast<uint8_t>(slot)};
            }
            // Subtracting 1 before the remainder keeps squares in 1..40: 38 with a 2 gives 40, and
            // 35 with a 6 gives 1.
            return {game::OnTrack, static_cast<uint8_t>((n + die - 1) % 40 + 1)};
        case game::InHome:
            if (n + die > 4 || !slotFree(n + die)) return {};
            return {game::InHome, static_cast<uint8_t>(n + die)};
    }
    return {};
}

// The spelling must match the from and to words of a move line, such as S, 17 or H2.
std::string PlaceName(const Token& token) {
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

bool Finished(const Board& board, uint8_t p) {
    for (int t = 1; t <= 4; ++t)
        if (board.Tokens[p][t].State != game::InHome) return false;
    return true;
}

std::string Replayer::Check(std::string_view record, bool requireFinished) {
    const std::vector<std::string> lines = Lines(record);
    requireFinished_ = requireFinished;
    if (lines.empty()) return Failure(lines, 0, "empty record");
    // A record may hold several games. PlayGame leaves at past the end line on success, so the
    // loop always advances.
    for (size_t at = 0; at < lines.size();)
        if (std::string why = PlayGame(lines, at); !why.empty()) return why;
    return "";
}

std::string Replayer::CheckGame(std::string_view record, int mode, uint32_t seed,
                                bool requireFinished) {
    const std::vector<std::string> lines = Lines(record);
    requireFinished_ = requireFinished;
    const std::string expected = "game " + std::to_string(mode) + " " + std::to_string(seed);
    // Compared as text, so mode and seed must be written exactly this way.
    if (lines.empty() || lines[0] != expected)
        return Failure(lines, 0, "expected '" + expected + "'");
    size_t at = 0;
    if (std::string why = PlayGame(lines, at); !why.empty()) return why;
    // PlayGame lets another game line follow, so a second game is refused here.
    if (at != lines.size()) return Failure(lines, at, "lines after the end");
    return "";
}

// One game from its game line at at; at ends past its end line.
std::string Replayer::PlayGame(const std::vector<std::string>& lines, size_t& at) {
    // Takes at by reference, so the message names the line reached at the time of failure and not
    // the one the game began on.
    auto fail = [&](const std::string& why) { return Failure(lines, at, why); };
    {
        std::istringstream words(lines[at]);
        std::string verb, rest;
        // Reads straight into the members Mode and Seed; the last read must fail, or the line has
        // a word too many.
        if (!(words >> verb >> Mode >> Seed) || verb != "game" || words >> rest)
            return fail("expected a game line");
    }
    const ModeCycle cycle = CycleOf(Mode);
    if (cycle.Players.empty()) return fail("no game mode " + std::to_string(Mode));
    cycle_ = {cycle.Players, cycle.Computer};
    for (int p = 1; p <= 4; ++p)
        for (int t = 1; t <= 4; ++t)
            Position.Tokens[p][t] = {game::AtStart, static_cast<uint8_t>(t)};
    Aborted = false;
    // Totals adds up over all games replayed, while the board and Aborted start afresh with each.
    ++Totals.Games;
    ++at;

    size_t turn = 0;  // index into the cycle of the player whose turn it is
    SkipFinished(turn);
    for (;;) {
        if (at >= lines.size()) return fail("record ends inside the game");
        std::istringstream words(lines[at]);
        std::string verb;
        words >> verb;
        if (verb == "end") {
            std::string how;
            words >> how;
            // A finished game has its end line read further down, so here someone still has to
            // throw and only an abort can be accepted.
            if (how != "aborted" || requireFinished_)
                return fail("the game should go on: player " +
                            std::to_string(cycle_.Players[turn]) + " is to throw");
            Aborted = true;
            ++at;
            // Searching at position 0 only makes this a test for the prefix.
            if (at < lines.size() && lines[at].rfind("game ", 0) != 0)
                return fail("lines after the end");
            return "";
        }
        const uint8_t p = cycle_.Players[turn];
        int who = 0, die = 0;
        if (verb != "throw" || !(words >> who >> die))
            return fail("expected a throw of player " + std::to_string(p));
        if (who != p) return fail("player " + std::to_string(p) + " is to throw");
        if (die < 1 || die > 6) return fail("die value out of 1..6");
        ++Totals.Throws;
        if (cycle_.Computer[turn]) ++Totals.ComputerThrows;
        // Moved past the throw first, so that PlayThrow sees the answer to it and errors point
        // there.
        ++at;
        if (std::string why =
                PlayThrow(lines, at, p, static_cast<uint8_t>(die), cycle_.Computer[turn]);
            !why.empty())
            return fail(why);
        // Checked only after the captures, because during a move two tokens may share a square.
        if (std::string why = CheckInvariants(); !why.empty()) return fail(why);

        // A six earns another throw unless it brought the last token home, as when player 1's last
        // token goes from 38 to slot 4.
        if (die == 6 && !Finished(Position, p)) continue;
        ++turn;
        // When the last unfinished player gets home in mid-cycle, this skips everyone after them
        // and the end is checked at once.
        if (SkipFinished(turn)) continue;
        // The cycle is over: the game ends when everybody has finished.
        bool all = true;
        for (uint8_t q : cycle_.Players) all = all && Finished(Position, q);
        if (all) {
            if (at >= lines.size() || lines[at] != "end finished")
                return fail("everybody has finished: expected 'end finished'");
            ++at;
            if (at < lines.size() && lines[at].rfind("game ", 0) != 0)
                return fail("lines after the end");
            return "";
        }
        // Someone is still unfinished here, so the skip stops inside the cycle and the index stays
        // valid for the next throw.
        turn = 0;
        SkipFinished(turn);
    }
}

// Moves turn on to the first unfinished player from there; false at the cycle's end.
bool Replayer::SkipFinished(size_t& turn) const {
    while (turn < cycle_.Players.size() && Finished(Position, cycle_.Players[turn])) ++turn;
    return turn < cycle_.Players.size();
}

// The highest player with a token on the track square the number folds into; 0: none.
uint8_t Replayer::Occupant(int square) const {
    // One subtraction is enough: a square of at most 40 plus a die gives at most 46, which folds
    // to 6.
    if (square > 40) square -= 40;
    if (square < 1) square += 40;
    uint8_t found = 0;
    // A later player overwrites an earlier one, but between moves CheckInvariants allows one token
    // a square.
    for (uint8_t q = 1; q <= 4; ++q)
        for (int u = 1; u <= 4; ++u)
            if (Position.Tokens[q][u].State == game::OnTrack &&
                Position.Tokens[q][u].Number == square)
                found = q;
    return found;
}

// Gives a plain sum without regard to home, unlike Destination: player 2 on 8 with a 4 yields 12,
// and CheckPreference judges the move by that square.
int Replayer::Target(uint8_t p, uint8_t t, uint8_t die) const {
    const Token& token = Position.Tokens[p][t];
    if (die == 6 && token.State == game::AtStart) return 10 * p - 9;
    return token.Number + die;
}

// After "throw p die": the pass, the end of the game, or the move with its captures.
std::string Replayer::PlayThrow(const std::vector<std::string>& lines, size_t& at, uint8_t p,
                                uint8_t die, bool computer) {
    // Indexed by token number, so element 0 stays unused.
    bool legal[5] = {};
    bool anyLegal = false;
    {
        // The inner block ends the loan before any token of the replay moves.
        LendBoard lend(Position);
        for (uint8_t t = 1; t <= 4; ++t) {
            legal[t] = !game::CannotMove(p, t, die);
            anyLegal = anyLegal || legal[t];
            const bool ours = Destination(Position, p, t, die).State != game::AtStart;
            if (legal[t] != ours) {
                return "the rules and the replay disagree whether token " + std::to_string(t) +
                       " may move with " + std::to_string(die);
            }
        }
        // One says that nothing can move and the other that something can, so equal values are the
        // contradiction.
        if (game::NoMovePossible(p, die) == anyLegal)
            return "NoMovePossible disagrees with CannotMove";
    }

    if (at >= lines.size()) return "record ends after a throw";
    // Esc at a human's die or token cursor ends the game before the throw is used; the
    // computer still makes the move of a throw during which Esc was pressed.
    if (!requireFinished_ && !computer && lines[at] == "end aborted") return "";
    std::istringstream words(lines[at]);
    std::string verb;
    words >> verb;
    if (verb == "pass") {
        int who = 0;
        if (!(words >> who) || who != p) return "pass of the wrong player";
        // Passing is never a choice: one movable token is enough to make it an error.
        if (anyLegal) return "a pass although a token could move";
        ++Totals.Passes;
        ++at;
        return "";
    }
    int who = 0, t = 0;
    std::string from, to;
    if (verb != "move" || !(words >> who >> t >> from >> to))
        return "expected the move or pass of player " + std::to_string(p);
    // The range of t must be checked before it indexes legal and the player's tokens.
    if (who != p || t < 1 || t > 4) return "move of the wrong player or token";
    if (!legal[t]) return "token " + std::to_string(t) + " may not move";
    Token& token = Position.Tokens[p][t];
    if (from != PlaceName(token)) return "the token stands on " + PlaceName(token);
    const Token dest = Destination(Position, p, static_cast<uint8_t>(t), die);
    if (to != PlaceName(dest)) return "the move should end on " + PlaceName(dest);
    // Judged before the board changes, since it needs to see who stands on the target squares now.
    if (computer) {
        if (std::string why = CheckPreference(p, static_cast<uint8_t>(t), die, legal); !why.empty())
            return why;
    }
    ++Totals.Moves;
    ++at;

    // A move ending on the track sends every other token there back to its start.
    if (dest.State == game::OnTrack) {
        // Captures must be recorded in order of player and then token. The mover's own other
        // tokens are sent back too.
        for (int q = 1; q <= 4; ++q) {
            for (int u = 1; u <= 4; ++u) {
                Token& other = Position.Tokens[q][u];
                if ((q == p && u == t) || other.State != game::OnTrack ||
                    other.Number != dest.Number)
                    continue;
                const std::string expected = "capture " + std::to_string(q) + " " +
                                             std::to_string(u) + " " + std::to_string(dest.Number);
                if (at >= lines.size() || lines[at] != expected)
                    return "expected '" + expected + "' after the move";
                // Number keeps the old square, which does not show in the record because PlaceName
                // writes S for any token at its start.
                other.State = game::AtStart;
                ++Totals.Captures;
                ++at;
            }
        }
    }
    // Written last, so a missing capture line leaves the mover where it stood.
    token = dest;
    return "";
}

// The computer takes a capture when one is legal, else avoids its own tokens when it can.
std::string Replayer::CheckPreference(uint8_t p, uint8_t chosen, uint8_t die,
                                      const bool legal[5]) const {
    bool captureExists = false, freeExists = false;
    for (uint8_t t = 1; t <= 4; ++t) {
        if (!legal[t]) continue;
        const uint8_t occupant = Occupant(Target(p, t, die));
        captureExists = captureExists || (occupant != 0 && occupant != p);
        // An empty square counts as free, and so does one held by an opponent.
        freeExists = freeExists || occupant != p;
    }
    const uint8_t occupant = Occupant(Target(p, chosen, die));
    // With a capture on offer, both an empty square and one of the player's own are wrong choices.
    if (captureExists && (occupant == 0 || occupant == p))
        return "the computer passed over a capture";
    // Landing on an own token passes only when each legal move would do so.
    if (freeExists && occupant == p) return "the computer landed on its own token needlessly";
    return "";
}

// One token a track square and a home slot; players outside the game stay at their start.
std::string Replayer::CheckInvariants() const {
    // Counts tokens of all players together, while slotTaken starts anew for each player because
    // each has a home of their own.
    int onSquare[41] = {};
    for (uint8_t p = 1; p <= 4; ++p) {
        bool playing = false;
        for (uint8_t q : cycle_.Players) playing = playing || q == p;
        bool slotTaken[5] = {};
        for (int t = 1; t <= 4; ++t) {
            const Token& token = Position.Tokens[p][t];
            if (!playing && token.State != game::AtStart)
                return "player " + std::to_string(p) + " is not in the game but moved";
            if (token.State == game::OnTrack && ++onSquare[token.Number] > 1)
                return "two tokens on square " + std::to_string(token.Number);
            // Marks the slot and returns its earlier mark in one step, so the second token in a
            // slot is the one that fails.
            if (token.State == game::InHome && std::exchange(slotTaken[token.Number], true))
                return "two tokens of player " + std::to_string(p) + " in home slot " +
                       std::to_string(token.Number);
        }
    }
    return "";
}

}  // namespace oracle
