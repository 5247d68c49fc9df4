/*
 * Plays whole games without a display, by the computer or by fed keys and mouse, and holds the
 * text record, the game state and the screen pixels against one another. Start seeds the dice,
 * sets the game up and keeps a picture of the bare board; PlayGame, or single ComputerTurn calls,
 * then runs the game; CheckEnd replays the record through the rules oracle and compares the
 * outcome. CheckEnd needs the picture from the Start of the same game and leaves the tokens
 * erased, so it comes after anything that looks at the final screen. Tests that play several games
 * open the record afresh before each Start, because setting up a game already writes to it.
 */
#include "game/gameloop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "autoplay.h"
#include "game/rules.h"
#include "game/tokens.h"
#include "game/turns.h"
#include "game_fixture.h"
#include "interaction/keys.h"
#include "platform/codepage.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "platform/mouse.h"
#include "platform/options.h"
#include "platform/png.h"
#include "screen/hints.h"
#include "support/rules_oracle.h"

namespace game::testing {
namespace {

class WholeGame : public GameTest {
  protected:
    std::vector<uint8_t> BareBoard;  // the board as drawn, without tokens

    // Sets the game up and keeps a picture of the board without its tokens.
    void Start(uint16_t mode, uint32_t seed) {
        // Replaces the fixture's seed 1 before the game is set up, so the whole game depends on
        // this seed.
        platform::SetFixedSeed(seed);
        StartGame(mode);
        const std::vector<uint8_t> withTokens = platform::Display.Pixels;
        // Erasing puts back the pixels saved under each token, which leaves the board alone on the
        // screen.
        ForEachDrawn([](Token& tk, uint8_t) { EraseToken(tk.X, tk.Y, tk.Background); });
        BareBoard = platform::Display.Pixels;
        ForEachDrawn(
            [](Token& tk, uint8_t p) { DrawToken(tk.X, tk.Y, tk.Background, PlayerColour[p]); });
        // Erasing and redrawing must be an exact round trip; otherwise BareBoard would be a
        // damaged picture and the comparison in CheckEnd would mean nothing.
        ASSERT_TRUE(platform::Display.Pixels == withTokens);
    }

    // Reads the mode from the game state, so it works only after StartGame has set it. Players
    // outside the mode are skipped: their tokens were never drawn and have no saved background to
    // put back.
    static void ForEachDrawn(const std::function<void(Token&, uint8_t)>& f) {
        for (uint8_t p = 1; p <= 4; ++p)
            if (Participates(Game.GameMode, p))
                for (uint8_t t = 1; t <= 4; ++t) f(Game.Tokens[p][t], p);
    }

    // The record keeps the rules (a finished game ends with everybody home), the board
    // agrees with it, every token stands where its state says, and without the tokens the
    // screen is the bare board again. Returns what the replay counted.
    oracle::Counts CheckEnd(bool finished) {
        std::ifstream file(RecordPath);
        const std::string record{std::istreambuf_iterator<char>(file), {}};
        oracle::Replayer replay;
        // Check returns an empty string for a sound record, otherwise the reason for refusing it,
        // which the failure message then shows.
        EXPECT_EQ(replay.Check(record, finished), "");
        EXPECT_EQ(replay.Aborted, !finished);
        // Expected after finished games too: the flag is set whenever the loop has ended, so only
        // the record tells an abort from a full game.
        EXPECT_TRUE(Game.GameAborted);
        for (uint8_t p = 1; p <= 4; ++p) {
            for (uint8_t t = 1; t <= 4; ++t) {
                SCOPED_TRACE(::testing::Message() << "player " << int(p) << " token " << int(t));
                const Token& tk = Game.Tokens[p][t];
                EXPECT_EQ(tk.State, replay.Position.Tokens[p][t].State);
                Point at = Game.StartCells[p][t];
                if (tk.State == OnTrack) at = Game.TrackSquares[tk.Number];
                if (tk.State == InHome) at = Game.HomeCells[p][tk.Number];
                // Number is compared only for tokens on the track or in a home column; at start
                // the place follows from player and token alone.
                if (tk.State != AtStart) {
                    EXPECT_EQ(tk.Number, replay.Position.Tokens[p][t].Number);
                }
                EXPECT_EQ(tk.X, at.X);
                EXPECT_EQ(tk.Y, at.Y);
                const bool drawn = Participates(Game.GameMode, p);
                // A drawn token holds exactly one image of saved pixels, while a player who does
                // not take part holds none.
                EXPECT_EQ(tk.Background.size(), drawn ? Game.TokenImageSize : 0u);
                if (!drawn) {
                    EXPECT_EQ(tk.State, AtStart);
                }
            }
        }
        // Hints and windows put up during play must be gone by now, or their remains would also
        // spoil the pixel comparison below.
        EXPECT_EQ(screen::Hints.HintDepth, 0);
        EXPECT_EQ(screen::FindWindow(1), nullptr);
        EXPECT_FALSE(Game.CursorVisible);
        ForEachDrawn([](Token& tk, uint8_t) { EraseToken(tk.X, tk.Y, tk.Background); });
        EXPECT_TRUE(platform::Display.Pixels == BareBoard);
        return replay.Totals;
    }
};

TEST_F(WholeGame, DemoGamesPlayToTheEnd) {
    // The last seed is above the signed 32-bit maximum, so the upper half of the seed range is
    // used as well.
    for (uint32_t seed : {1u, 2u, 3u, 77u, 1234u, 99999u, 31337u, 4000000000u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        platform::OpenRecord(RecordPath);
        Start(5, seed);
        PlayGame();
        // At least one capture per game shows that the seeds reach that rule; a game without any
        // would prove less.
        EXPECT_GT(CheckEnd(true).Captures, 0u);
        for (uint8_t p = 1; p <= 4; ++p) EXPECT_TRUE(PlayerFinished(p));
    }
}

// The same seed and the same input give the same record and the same final screen.
TEST_F(WholeGame, SameSeedSameGame) {
    // One demo game and one with a human player, so the fed input has to be repeatable as well as
    // the dice.
    for (uint16_t mode : {5, 1}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        std::vector<std::string> first;
        std::vector<uint8_t> screen;
        for (int run = 0; run < 2; ++run) {
            // Both runs start from fresh input: script, keyboard, mouse and the key reader.
            platform::Script = platform::KeyScriptState{};
            platform::Keyboard = platform::KeyboardState{};
            platform::Mouse.Buttons = 0;
            platform::Mouse.LaterButtons.clear();
            platform::Mouse.MickeysX = platform::Mouse.MickeysY = 0;
            interaction::Keys = interaction::KeyState{};
            platform::OpenRecord(RecordPath);
            AutoPlayer player(11, [this] { return RecordLines(); });
            // Passed by reference, so the game uses this very player and its counters can be read
            // afterwards; a copy would count for itself. The player must live until PlayGame
            // returns.
            Feeder = std::ref(player);
            Start(mode, 42);
            PlayGame();
            // The first run's lines and pixels are copied out because the second run writes over
            // both the record file and the display.
            if (run == 0) {
                first = RecordLines();
                screen = platform::Display.Pixels;
            }
        }
        EXPECT_EQ(RecordLines(), first);
        EXPECT_TRUE(platform::Display.Pixels == screen);
    }
}

TEST_F(WholeGame, HumanModesPlayedWithKeysAndMouse) {
    for (uint16_t mode = 1; mode <= 4; ++mode) {
        for (uint32_t seed : {5u, 6u}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " seed " << seed);
            platform::OpenRecord(RecordPath);
            // Gives each game its own player seed, from 51 for mode 1 with seed 5 to 64 for mode 4
            // with seed 6.
            AutoPlayer player(seed * 10 + mode, [this] { return RecordLines(); });
            // Seed 5 plays with the keys alone, seed 6 with the mouse.
            player.UseMouse = seed % 2 == 0;
            Feeder = std::ref(player);
            Start(mode, seed);
            PlayGame();
            CheckEnd(true);
            EXPECT_GT(player.Picks, 0);
            EXPECT_GT(player.Notices, 0);
        }
    }
}

TEST_F(WholeGame, EscInTheFirstTurnOfACycleEndsTheGame) {
    Start(4, 8);
    Keys("wait:200 Esc");
    PlayGame();
    const auto lines = RecordLines();
    // The game line, the first throw and the end: the throw is recorded, but Esc comes before any
    // pass or move for it.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(0, 8), "throw 1 ");
    EXPECT_EQ(lines[2], "end aborted");
    CheckEnd(false);
}

TEST_F(WholeGame, EscAtTheTokenCursorEndsTheGame) {
    AutoPlayer player(3, [this] { return RecordLines(); });
    player.GiveUpAfter = 1;
    Feeder = std::ref(player);
    Start(2, 9);
    PlayGame();
    const auto lines = RecordLines();
    // Makes sure that the last line but one exists and is not the game line before it is read as a
    // throw.
    ASSERT_GE(lines.size(), 3u);
    // "throw 2 " is eight characters long, so what remains from position 8 is the die.
    EXPECT_EQ(lines[lines.size() - 2].substr(8), "6");  // only a six gives a pick at first
    EXPECT_EQ(lines.back(), "end aborted");
    EXPECT_EQ(player.Picks, 1);
    CheckEnd(false);
}

TEST_F(WholeGame, EscInTheDemoStillMakesTheMoveOfThatThrow) {
    Start(5, 10);
    Keys("wait:100 Esc");
    PlayGame();
    const auto lines = RecordLines();
    // One line more than in the human game above: the throw is still followed by its pass or move
    // before the end.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(0, 8), "throw 1 ");
    EXPECT_TRUE(lines[2].rfind("pass 1", 0) == 0 || lines[2].rfind("move 1 ", 0) == 0);
    CheckEnd(false);
}

TEST_F(WholeGame, TheDemoShowsItsKeyHelpThroughout) {
    using platform::operator""_k;
    const std::string early = RecordPath + ".early.png", late = RecordPath + ".late.png";
    Start(5, 12);
    platform::Settings.ShotFolder = std::filesystem::temp_directory_path();
    Keys("wait:20000 shot:" + early + " wait:200000 shot:" + late);
    PlayGame();
    CheckEnd(true);
    // A script with keys left would mean that the game ended before both pictures were taken.
    ASSERT_TRUE(platform::headless::ScriptDry());

    // The bottom text row as the demo's key-help line draws it.
    screen::PushHint(R"(\a0d F1\a07-Help\a0d Esc\a07-Ukončení dema)"_k);
    // The hint is drawn again after the game to get a reference picture; only its bottom row is
    // compared, as the rest of the screen has changed since the shots.
    const std::vector<uint8_t> hint = platform::Display.Pixels;
    screen::PopHint();
    // Offset of the last text row in a buffer of one byte a pixel: 14 pixel rows of 640 for each
    // text row above it.
    const size_t rowStart = static_cast<size_t>(screen::ScreenRows - 1) * 14 * 640;
    for (const std::string& shot : {early, late}) {
        platform::Framebuffer picture;
        ASSERT_TRUE(platform::LoadPng(shot, picture)) << shot;
        std::remove(shot.c_str());
        EXPECT_TRUE(std::equal(hint.begin() + static_cast<std::ptrdiff_t>(rowStart),
                               hint.begin() + static_cast<std::ptrdiff_t>(rowStart + 14 * 640),
                               picture.Pixels.begin() + static_cast<std::ptrdiff_t>(rowStart)))
            << shot;
    }
}

// The demo's turns one by one, with the board's invariants checked on the game state after
// every turn: one token a square, home slots exclusive, every token where its state says.
TEST_F(WholeGame, BoardInvariantsHoldAfterEveryTurn) {
    for (uint32_t seed : {21u, 22u, 23u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        platform::OpenRecord(RecordPath);
        Start(5, seed);
        Game.GameAborted = false;  // as the game loop starts
        int turns = 0;
        while (
            !(PlayerFinished(1) && PlayerFinished(2) && PlayerFinished(3) && PlayerFinished(4))) {
            // The end is tested only between rounds, so ComputerTurn is also called for players
            // who are already home while others still play.
            for (uint8_t p = 1; p <= 4; ++p) {
                ComputerTurn(p);
                ++turns;
                // Counts the tokens of all players together, as the track is shared; squares run
                // from 1 to 40 and index 0 stays unused. The slot flags below start anew for each
                // player, since each has a home column of their own.
                int onSquare[41] = {};
                for (uint8_t q = 1; q <= 4; ++q) {
                    bool slot[5] = {};
                    for (uint8_t t = 1; t <= 4; ++t) {
                        const Token& tk = Game.Tokens[q][t];
                        Point at = Game.StartCells[q][t];
                        if (tk.State == OnTrack) {
                            ASSERT_LE(++onSquare[tk.Number], 1) << "square " << int(tk.Number);
                            at = Game.TrackSquares[tk.Number];
                        } else if (tk.State == InHome) {
                            ASSERT_FALSE(slot[tk.Number]) << "slot " << int(tk.Number);
                            slot[tk.Number] = true;
                            at = Game.HomeCells[q][tk.Number];
                        }
                        ASSERT_EQ(tk.X, at.X);
                        ASSERT_EQ(tk.Y, at.Y);
                        ASSERT_EQ(tk.Background.size(), Game.TokenImageSize);
                    }
                }
                ASSERT_EQ(screen::FindWindow(1), nullptr);
            }
            // Turns a game that never ends into a failure instead of a hang.
            ASSERT_LT(turns, 10000);
        }
        // No PlayGame runs here, so the test itself writes the closing line and sets the flag that
        // CheckEnd looks for.
        platform::RecordEvent("end finished");
        Game.GameAborted = true;
        CheckEnd(true);
    }
}

}  // namespace
}  // namespace game::testing
