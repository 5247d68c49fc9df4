// What the program writes, through the real binary: a write that fails is said and makes the
// exit code non-zero, and nothing is removed in its place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;
using scenario::Play;

// A folder of its own for the files a test names outside the game's scratch folder.
class Outputs : public ::testing::Test {
  protected:
    void SetUp() override { Dir = scratch::Folder(); }
    // A device like /dev/full, where every write fails; only root can make one.
    std::string FullDevice(const std::string& name) {
        const fs::path path = Dir / name;
        if (mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) return "";
        return path.string();
    }
    fs::path Dir;
};

TEST_F(Outputs, WritesThatFailAreSaidAndEndTheRunWithCode5) {
    const std::string record = FullDevice("record"), shot = FullDevice("shot");
    if (record.empty()) GTEST_SKIP() << "only root can make a device node";
    scenario::Game game;
    game.Keys = "Esc \"o\" wait:20000 Esc";  // a demo game, stopped, then the menu
    game.Options = {"--record=" + record, "--screenshot=" + shot};
    const scenario::Run run = Play(game);
    EXPECT_EQ(run.ExitCode, 5);
    EXPECT_EQ(run.Errors, "rubavec: cannot write the game record '" + record +
                              "': No space left on device\n"
                              "rubavec: cannot write the screenshot '" +
                              shot + "': No space left on device\nkey script ended\n");
    EXPECT_TRUE(fs::is_character_file(record));
    EXPECT_TRUE(fs::is_character_file(shot));
}

// A shot: outside the folder or over a file that is no picture is refused, and the run tells.
TEST_F(Outputs, ScriptShotsOutsideTheFolderOrOverOtherFilesAreRefused) {
    scenario::Game game;
    game.Keys = "Esc shot:" + (Dir / "outside.png").string() + " shot:keys.txt shot:menu.png";
    const scenario::Run run = Play(game);
    EXPECT_EQ(run.ExitCode, 5);
    EXPECT_EQ(run.Errors, "rubavec: cannot write the screenshot '" +
                              (Dir / "outside.png").string() +
                              "': outside the folder the program was started in and "
                              "--shot-folder\nrubavec: cannot write the screenshot 'keys.txt': a "
                              "file that is not a PNG picture\nkey script ended\n");
    EXPECT_FALSE(fs::exists(Dir / "outside.png"));
    EXPECT_TRUE(fs::exists(run.Screenshot.parent_path() / "menu.png"));
    EXPECT_EQ(scenario::ReadFile(run.Screenshot.parent_path() / "keys.txt"), game.Keys);
}

// One file named for two of the files is refused before anything is written; the harness
// names keys.txt, record.txt and screen.png.
TEST_F(Outputs, OneFileForTwoOfTheFilesIsRefused) {
    std::ofstream(Dir / "real.txt") << "kept";
    fs::create_symlink(Dir / "real.txt", Dir / "link.txt");
    const std::string real = (Dir / "real.txt").string(), link = (Dir / "link.txt").string();
    struct Case {
        std::vector<std::string> Options;
        std::string Error;  // "": the run goes on
    };
    const Case cases[] = {
        {{"--record-keys=record.txt"}, "--record and --record-keys name one file: 'record.txt'"},
        {{"--screenshot=./record.txt"},
         "--record and --screenshot name one file: 'record.txt' and './record.txt'"},
        {{"--record-keys=keys.txt"}, "--keys and --record-keys name one file: 'keys.txt'"},
        {{"--record=" + real, "--screenshot=" + link},
         "--record and --screenshot name one file: '" + real + "' and '" + link + "'"},
        {{"--record=/dev/null", "--record-keys=/dev/null", "--screenshot=/dev/null"}, ""},
    };
    for (const Case& c : cases) {
        scenario::Game game;
        game.Keys = "Esc";
        game.Options = c.Options;
        const scenario::Run run = Play(game);
        const fs::path folder = run.Screenshot.parent_path();
        SCOPED_TRACE(c.Options.front());
        if (c.Error.empty()) {
            EXPECT_EQ(run.ExitCode, 3);
            continue;
        }
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.Errors, "rubavec: " + c.Error + "\n");
        EXPECT_EQ(scenario::ReadFile(folder / "keys.txt"), "Esc");
        EXPECT_FALSE(fs::exists(folder / "record.txt"));
        EXPECT_EQ(scenario::ReadFile(real), "kept");
    }
}

}  // namespace
