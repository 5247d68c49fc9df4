// Files the program writes: made beside their target and renamed over it when complete, every
// write checked, a failure said once and counted in the exit code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/datadir.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/keyscript.h"
#include "platform/options.h"
#include "platform/png.h"
#include "platform/record.h"
#include "platform/reset.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

// While it holds, no file grows past the limit, as on a full disk: a write there fails.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &kept_);
        rlimit limit = kept_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &kept_); }

  private:
    rlimit kept_{};
};

// Standard error into a string: gtest's own capture is a file, which the limit would cut.
class CapturedErrors {
  public:
    CapturedErrors() : kept_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(kept_); }
    std::string Text() const { return text_.str(); }

  private:
    std::stringstream text_;
    std::streambuf* kept_;
};

class OutputFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetMachine();
        Dir = scratch::Folder();
    }
    void TearDown() override {
        platform::ResetMachine();
        fs::remove_all(Dir);
    }
    std::string Path(const std::string& name) const { return (Dir / name).string(); }
    static std::string Contents(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static void Put(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // The names in the folder: a temporary file left behind shows here.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path Dir;
};

TEST_F(OutputFiles, WholeFileTakesTheTargetsPlaceOnlyWhenComplete) {
    std::string error;
    Put(Dir / "shot.png", "old");
    EXPECT_TRUE(platform::WriteWholeFile(Path("shot.png"), "new", error)) << error;
    EXPECT_EQ(Contents(Dir / "shot.png"), "new");

    // A link planted at the target is replaced; the file it names is not written through it.
    Put(Dir / "profile", "keep me");
    fs::create_symlink(Dir / "profile", Dir / "link.png");
    EXPECT_TRUE(platform::WriteWholeFile(Path("link.png"), "picture", error)) << error;
    EXPECT_FALSE(fs::is_symlink(Dir / "link.png"));
    EXPECT_EQ(Contents(Dir / "link.png"), "picture");
    EXPECT_EQ(Contents(Dir / "profile"), "keep me");

    // A full disk: the earlier file stays as it was, and nothing is left beside it.
    {
        const FileSizeLimit limit(4);
        EXPECT_FALSE(platform::WriteWholeFile(Path("shot.png"), "longer than four", error));
    }
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(Contents(Dir / "shot.png"), "new");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"link.png", "profile", "shot.png"}));
}

// A pipe or a device is written in place and never removed; other kinds are refused.
TEST_F(OutputFiles, TargetsThatAreNotRegularFiles) {
    fs::create_directory(Dir / "folder");
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    const bool root = geteuid() == 0;
    // A device like /dev/full, where every write fails, made here so that nothing else is at risk.
    if (root) {
        ASSERT_EQ(mknod(Path("full").c_str(), S_IFCHR | 0600, makedev(1, 7)), 0);
    }
    struct Case {
        std::string Target;
        bool Written;
        std::string Error;
    };
    std::vector<Case> cases = {
        {Path("folder"), false, "Is a directory"},
        {Path("pipe"), false, "No such device or address"},  // nobody reads it: no hang
        {"/dev/null", true, ""},
    };
    if (root) cases.push_back({Path("full"), false, "No space left on device"});
    // A file the user may not write is kept, though its folder would let it be replaced (root
    // may write any file).
    Put(Dir / "kept.png", "kept");
    fs::permissions(Dir / "kept.png", fs::perms::owner_read);
    if (!root) cases.push_back({Path("kept.png"), false, "Permission denied"});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(platform::WriteWholeFile(c.Target, "bytes", error), c.Written) << c.Target;
        EXPECT_EQ(error, c.Error) << c.Target;
    }
    EXPECT_TRUE(fs::is_directory(Dir / "folder"));
    EXPECT_TRUE(fs::is_fifo(Dir / "pipe"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    if (root) {
        EXPECT_TRUE(fs::is_character_file(Dir / "full"));
    }
    EXPECT_EQ(Contents(Dir / "kept.png"), "kept");
    EXPECT_EQ(Entries().size(), root ? 4u : 3u) << "a temporary file was left";
}

// The record and the key recording grow at their place; on a full disk they keep the whole
// lines written before, one line says so, and the exit code tells of it.
TEST_F(OutputFiles, GrowingFilesKeepTheirWholeLinesAndTellOfTheFirstFailure) {
    std::string error;
    ASSERT_TRUE(platform::OpenRecord(Path("game.record")));
    ASSERT_TRUE(platform::OpenKeyRecord(Path("session.keys"), error)) << error;
    const size_t header = Contents(Dir / "session.keys").size();
    platform::RecordEvent("game 5 1");
    EXPECT_EQ(Contents(Dir / "game.record"), "game 5 1\n") << "readable while the game runs";
    const CapturedErrors errors;
    {
        const FileSizeLimit limit(30);  // room for two throws and part of a third
        for (int i = 0; i < 5; ++i) platform::RecordEvent("throw 1 6");
    }
    {
        const FileSizeLimit limit(header + 20);
        for (int i = 0; i < 5; ++i) platform::RecordSeed(4000000000u);
    }
    platform::RecordEvent("end finished");  // the disk has room again: the record stays cut
    platform::RecordSeed(1);
    platform::CloseRecord();
    platform::CloseKeyRecord();
    EXPECT_EQ(errors.Text(), "rubavec: cannot write the game record '" + Path("game.record") +
                                 "': File too large\nrubavec: cannot write the key recording '" +
                                 Path("session.keys") + "': File too large\n");
    EXPECT_EQ(Contents(Dir / "game.record"), "game 5 1\nthrow 1 6\nthrow 1 6\n");
    EXPECT_EQ(Contents(Dir / "session.keys").substr(header), "seed:4000000000\n");
    EXPECT_EQ(platform::WriteFailures.Failures, 2);
    struct Code {
        int Given, Ends;
    };
    for (const Code c :
         {Code{0, 5}, Code{3, 5}, Code{4, 4}, Code{1, 1}, Code{2, 2}, Code{255, 255}})
        EXPECT_EQ(platform::ExitCodeAfterWrites(c.Given), c.Ends) << c.Given;
    platform::WriteFailures = {};
    EXPECT_EQ(platform::ExitCodeAfterWrites(0), 0);
}

TEST_F(OutputFiles, ScreenshotThatCannotBeWrittenKeepsTheEarlierOne) {
    platform::headless::UseHeadless();
    int16_t driver = platform::VGA, mode = 0;
    platform::InitGraph(driver, mode, "");
    platform::SaveScreenshot(Path("end.png"));
    const std::string earlier = Contents(Dir / "end.png");
    ASSERT_FALSE(earlier.empty());
    platform::SetFillStyle(platform::SolidFill, 4);
    platform::Bar(0, 0, 639, 479);
    const CapturedErrors errors;
    {
        const FileSizeLimit limit(earlier.size() / 2);
        platform::SaveScreenshot(Path("end.png"));
    }
    EXPECT_EQ(errors.Text(),
              "rubavec: cannot write the screenshot '" + Path("end.png") + "': File too large\n");
    EXPECT_EQ(Contents(Dir / "end.png"), earlier);
    EXPECT_EQ(platform::WriteFailures.Failures, 1);
    EXPECT_EQ(Entries(), std::vector<std::string>{"end.png"});
}

// A key script may write its pictures in the folder the program was started in and below it, or
// in the one --shot-folder names, and only over a PNG picture.
TEST_F(OutputFiles, ScriptShotsStayInTheirFoldersAndOffFilesThatAreNoPictures) {
    fs::create_directories(Dir / "start" / "sub");
    fs::create_directories(Dir / "shots");
    Put(Dir / "start" / "profile", "PATH=...");
    Put(Dir / "start" / "old.png", "\x89PNG\r\n\x1a\n...");
    fs::create_symlink(Dir / "start" / "profile", Dir / "start" / "link.png");
    fs::create_symlink(Dir, Dir / "start" / "up");
    const fs::path kept = fs::current_path();
    fs::current_path(Dir / "start");
    const std::string outside = "outside the folder the program was started in and --shot-folder";
    const std::string notPng = "a file that is not a PNG picture";
    struct Case {
        std::string Path, ShotFolder, Refusal;
    };
    const Case cases[] = {
        {"a.png", "", ""},
        {"sub/a.png", "", ""},
        {(Dir / "start" / "sub" / "a.png").string(), "", ""},
        {"old.png", "", ""},
        {"../a.png", "", outside},
        {"sub/../../a.png", "", outside},
        {"up/a.png", "", outside},  // a link out of the folder
        {(Dir / "shots" / "a.png").string(), "", outside},
        {(Dir / "shots" / "a.png").string(), "../shots", ""},
        {(Dir / "shots" / "a.png").string(), (Dir / "shots").string(), ""},
        {"profile", "", notPng},
        {"link.png", "", notPng},
        {"sub", "", notPng},
        {"none/a.png", "", "No such file or directory"},
    };
    for (const Case& c : cases) {
        platform::Settings.ShotFolder = c.ShotFolder;
        EXPECT_EQ(platform::ScriptShotRefusal(c.Path), c.Refusal) << c.Path << " " << c.ShotFolder;
    }
    fs::current_path(kept);
}

// A screenshot is checked at the start where it will be written at the end: beside its place,
// so a file in a folder that takes no new file cannot be replaced (root may write anywhere).
TEST_F(OutputFiles, ScreenshotPlaceIsCheckedForTheFileMadeBesideIt) {
    fs::create_directory(Dir / "locked");
    Put(Dir / "locked" / "end.png", "old");
    fs::permissions(Dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    const bool allowed = platform::CanWriteLater(Path("locked/end.png"), error);
    fs::permissions(Dir / "locked", fs::perms::owner_all);
    if (geteuid() == 0) GTEST_SKIP() << "root may write in any folder";
    EXPECT_FALSE(allowed);
    EXPECT_EQ(error, "Permission denied");
    EXPECT_TRUE(platform::CanWriteLater("/dev/null", error)) << "a device is written in place";
}

}  // namespace
