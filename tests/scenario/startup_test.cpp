// The program's start-up checks and its title screen, through the real binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace {

using scenario::CompareWithGolden;
using scenario::Play;

// The message goes to standard output with exit code 1 and the error stream stays empty, so a
// failed start-up check can be told from a refused option or key script, which ends with code 2
// and writes to the error stream.
TEST(StartUp, MissingHelpFileStopsBeforeGraphics) {
    scenario::Game game;
    game.WithHelpFile = false;
    const scenario::Run run = Play(game);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Output, "Soubor RUBAVEC.HLP musí být na aktuálním direktoráři !\n");
    EXPECT_EQ(run.Errors, "") << "there was no screen to write";
    EXPECT_FALSE(std::filesystem::exists(run.Screenshot)) << "graphics must not have started";
}

TEST(StartUp, UnsupportedAdapterIsRefusedAfterGraphicsClose) {
    // Each adapter gets a fresh game and run, so one refusal cannot affect the next. A refusal
    // still exits with 0, which leaves the printed message as the only sign of it.
    for (const char* adapter : {"cga", "ibm8514", "att400", "pc3270"}) {
        scenario::Game game;
        game.Options = {std::string("--adapter=") + adapter};
        const scenario::Run run = Play(game);
        EXPECT_EQ(run.ExitCode, 0) << adapter;
        EXPECT_EQ(run.Output, "Na vašem grafickém adapteru nelze program spustit\n") << adapter;
    }
}

TEST(StartUp, MissingFontFileIsReported) {
    scenario::Game game;
    game.WithFont = false;
    const scenario::Run run = Play(game);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Output, "Chyba při nahrání fontu: Soubor nenalezen.\n");
    EXPECT_EQ(run.Errors, "") << "there was no screen to write";
}

TEST(StartUp, FirstMenuOpensTheHelpContentsOnce) {
    scenario::Game game;  // no keys: the contents page waits until the script's end
    const scenario::Run run = Play(game);
    // With no keys to read, the run ends with code 3 while the contents page is still showing, so
    // that page is what the screenshot holds.
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(CompareWithGolden(run.Screenshot, "scenario_help_contents"), "");
}

TEST(StartUp, TitleAndMenuOnEachAdapter) {
    for (const char* adapter : {"vga", "ega", "herc", "mcga", "egamono"}) {
        scenario::Game game;
        // The help contents open before the menu, so one Esc is needed to reach it. The script
        // then runs out, which ends the run with code 3 and leaves the menu in the screenshot.
        game.Keys = "Esc  # leave the contents page";
        game.Options = {std::string("--adapter=") + adapter};
        const scenario::Run run = Play(game);
        EXPECT_EQ(run.ExitCode, 3) << adapter;
        EXPECT_EQ(run.Errors, "key script ended\n") << adapter;
        // Each adapter has its own reference picture, such as scenario_menu_herc for "herc".
        EXPECT_EQ(CompareWithGolden(run.Screenshot, std::string("scenario_menu_") + adapter), "");
    }
}

TEST(StartUp, BadKeyScriptIsRefusedWithItsLine) {
    scenario::Game game;
    game.Keys = "Esc\nEnter Bogus\n";
    const scenario::Run run = Play(game);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Errors.find("line 2"), std::string::npos) << run.Errors;
    EXPECT_NE(run.Errors.find("Bogus"), std::string::npos) << run.Errors;
}

// Each file the program is told to write is opened before the game starts, so one that cannot
// be written ends the run at once with its reason, and nothing else is written.
TEST(StartUp, OutputFileThatCannotBeWrittenEndsTheRunBeforeTheGame) {
    // Option keeps its equals sign so that Path can be appended directly; What and Reason are the
    // parts of the error message that vary.
    struct Case {
        std::string Option, What, Path, Reason;
    };
    // The paths fail in three ways: a missing parent folder, a directory in place of a file, and a
    // plain file, keys.txt, used as a folder.
    const Case cases[] = {
        {"--record=", "game record", "no/such/folder/game.record", "No such file or directory"},
        {"--screenshot=", "screenshot", "no/such/folder/shot.png", "No such file or directory"},
        {"--screenshot=", "screenshot", ".", "Is a directory"},
        {"--screenshot=", "screenshot", "keys.txt/shot.png", "Not a directory"},
        {"--record-keys=", "key recording", "no such folder/session.keys",
         "No such file or directory"},
        {"--record-keys=", "key recording", ".", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Option + c.Path);
        scenario::Game game;
        game.Keys = "Esc";
        game.Options = {c.Option + c.Path};
        const scenario::Run run = Play(game);
        EXPECT_EQ(run.ExitCode, 2);
        // The whole text is compared. For the third case it reads: rubavec: cannot write the
        // screenshot '.': Is a directory.
        EXPECT_EQ(run.Errors,
                  "rubavec: cannot write the " + c.What + " '" + c.Path + "': " + c.Reason + "\n");
        EXPECT_EQ(run.Output, "") << "the game started";
        EXPECT_FALSE(std::filesystem::exists(run.Screenshot)) << "the game started";
        EXPECT_FALSE(std::filesystem::exists(run.Record)) << "the game started";
    }
}

}  // namespace
