// An installed copy of the program, moved away from where it was installed: started from any
// folder it finds its data files from its own directory, and the files the user names stay
// in the folder where it was started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

struct Installed : ::testing::Test {
    static inline fs::path Root;  // every tree of the suite
    static inline fs::path Tree;  // the installed copy, moved

    static void SetUpTestSuite() {
        Root = fs::temp_directory_path() / ("rubavec-install-" + std::to_string(getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root);
        const std::string command = std::string(RUBAVEC_CMAKE_COMMAND) + " --install " +
                                    RUBAVEC_BINARY_DIR + " --prefix " + (Root / "prefix").string() +
                                    " >" + (Root / "install.log").string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Tree = Root / "moved";
        fs::rename(Root / "prefix", Tree);
    }
    static void TearDownTestSuite() {
        if (!::testing::UnitTest::GetInstance()->Failed()) fs::remove_all(Root);
    }
};

TEST_F(Installed, StartsFromAnyFolderAndWritesWhereItWasStarted) {
    scenario::Game game;
    game.Binary = Tree / "bin" / "rubavec";
    game.WithHelpFile = false;
    game.WithFont = false;
    game.Keys = "Esc shot:menu.png";
    const scenario::Run run = scenario::Play(game);
    EXPECT_EQ(run.ExitCode, 3) << run.Output << run.Errors;
    EXPECT_EQ(run.Errors, "key script ended\n");
    EXPECT_EQ(scenario::CompareWithGolden(run.Screenshot, "scenario_menu_vga"), "");
    EXPECT_TRUE(fs::exists(run.Screenshot.parent_path() / "menu.png"));
    EXPECT_FALSE(fs::exists(Tree / "share" / "rubavec" / "menu.png"));
    EXPECT_FALSE(fs::exists(Tree / "share" / "rubavec" / "screen.png"));
}

// A path from the root is not taken as one from the folder the program was started in.
TEST_F(Installed, AnAbsoluteScreenshotPathIsKeptAsGiven) {
    const fs::path shot = scratch::Folder() / "end.png";
    scenario::Game game;
    game.Binary = Tree / "bin" / "rubavec";
    game.WithHelpFile = false;
    game.WithFont = false;
    game.Keys = "Esc";
    game.Options = {"--screenshot=" + shot.string()};
    const scenario::Run run = scenario::Play(game);
    EXPECT_EQ(run.ExitCode, 3) << run.Output << run.Errors;
    EXPECT_EQ(scenario::CompareWithGolden(shot, "scenario_menu_vga"), "");
}

// The installed help file is swapped for a broken one, so the first screen tells which folder's
// files the program read: the help contents page, or the help error box.
TEST_F(Installed, CurrentFolderComesFirstAndNeitherPlaceGivesTheMessage) {
    struct Case {
        const char* Name;
        bool HelpHere, FontHere;  // in the folder it is started in
        bool FontInstalled;
        std::string Output;           // empty: the game starts
        bool ContentsShown;           // the good help file was read
        bool HelpFolderHere = false;  // a folder named as the help file, in its place
    };
    const Case cases[] = {
        {"only the help file here: both installed ones", true, false, true, "", false},
        {"both files here: these", true, true, true, "", true},
        {"a folder named as the help file is none: both installed ones", false, true, true, "",
         false, true},
        {"neither place holds both", false, false, false,
         "Soubor RUBAVEC.HLP musí být na aktuálním direktoráři !\n", false},
    };
    for (const Case& c : cases) {
        const fs::path tree = Root / ("variant-" + std::to_string(&c - cases));
        fs::copy(Tree, tree, fs::copy_options::recursive);
        const fs::path data = tree / "share" / "rubavec";
        fs::copy_file(
            fs::path(RUBAVEC_SOURCE_DIR) / "tests" / "fixtures" / "help_index_past_end.hlp",
            data / "RUBAVEC.HLP", fs::copy_options::overwrite_existing);
        if (!c.FontInstalled) fs::remove(data / "FONTCS.EGA");
        scenario::Game game;
        game.Binary = tree / "bin" / "rubavec";
        game.WithHelpFile = c.HelpHere;
        game.WithFont = c.FontHere;
        if (c.HelpFolderHere) game.Folders = {"RUBAVEC.HLP"};
        const scenario::Run run = scenario::Play(game);
        EXPECT_EQ(run.Output, c.Output) << c.Name;
        EXPECT_EQ(run.ExitCode, c.Output.empty() ? 3 : 1) << c.Name;
        if (c.Output.empty()) {
            const bool contents =
                scenario::CompareWithGolden(run.Screenshot, "scenario_help_contents").empty();
            EXPECT_EQ(contents, c.ContentsShown) << c.Name;
        }
    }
}

}  // namespace
