/*
 * Runs MoveToken on single moves from a table and checks each one by its tones and clock times,
 * the resulting tokens, the record lines and the screen. The tone log, the record and the clock
 * run on from the setup, so their levels are noted before the move and only what follows is
 * compared. Finally a second game gets the same tokens put straight to their end places, and both
 * screens must match pixel for pixel.
 */
#include "game/moves.h"

#include <gtest/gtest.h>

#include "game/board.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

// Number is a track square or a home slot, depending on State; for a token at start it does not
// choose the place.
struct Placed {
    uint8_t Player, Token;
    TokenState State;
    uint8_t Number;
};

struct MoveCase {
    const char* Name;
    uint8_t Player, Token, Die;
    std::vector<Placed> Before;
    std::vector<Placed> After;  // tokens whose place the move changes or must keep
    uint8_t WalkSteps;          // squares or slots walked, 80 ms each
    bool Enters;                // placed on the entry square without a walk
    int Captured;               // player of the token sent back, 0 for none
    std::vector<std::string> Record;
};

// In the first case player 1 walks from 38 over 39, 40 and slot 1 to slot 2. Player 2 goes on from
// 40 to 1 and leaves the track after square 10, so a 6 from square 5 takes five squares and then
// slot 1.
const MoveCase MoveCases[] = {
    {"into the home column",
     1,
     1,
     4,
     {{1, 1, OnTrack, 38}},
     {{1, 1, InHome, 2}},
     4,
     false,
     0,
     {"move 1 1 38 H2"}},
    {"on past square 40, capturing only where it stops",
     2,
     1,
     6,
     {{2, 1, OnTrack, 38}, {1, 1, OnTrack, 40}, {1, 2, OnTrack, 2}, {3, 1, OnTrack, 4}},
     {{2, 1, OnTrack, 4}, {1, 1, OnTrack, 40}, {1, 2, OnTrack, 2}, {3, 1, AtStart, 4}},
     6,
     false,
     3,
     {"move 2 1 38 4", "capture 3 1 4"}},
    {"to the last square and into slot 1, past an opponent there",
     2,
     1,
     6,
     {{2, 1, OnTrack, 5}, {4, 1, OnTrack, 10}},
     {{2, 1, InHome, 1}, {4, 1, OnTrack, 10}},
     6,
     false,
     0,
     {"move 2 1 5 H1"}},
    {"entering onto the own token",
     1,
     1,
     6,
     {{1, 2, OnTrack, 1}},
     {{1, 1, OnTrack, 1}, {1, 2, AtStart, 1}},
     0,
     true,
     1,
     {"move 1 1 S 1", "capture 1 2 1"}},
    {"entering onto an opponent",
     1,
     1,
     6,
     {{4, 3, OnTrack, 1}},
     {{1, 1, OnTrack, 1}, {4, 3, AtStart, 1}},
     0,
     true,
     4,
     {"move 1 1 S 1", "capture 4 3 1"}},
    {"entering onto an empty square",
     3,
     4,
     6,
     {},
     {{3, 4, OnTrack, 21}},
     0,
     true,
     0,
     {"move 3 4 S 21"}},
    {"a track move onto the own token",
     3,
     1,
     3,
     {{3, 1, OnTrack, 22}, {3, 2, OnTrack, 25}},
     {{3, 1, OnTrack, 25}, {3, 2, AtStart, 25}},
     3,
     false,
     3,
     {"move 3 1 22 25", "capture 3 2 25"}},
    {"up the home column past the own token",
     1,
     1,
     3,
     {{1, 1, InHome, 1}, {1, 2, InHome, 2}},
     {{1, 1, InHome, 4}, {1, 2, InHome, 2}},
     3,
     false,
     0,
     {"move 1 1 H1 H4"}},
    {"into a taken home slot: nothing happens",
     1,
     1,
     4,
     {{1, 1, OnTrack, 38}, {1, 2, InHome, 2}},
     {{1, 1, OnTrack, 38}, {1, 2, InHome, 2}},
     0,
     false,
     0,
     {}},
};

// GoogleTest finds this by the argument's namespace and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << c.Name;
}

class MoveExecution : public GameTest, public ::testing::WithParamInterface<MoveCase> {};

// One tone of 10 ms and the silent wait that follows it before the next.
struct Expected {
    uint16_t Hz;
    uint16_t PauseAfter;
};

TEST_P(MoveExecution, WalksWithToneAndPauseAtEachStep) {
    const MoveCase& c = GetParam();
    StartGame(4);
    for (const Placed& p : c.Before) Put(p.Player, p.Token, p.State, p.Number);
    const size_t records = RecordLines().size();
    const size_t tones = platform::headless::Headless.ToneLog.size();
    const uint64_t start = platform::headless::Headless.Now;

    MoveToken(c.Player, c.Token, c.Die);

    // The tones: one for each redraw of the mover; a capture flashes with a falling tone
    // and redraws the captured token just before the mover's last redraw.
    const uint16_t moverHz = PlayerColour[c.Player] * 20;
    std::vector<Expected> expected;
    // A refused move has no steps and does not enter, so nothing is expected: no tone and no time
    // passed.
    const int redraws = c.Enters ? 1 : c.WalkSteps;
    for (int i = 1; i <= redraws; ++i) {
        if (i == redraws && c.Captured != 0) {
            // Twenty tones falling from 300 Hz to 15 Hz in steps of 15.
            for (uint16_t n = 20; n >= 1; --n)
                expected.push_back({static_cast<uint16_t>(n * 15), 0});
            expected.push_back({static_cast<uint16_t>(PlayerColour[c.Captured] * 20), 0});
        }
        expected.push_back({moverHz, static_cast<uint16_t>(c.Enters ? 0 : StepPauseMs)});
    }
    std::vector<platform::headless::Tone> want;
    uint32_t t = start;
    for (const Expected& e : expected) {
        // Each tone makes two log entries, its start and a 0 when it stops. The six-step capture
        // has 6 + 20 + 1 tones, so 54 entries.
        want.push_back({t, e.Hz});
        want.push_back({t + 10, 0});
        t += 10 + e.PauseAfter;
    }
    const auto got = TonesSince(tones);
    // Must hold before the loop, which indexes both lists by the expected length.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].Hz, want[i].Hz) << "tone " << i;
        EXPECT_EQ(got[i].Time, want[i].Time) << "tone " << i;
    }
    // Also covers the pause after the last step, which no later tone would reveal.
    EXPECT_EQ(platform::headless::Headless.Now, t);

    for (const Placed& p : c.After) {
        const Token& tk = Game.Tokens[p.Player][p.Token];
        EXPECT_EQ(tk.State, p.State) << "player " << int(p.Player) << " token " << int(p.Token);
        if (p.State != AtStart) {
            EXPECT_EQ(tk.Number, p.Number);
        }
        EXPECT_EQ(tk.Background.size(), Game.TokenImageSize);
    }
    const auto lines = RecordLines();
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(records), lines.end()),
        c.Record);

    // The screen is what putting the tokens straight to their places gives: every square
    // walked over, and every token passed, looks as before.
    const std::vector<uint8_t> walked = platform::Display.Pixels;
    StartGame(4);
    for (const Placed& p : c.Before) Put(p.Player, p.Token, p.State, p.Number);
    // Captured tokens leave their square before the mover arrives on it.
    for (const Placed& p : c.After)
        if (p.State == AtStart) Put(p.Player, p.Token, p.State, p.Number);
    // The other order would save the captured token's picture as the mover's background, and
    // erasing the captured token would then wipe out the mover.
    for (const Placed& p : c.After)
        if (p.State != AtStart) Put(p.Player, p.Token, p.State, p.Number);
    EXPECT_TRUE(walked == platform::Display.Pixels);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveExecution, ::testing::ValuesIn(MoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& param) {
                             // GoogleTest allows no spaces or punctuation in test names, so only
                             // letters and digits are kept; the case names must still differ after
                             // that.
                             std::string name;
                             for (const char* s = param.param.Name; *s; ++s)
                                 if (std::isalnum(static_cast<unsigned char>(*s))) name += *s;
                             return name;
                         });

}  // namespace
}  // namespace game::testing
