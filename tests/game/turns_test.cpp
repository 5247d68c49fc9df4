#include "game/turns.h"

#include <gtest/gtest.h>

#include "autoplay.h"
#include "dice.h"
#include "game/rules.h"
#include "game_fixture.h"
#include "platform/clock.h"
#include "screen/hints.h"

namespace game::testing {
namespace {

using TurnTest = GameTest;

struct Placed {
    uint8_t Player, Token;
    TokenState State;
    uint8_t Number;
};

TEST_F(TurnTest, SquareOccupantFoldsTheSquare) {
    StartGame(4);
    Put(2, 3, OnTrack, 5);
    Put(4, 1, OnTrack, 40);
    Put(1, 1, InHome, 1);
    struct Case {
        int16_t Square;
        uint8_t Occupant;
    };
    for (const Case& c : {Case{5, 2}, Case{45, 2}, Case{40, 4}, Case{0, 4}, Case{-35, 2},
                          Case{1, 0}, Case{41, 0}, Case{6, 0}}) {
        EXPECT_EQ(SquareOccupant(c.Square), c.Occupant) << "square " << c.Square;
    }
}

// The computer's choice, tried against the token draws of many seeds: the first draw that the
// thresholds accept is taken, and no draw more is made. rejected() restates the thresholds for
// the position of each case; a seed whose draw at try 100 or 300 sits on the threshold's edge
// is tried as well.
TEST_F(TurnTest, ComputerPrefersCapturesAndAvoidsItsOwnTokens) {
    struct Case {
        const char* Name;
        uint8_t Player, Die;
        std::vector<Placed> Board;
        std::vector<uint8_t> Capturing, Empty, OntoOwn;  // legal tokens by what their target holds
    };
    const Case cases[] = {
        {"entering onto an opponent is a capture",
         3,
         6,
         {{3, 1, OnTrack, 25}, {1, 1, OnTrack, 21}},
         {2, 3, 4},
         {1},
         {}},
        {"entering onto the own token waits for the 301st try",
         1,
         6,
         {{1, 1, OnTrack, 1}},
         {},
         {1},
         {2, 3, 4}},
        {"the only move lands on the own token",
         2,
         3,
         {{2, 1, OnTrack, 5}, {2, 2, OnTrack, 8}, {2, 3, InHome, 1}, {2, 4, InHome, 4}},
         {},
         {},
         {1}},
        {"into the home column judged by the folded square",
         1,
         4,
         {{1, 1, OnTrack, 38}, {1, 2, OnTrack, 10}, {2, 1, OnTrack, 2}},
         {1},
         {2},
         {}},
        {"up the home column judged by the square of its count",
         3,
         2,
         {{3, 1, InHome, 1}, {3, 2, OnTrack, 30}, {4, 1, OnTrack, 3}},
         {1},
         {2},
         {}},
    };
    auto in = [](const std::vector<uint8_t>& set, uint8_t t) {
        return std::find(set.begin(), set.end(), t) != set.end();
    };
    // How many draws the thresholds reject before the one taken (draws.size() when none is).
    auto rejected = [&](const Case& c, const std::vector<uint8_t>& draws) {
        size_t taken = 0;
        for (; taken < draws.size(); ++taken) {
            const uint8_t t = draws[taken];
            const size_t tries = taken + 1;
            if (in(c.Capturing, t) || (in(c.Empty, t) && tries > 100) ||
                (in(c.OntoOwn, t) && tries > 300))
                break;
        }
        return taken;
    };
    // The first seed after 40 whose draw at try 100 (or 300) would be taken one try too soon.
    auto edgeSeed = [&](const Case& c, size_t tries, const std::vector<uint8_t>& tokens) {
        for (uint32_t seed = 41;; ++seed) {
            const auto draws = Draws(seed, 2000, 4);
            if (in(tokens, draws[tries - 1]) && rejected(c, draws) >= tries) return seed;
        }
    };
    for (const Case& c : cases) {
        Game = GameState{};
        Game.TablesInPixels = true;
        for (const Placed& p : c.Board) {
            Game.Tokens[p.Player][p.Token].State = p.State;
            Game.Tokens[p.Player][p.Token].Number = p.Number;
        }
        std::vector<uint32_t> seeds;
        for (uint32_t seed = 1; seed <= 40; ++seed) seeds.push_back(seed);
        if (c.Capturing.empty() && !c.Empty.empty()) seeds.push_back(edgeSeed(c, 100, c.Empty));
        if (c.Capturing.empty() && c.Empty.empty()) seeds.push_back(edgeSeed(c, 300, c.OntoOwn));
        for (const uint32_t seed : seeds) {
            SCOPED_TRACE(::testing::Message() << c.Name << ", seed " << seed);
            const auto draws = Draws(seed, 2000, 4);
            const size_t taken = rejected(c, draws);
            ASSERT_LT(taken, draws.size());
            // The choice uses up exactly the draws up to the one taken.
            platform::RandSeed = seed;
            for (size_t k = 0; k <= taken; ++k) platform::Random(4);
            const uint32_t afterChoice = platform::RandSeed;
            platform::RandSeed = seed;
            EXPECT_EQ(ChooseToken(c.Player, c.Die), draws[taken]);
            EXPECT_EQ(platform::RandSeed, afterChoice) << "tries: " << taken + 1;
        }
    }
}

// The first seed whose computer roll (31 faces) ends on a face the test wants.
uint32_t SeedRolling(const std::function<bool(uint8_t)>& wanted) {
    for (uint32_t seed = 1;; ++seed)
        if (wanted(Draws(seed, 31, 6).back())) return seed;
}

TEST_F(TurnTest, ComputerPassesAfterThePauseWhenNothingCanMove) {
    platform::SetFixedSeed(SeedRolling([](uint8_t face) { return face < 6; }));
    StartGame(5);
    const uint32_t seed = platform::RandSeed;
    const uint64_t start = platform::headless::Headless.Now;
    ComputerTurn(2);
    const auto lines = RecordLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "throw 2 " + std::to_string(Draws(seed, 31, 6).back()));
    EXPECT_EQ(lines[2], "pass 2");
    EXPECT_EQ(FacesBetween(seed, platform::RandSeed).size(), 31u);  // no token draws
    EXPECT_GE(platform::headless::Headless.Now - start, 29u * platform::RefreshMs + 500);
    EXPECT_EQ(screen::FindWindow(1), nullptr);
}

TEST_F(TurnTest, ASixGivesAnotherThrowEvenWithoutAMove) {
    // Nothing of player 1 can move with a six: three tokens home, one on its last square.
    platform::SetFixedSeed(SeedRolling([](uint8_t face) { return face == 6; }));
    StartGame(5);
    Put(1, 1, InHome, 4);
    Put(1, 2, InHome, 3);
    Put(1, 3, InHome, 2);
    Put(1, 4, OnTrack, 40);
    ComputerTurn(1);
    const auto lines = RecordLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "throw 1 6");
    EXPECT_EQ(lines[2], "pass 1");
    EXPECT_EQ(lines[3].substr(0, 8), "throw 1 ");

    // The same for a human: the notice, Enter, and the same player throws again.
    for (uint32_t seed = 1; seed < 200; ++seed) {
        platform::OpenRecord(RecordPath);
        AutoPlayer player(seed, [this] { return RecordLines(); });
        Feeder = std::ref(player);
        platform::SetFixedSeed(seed);
        StartGame(3);
        Put(2, 1, InHome, 4);
        Put(2, 2, InHome, 3);
        Put(2, 3, InHome, 2);
        Put(2, 4, OnTrack, 10);
        HumanTurn(2);
        const auto human = RecordLines();
        if (human[1] != "throw 2 6") continue;
        ASSERT_GE(human.size(), 4u);
        EXPECT_EQ(human[2], "pass 2");
        EXPECT_EQ(human[3].substr(0, 8), "throw 2 ");
        EXPECT_GE(player.Notices, 1);
        EXPECT_EQ(screen::Hints.HintDepth, 0);
        return;
    }
    FAIL() << "no seed threw a six";
}

class TokenCursor : public GameTest {
  protected:
    // A human roll stopped at once, then the pick with the die value the test wants.
    uint8_t Pick(uint8_t player, uint8_t die, std::string_view keys) {
        Keys("Enter");
        RollDie(Game.DieWindowPos[player].X, Game.DieWindowPos[player].Y, false);
        Keys(keys);
        return PickToken(player, die);
    }
};

TEST_F(TokenCursor, StartsOffTheBoardAndMovesACellAtATime) {
    StartGame(4);
    const std::vector<uint8_t> before = platform::Display.Pixels;
    // Left and up do nothing off the board; Enter there picks nothing; right and down bring
    // the cursor onto cell (1, 1), token 1's start cell.
    EXPECT_EQ(Pick(1, 6, "Left Up Enter Right Down Enter"), 1);
    EXPECT_EQ(Game.CursorX, 2 * Game.CellWidth);
    EXPECT_EQ(Game.CursorY, 2 * Game.CellHeight);
    EXPECT_FALSE(Game.GameAborted);
    EXPECT_FALSE(Game.CursorVisible);
    EXPECT_EQ(screen::Hints.HintDepth, 0);
    EXPECT_EQ(screen::FindWindow(1), nullptr);
    EXPECT_TRUE(platform::Display.Pixels == before);  // cursor, key help and die window gone

    // The next player's cursor starts there. Enter on another player's token does nothing,
    // nor on an own token that cannot move, nor a right click; Esc ends the game.
    EXPECT_EQ(Pick(2, 3,
                   "Enter "
                   "Right Right Right Right Right Right Right Right Right Enter "
                   "buttons:2 wait:30 buttons:0 Esc"),
              0);
    EXPECT_TRUE(Game.GameAborted);
    EXPECT_EQ(Game.CursorX, 11 * Game.CellWidth);
    EXPECT_TRUE(platform::Display.Pixels == before);
}

TEST_F(TokenCursor, StaysOnTheBoard) {
    StartGame(4);
    std::string keys;
    for (int i = 0; i < 14; ++i) keys += "Right Down ";
    keys += "Esc";
    Pick(1, 1, keys);
    EXPECT_EQ(Game.CursorX, 12 * Game.CellWidth);
    EXPECT_EQ(Game.CursorY, 12 * Game.CellHeight);
    keys.clear();
    for (int i = 0; i < 14; ++i) keys += "Left Up ";
    Game.GameAborted = false;
    Pick(1, 1, keys + "Esc");
    EXPECT_EQ(Game.CursorX, 2 * Game.CellWidth);
    EXPECT_EQ(Game.CursorY, 2 * Game.CellHeight);
}

TEST_F(TokenCursor, MouseMovesAndClicks) {
    StartGame(4);
    Put(1, 2, OnTrack, 3);  // square 3 is cell (3, 5)
    // The right button gives Esc, which the cursor ignores.
    EXPECT_EQ(Pick(1, 2,
                   "buttons:2 wait:30 buttons:0 "
                   "mouse:8,0 mouse:0,8 buttons:1 wait:30 buttons:0 "  // start cell: no
                   "mouse:8,0 mouse:8,0 mouse:0,8 mouse:0,8 mouse:0,8 mouse:0,8 "
                   "buttons:1 wait:30 buttons:0"),
              2);
    EXPECT_EQ(Game.CursorX, Game.TrackSquares[3].X);
    EXPECT_EQ(Game.CursorY, Game.TrackSquares[3].Y);
    EXPECT_FALSE(Game.GameAborted);
}

TEST_F(TokenCursor, TheCursorIsDrawnWhereItStands) {
    StartGame(4);
    const std::vector<uint8_t> before = platform::Display.Pixels;
    Keys("Enter");
    RollDie(Game.DieWindowPos[1].X, Game.DieWindowPos[1].Y, false);
    Keys("Right Down Right");
    Feeder = [] {
        // Waiting with the cursor up: it is drawn with its tip at the cursor point.
        EXPECT_TRUE(Game.CursorVisible);
        EXPECT_EQ(Game.CursorShownX, 3 * Game.CellWidth);
        EXPECT_NE(platform::GetPixel(Game.CursorShownX + 2, Game.CursorShownY + 2),
                  platform::GetPixel(Game.CursorShownX - 2, Game.CursorShownY + 2));
        std::string error;
        platform::headless::LoadKeyScript("Esc", error);
    };
    PickToken(1, 6);
    EXPECT_TRUE(platform::Display.Pixels == before);
}

}  // namespace
}  // namespace game::testing
