// Whole games in each mode, played from the menu through the real binary, and what Esc, the
// right mouse button and the help keys do while a game is on.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "support/golden.h"
#include "support/rules_oracle.h"

namespace {

namespace fs = std::filesystem;
using golden::CompareShots;
using scenario::CompareWithGolden;
using scenario::Play;
using scenario::ReadFile;
using scenario::ReadLines;

const fs::path Scripts = fs::path(RUBAVEC_SOURCE_DIR) / "tests" / "scenario" / "scripts";

// The options a generated script names on its first line ("# options: --seed=11 ...").
std::vector<std::string> ScriptOptions(const std::string& script) {
    const std::string prefix = "# options:";
    std::vector<std::string> options;
    if (script.rfind(prefix, 0) != 0) return options;
    std::istringstream words(script.substr(prefix.size(), script.find('\n') - prefix.size()));
    for (std::string word; words >> word;) options.push_back(word);
    return options;
}

fs::path ShotPath(const scenario::Run& run, const std::string& name) {
    return run.Screenshot.parent_path() / name;
}

bool HasLineStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

bool HasHomeMove(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.rfind("move ", 0) == 0 && line.find(" H") != std::string::npos) return true;
    return false;
}

scenario::Run ReplayScript(const std::string& name) {
    scenario::Game game;
    game.Keys = ReadFile(Scripts / (name + ".keys"));
    game.Options = ScriptOptions(game.Keys);
    EXPECT_FALSE(game.Options.empty()) << "the script names no options";
    return Play(game);
}

// Scripts built by tests/scenario/make_scripts.py: each mode from the menu to a capture and a
// token in its home column, Esc, the same mode again from the menu, and quit. Mode 3 is played
// with the mouse alone. Where a script takes board.png, the board is compared too.
TEST(GameModes, RecordedGamesReplayExactly) {
    struct Case {
        const char* Name;
        const char* BoardGolden;
    };
    for (const Case& c : {Case{"mode1", ""}, Case{"mode2", "scenario_board_herc"},
                          Case{"mode3", ""}, Case{"mode4", "scenario_board_vga"}}) {
        SCOPED_TRACE(c.Name);
        const scenario::Run run = ReplayScript(c.Name);
        EXPECT_EQ(run.ExitCode, 0) << run.Errors;
        const std::vector<std::string> expected =
            ReadLines(Scripts / (std::string(c.Name) + ".record"));
        EXPECT_EQ(ReadLines(run.Record), expected);
        EXPECT_TRUE(HasLineStartingWith(expected, "capture ")) << "the game has no capture";
        EXPECT_TRUE(HasHomeMove(expected)) << "no token reaches its home column";
        if (*c.BoardGolden) {
            EXPECT_EQ(CompareWithGolden(ShotPath(run, "board.png"), c.BoardGolden), "");
        }
    }
}

// Every committed game record keeps the rules: each of its games replays throw by throw.
TEST(GameModes, CommittedRecordsKeepTheRules) {
    int records = 0;
    for (const fs::path& folder : {Scripts, fs::path(RUBAVEC_SOURCE_DIR) / "scripts"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".record") continue;
            SCOPED_TRACE(entry.path().filename().string());
            ++records;
            oracle::Replayer replay;
            EXPECT_EQ(replay.Check(ReadFile(entry.path())), "");
            EXPECT_GT(replay.Totals.Moves, 0u);
        }
    }
    EXPECT_GT(records, 0) << "no records found";
}

// Player 1 brings all four tokens home; from then on only the computer throws, until it has
// finished too, and the game ends without a word: the menu is back, its bar on mode 1.
TEST(GameModes, OneAgainstTheComputerPlayedToTheEnd) {
    const scenario::Run run = ReplayScript("mode1_finished");
    EXPECT_EQ(run.ExitCode, 3) << run.Errors;
    const std::vector<std::string> record = ReadLines(run.Record);
    const std::vector<std::string> expected = ReadLines(Scripts / "mode1_finished.record");
    EXPECT_EQ(record, expected);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.back(), "end finished");
    size_t lastMove = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i].rfind("move 1 ", 0) == 0) lastMove = i;
    EXPECT_TRUE(expected[lastMove].find(" H") != std::string::npos);
    for (size_t i = lastMove; i < expected.size(); ++i)
        EXPECT_NE(expected[i].rfind("throw 1 ", 0), 0u) << "player 1 threw after finishing";
    EXPECT_EQ(CompareWithGolden(run.Screenshot, "scenario_menu_vga"), "");
}

// Esc at the die or the cursor ends the game, and the menu comes back with its bar on the mode
// played. With seed 1 the die stopped at once shows a six, so the cursor comes up at once.
TEST(GameModes, EscEndsTheGameAndTheMenuKeepsTheModePlayed) {
    struct Case {
        const char* Keys;
        std::vector<std::string> Record;
    };
    const Case cases[] = {
        // Esc at the die of the first player; Enter in the menu starts the same mode again.
        {"Esc \"d\" Esc Enter", {"game 2 1", "throw 2 6", "end aborted", "game 2 1"}},
        {"Esc \"t\" Esc Enter", {"game 3 1", "throw 1 6", "end aborted", "game 3 1"}},
        {"Esc Down Down Down Enter Esc Enter",
         {"game 4 1", "throw 1 6", "end aborted", "game 4 1"}},
        // Esc at the cursor.
        {"Esc \"j\" Enter Esc Enter", {"game 1 1", "throw 1 6", "end aborted", "game 1 1"}},
        // The notice that no token can move takes only Enter: Esc there is ignored.
        {"Esc \"j\" wait:20 Enter Esc Enter",
         {"game 1 1", "throw 1 2", "pass 1", "throw 3 5", "pass 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        scenario::Game game;
        game.Keys = c.Keys;
        game.Options = {"--seed=1"};
        const scenario::Run run = Play(game);
        EXPECT_EQ(run.ExitCode, 3);
        EXPECT_EQ(ReadLines(run.Record), c.Record);
    }
}

// The cursor starts off the board at grid point (0, 0) and moves within cells 1..11; Enter
// picks only a token of the player that can move with the throw.
TEST(GameModes, CursorPicksOnlyAMovableTokenOnTheBoard) {
    const auto presses = [](const std::string& key, int times) {
        std::string keys;
        for (int i = 0; i < times; ++i) keys += key + " ";
        return keys;
    };
    const std::vector<std::string> entered = {"game 1 1", "throw 1 6", "move 1 1 S 1"};
    struct Case {
        std::string Keys;
        std::vector<std::string> Record;
    };
    const Case cases[] = {
        // Left and up do nothing off the board, and Enter there picks nothing.
        {"Enter Left Up Enter Right Down Enter", entered},
        // The far edges hold the cursor: back from them, ten cells reach cell (1, 1).
        {"Enter " + presses("Right", 14) + presses("Left", 10) + presses("Down", 14) +
             presses("Up", 10) + "Enter",
         entered},
        // A throw of 2: Enter on a token in the start area does nothing.
        {"Enter Right Down Enter wait:0 Enter Right Enter Left Down Down Down Down Enter",
         {"game 1 1", "throw 1 6", "move 1 1 S 1", "throw 1 2", "move 1 1 1 3", "throw 3 6",
          "move 3 3 S 21", "throw 3 1", "move 3 3 21 22"}},
        // A six enters a token onto the player's own token, which goes back to its start.
        {"Enter Right Down Enter wait:150 Enter Right Enter",
         {"game 1 1", "throw 1 6", "move 1 1 S 1", "throw 1 6", "move 1 2 S 1", "capture 1 1 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        scenario::Game game;
        game.Keys = "Esc \"j\" " + c.Keys;
        game.Options = {"--seed=1"};
        const scenario::Run run = Play(game);
        EXPECT_EQ(run.ExitCode, 3);
        EXPECT_EQ(ReadLines(run.Record), c.Record);
    }
}

// Esc while the computer's die rolls: its six is still used, but no further throw follows.
TEST(GameModes, EscDuringTheComputersRollEndsTheGameAfterItsMove) {
    scenario::Game game;
    game.Keys =
        "Esc \"j\" wait:20 Enter  # player 1 throws 2\n"
        "Enter  # the notice\n"
        "wait:144 Esc  # while the computer's die rolls";
    game.Options = {"--seed=1"};
    const scenario::Run run = Play(game);
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(ReadLines(run.Record),
              (std::vector<std::string>{"game 1 1", "throw 1 2", "pass 1", "throw 3 6",
                                        "move 3 4 S 21", "end aborted"}));
}

// On the two-colour adapters the players' cells and tokens have fill patterns of their own
// and the die shows dark pips on a lit frame: a demo caught while a die rolls.
TEST(GameModes, TwoColourBoardWithADie) {
    for (const char* adapter : {"mcga", "egamono"}) {
        scenario::Game game;
        game.Keys = "Esc \"o\" wait:40000 shot:board.png Esc";
        game.Options = {"--seed=5", std::string("--adapter=") + adapter};
        const scenario::Run run = Play(game);
        EXPECT_EQ(run.ExitCode, 3) << adapter;
        EXPECT_EQ(
            CompareWithGolden(ShotPath(run, "board.png"), std::string("scenario_board_") + adapter),
            "");
    }
}

TEST(GameModes, MenuAfterAGameIsDrawnAfresh) {
    scenario::Game game;
    game.Keys = "Esc \"j\" Esc shot:menu.png";
    game.Options = {"--seed=1"};
    const scenario::Run run = Play(game);
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(CompareWithGolden(ShotPath(run, "menu.png"), "scenario_menu_vga"), "");
}

TEST(GameModes, RightButtonNeitherStopsTheDieNorEndsTheGameAtTheCursor) {
    const std::string atDie = "Esc \"j\" wait:84 buttons:2 wait:100 buttons:0 ";
    scenario::Game game;
    game.Options = {"--seed=1"};
    game.Keys = atDie;
    scenario::Run run = Play(game);
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(ReadLines(run.Record), std::vector<std::string>{"game 1 1"}) << "the die stopped";

    game.Keys = atDie + "Enter buttons:2 wait:100 buttons:0 Right Down Enter";
    run = Play(game);
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(ReadLines(run.Record),
              (std::vector<std::string>{"game 1 1", "throw 1 6", "move 1 1 S 1"}));
}

// A quick left click (pressed and released by the next tokens) stops the rolling die: each
// mouse token waits until the program has read the mouse.
TEST(GameModes, QuickClickStopsTheRollingDie) {
    scenario::Game game;
    game.Keys = "Esc \"j\" wait:100 buttons:1 buttons:0";
    game.Options = {"--seed=1"};
    const scenario::Run run = Play(game);
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_TRUE(HasLineStartingWith(ReadLines(run.Record), "throw 1 "))
        << "the click did not stop the die";
}

// F1 and Alt+F1 open the help over the board; Esc closes it, the board is as it was (apart
// from the rolling die's face) and the roll, the cursor or the notice goes on. The first help
// page seen at the menu is left through a link, so that Alt+F1 goes back to that page.
TEST(GameModes, HelpOverTheBoard) {
    struct Case {
        const char* Where;
        const char* Reach;  // keys that bring the game there
        const char* Key;
        const char* GoOn;    // keys that carry on from there
        const char* GoneOn;  // a record line that shows it went on
        const char* Golden;
    };
    const Case cases[] = {
        {"die", "wait:100", "F1", "Enter", "throw 1 ", "scenario_help_at_die"},
        {"die", "wait:100", "Alt+F1", "Enter", "throw 1 ", ""},
        {"cursor", "Enter", "F1", "Right Down Enter", "move 1 1 S 1", ""},
        {"cursor", "Enter", "Alt+F1", "Right Down Enter", "move 1 1 S 1",
         "scenario_help_back_at_cursor"},
        {"notice", "wait:20 Enter", "F1", "Enter", "throw 3 ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + " at the " + c.Where);
        scenario::Game game;
        game.Keys = std::string("Enter Esc \"j\" ") + c.Reach + " shot:before.png " + c.Key +
                    " shot:help.png Esc shot:after.png " + c.GoOn;
        game.Options = {"--seed=1"};
        const scenario::Run run = Play(game);
        EXPECT_EQ(run.ExitCode, 3);
        EXPECT_TRUE(HasLineStartingWith(ReadLines(run.Record), c.GoneOn)) << "it did not go on";

        EXPECT_NE(CompareShots(ShotPath(run, "before.png"), ShotPath(run, "help.png")), "")
            << "no help on the screen";
        if (*c.Golden) {
            EXPECT_EQ(CompareWithGolden(ShotPath(run, "help.png"), c.Golden), "");
        }
        // Player 1's die window covers text cells 3..11 both ways; a rolling face changes.
        const std::string restored =
            std::string(c.Where) == "die"
                ? CompareShots(ShotPath(run, "before.png"), ShotPath(run, "after.png"),
                               {16, 28, 87, 153})
                : CompareShots(ShotPath(run, "before.png"), ShotPath(run, "after.png"));
        EXPECT_EQ(restored, "");
    }
}

}  // namespace
