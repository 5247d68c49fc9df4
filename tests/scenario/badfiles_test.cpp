// Broken, short, missing and unreadable data files, through the real binary: each gives its
// console message or help error box and its exit code, never a crash, a hang or a garbled
// screen. Many runs go side by side, each in its own scratch folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "platform/codepage.h"
#include "platform/graph.h"
#include "platform/png.h"
#include "support/golden.h"

namespace {

namespace fs = std::filesystem;
using platform::operator""_k;
using scenario::ReadFile;

constexpr int TimeLimitSeconds = 60;

const fs::path Data = fs::path(RUBAVEC_SOURCE_DIR) / "data";
const fs::path Fixtures = fs::path(RUBAVEC_SOURCE_DIR) / "tests" / "fixtures";

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One run of the game: its folder is prepared by the caller, the outcome filled in here.
struct Job {
    fs::path Folder;
    std::string Keys;
    std::string Adapter = "vga";
    // Outcome.
    int ExitCode = -1;
    std::string Ending;  // "" for a normal exit, else how the run was stopped
    std::string Output, Errors;
};

fs::path ScratchRoot() {
    return fs::temp_directory_path() / ("rubavec-badfiles-" + std::to_string(getpid()));
}

// The scratch folders go when every test has passed; otherwise they stay to be looked at.
class RemoveScratch : public ::testing::Environment {
  public:
    void TearDown() override {
        if (!::testing::UnitTest::GetInstance()->Failed()) fs::remove_all(ScratchRoot());
    }
};
const auto* const Scratch = ::testing::AddGlobalTestEnvironment(new RemoveScratch);

// A fresh scratch folder; the data files are added by the caller.
fs::path NewFolder(const std::string& name) {
    const fs::path folder = ScratchRoot() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

pid_t Start(const Job& job) {
    WriteFile(job.Folder / "keys.txt", job.Keys);
    const std::string binary = (fs::path(RUBAVEC_BINARY_DIR) / "rubavec").string();
    const pid_t child = fork();
    if (child != 0) return child;
    if (chdir(job.Folder.c_str()) != 0) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    const std::string adapter = "--adapter=" + job.Adapter;
    execl(binary.c_str(), binary.c_str(), "--headless", "--keys=keys.txt", "--screenshot=end.png",
          adapter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

// Runs every job, as many at once as there are processors, each killed after the time limit.
void RunAll(std::vector<Job>& jobs) {
    const size_t parallel = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
    struct Running {
        size_t Index;
        pid_t Pid;
        std::chrono::steady_clock::time_point Deadline;
    };
    std::vector<Running> running;
    size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && running.size() < parallel) {
            running.push_back(
                {next, Start(jobs[next]),
                 std::chrono::steady_clock::now() + std::chrono::seconds(TimeLimitSeconds)});
            ++next;
        }
        bool reaped = false;
        for (size_t k = 0; k < running.size();) {
            Job& job = jobs[running[k].Index];
            int status = 0;
            // A failed fork gives no child to wait for.
            pid_t done = running[k].Pid < 0 ? -1 : waitpid(running[k].Pid, &status, WNOHANG);
            if (done == 0 && std::chrono::steady_clock::now() > running[k].Deadline) {
                kill(running[k].Pid, SIGKILL);
                done = waitpid(running[k].Pid, &status, 0);
                job.Ending = "hung: killed after " + std::to_string(TimeLimitSeconds) + " s";
            }
            if (done == 0) {
                ++k;
                continue;
            }
            if (done < 0) {
                job.Ending = "could not be started or waited for";
            } else if (WIFEXITED(status)) {
                job.ExitCode = WEXITSTATUS(status);
            }
            if (done > 0 && WIFSIGNALED(status) && job.Ending.empty())
                job.Ending = "crashed: signal " + std::to_string(WTERMSIG(status));
            job.Output = ReadFile(job.Folder / "stdout.txt");
            job.Errors = ReadFile(job.Folder / "stderr.txt");
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
            reaped = true;
        }
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool LoadScreen(const fs::path& path, platform::Framebuffer& screen) {
    return platform::LoadPng(path.string(), screen);
}

// Reads the characters of every text row off the screen with the shipped font: a cell's pixels
// that differ from the background colour are its glyph. Unknown glyphs read as '?'.
std::vector<std::string> ScreenText(const platform::Framebuffer& screen, uint8_t background) {
    const std::string font = ReadFile(Data / "FONTCS.EGA");
    std::vector<std::string> rows;
    for (int top = 0; top + 14 <= screen.Height; top += 14) {
        std::string row;
        for (int left = 0; left + 8 <= screen.Width; left += 8) {
            uint8_t cell[14] = {};
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 8; ++x)
                    if (screen.Pixels[(top + y) * screen.Width + left + x] != background)
                        cell[y] |= static_cast<uint8_t>(0x80 >> x);
            char found = '?';
            for (int code = 32; code < 32 + 256; ++code) {
                const int glyph = code % 256;
                if (std::equal(cell, cell + 14, font.begin() + 14 * glyph,
                               [](uint8_t p, char f) { return p == static_cast<uint8_t>(f); })) {
                    found = static_cast<char>(glyph);
                    break;
                }
            }
            row += found;
        }
        rows.push_back(row);
    }
    return rows;
}

const std::string ReadErrorBox("Chyba při čtení. Zmáčkněte ESC."_k);
constexpr uint8_t AlertBackground = 4;  // the help error box is white on red

bool ShowsText(const fs::path& picture, const std::string& text, uint8_t background) {
    platform::Framebuffer screen;
    if (!LoadScreen(picture, screen)) return false;
    for (const std::string& row : ScreenText(screen, background))
        if (row.find(text) != std::string::npos) return true;
    return false;
}

// How a run ended, for a failure message.
std::string Describe(const Job& job) {
    return job.Folder.filename().string() + ": exit " + std::to_string(job.ExitCode) + " " +
           job.Ending + " stdout '" + job.Output + "' stderr '" + job.Errors + "'";
}

// The run went on to wait for keys after the script: it started and did not crash.
std::string StartedAndEnded(const Job& job) {
    if (!job.Ending.empty() || job.ExitCode != 3 || job.Errors != "key script ended\n")
        return Describe(job);
    return "";
}

// Collects failures and reports the first few, so that thousands of runs stay readable.
struct Failures {
    std::vector<std::string> List;
    void Add(const std::string& what) {
        if (!what.empty()) List.push_back(what);
    }
    std::string Report() const {
        std::string text = std::to_string(List.size()) + " failing runs";
        for (size_t k = 0; k < List.size() && k < 10; ++k) text += "\n  " + List[k];
        return text;
    }
};

// The pages met by paging down from the contents page, and where each one's text ends in the
// file: a page shows whole when the file reaches its end.
std::vector<size_t> PageEnds(const std::string& help) {
    auto byte = [&](size_t at) { return static_cast<uint8_t>(help.at(at)); };
    auto word = [&](size_t at) { return static_cast<size_t>(byte(at) | byte(at + 1) << 8); };
    std::vector<size_t> ends;
    for (size_t topic = 1; topic != 0 && ends.size() < 100;) {
        const size_t base = word(4 * topic) | word(4 * topic + 2) << 16;
        size_t at = base + 3 + 4;
        at += 1 + 2 * byte(at);
        while (byte(at) != 0xFF) at += byte(at) == 0x01 ? 2 : 1;
        ends.push_back(at + 1);
        topic = word(base + 3 + 2);
    }
    return ends;
}

// RUBAVEC_BADFILES_ALL=1 tries every length of a file instead of a dense sample.
bool EveryLength() {
    const char* all = std::getenv("RUBAVEC_BADFILES_ALL");
    return all != nullptr && std::string(all) == "1";
}

// Every length up to the contents page's end and around each page's start (index entry,
// header, link targets) and end; every seventh length elsewhere.
std::vector<size_t> HelpLengths(const std::vector<size_t>& ends) {
    std::vector<size_t> lengths;
    for (size_t size = 0; size < ends.back(); ++size) {
        bool dense = EveryLength() || size < ends.front() || size % 7 == 0;
        for (size_t end : ends) dense = dense || (size + 4 >= end && size < end + 40);
        if (dense) lengths.push_back(size);
    }
    return lengths;
}

std::string PageDowns(size_t count) {
    std::string keys;
    for (size_t k = 0; k < count; ++k) keys += "PgDn ";
    return keys;
}

// The help file cut short: paging down from the contents page, each page shows as
// with the whole file until the page that the cut falls in, which gives the read error box;
// Esc then leaves the help and the menu is as always.
TEST(BadFiles, TruncatedHelpFileShowsItsPagesUpToTheReadErrorThenTheMenu) {
    const std::string help = ReadFile(Data / "RUBAVEC.HLP");
    const std::vector<size_t> ends = PageEnds(help);
    ASSERT_GT(ends.size(), 1u);
    ASSERT_EQ(ends.back(), help.size()) << "the last page paged to ends the file";

    // The whole file, with a picture of every page.
    Job whole;
    whole.Folder = NewFolder("help-whole");
    fs::copy_file(Data / "RUBAVEC.HLP", whole.Folder / "RUBAVEC.HLP");
    fs::copy_file(Data / "FONTCS.EGA", whole.Folder / "FONTCS.EGA");
    for (size_t page = 1; page <= ends.size(); ++page)
        whole.Keys +=
            "shot:page" + std::to_string(page) + ".png " + (page < ends.size() ? "PgDn " : "Esc");
    std::vector<Job> reference{whole};
    RunAll(reference);
    ASSERT_EQ(StartedAndEnded(reference[0]), "");
    ASSERT_EQ(golden::CompareWithGolden(whole.Folder / "page1.png", "scenario_help_contents"), "");
    ASSERT_FALSE(ShowsText(whole.Folder / "page1.png", ReadErrorBox, AlertBackground));

    // Page j (from 1) is the first whose end lies beyond the cut; the shots are the page
    // before it and page j itself.
    std::vector<Job> jobs;
    std::vector<size_t> failingPage, sizes;
    for (size_t size : HelpLengths(ends)) {
        const size_t j =
            static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), size) - ends.begin()) +
            1;
        Job job;
        job.Folder = NewFolder("help" + std::to_string(size));
        WriteFile(job.Folder / "RUBAVEC.HLP", std::string_view(help).substr(0, size));
        fs::create_symlink(Data / "FONTCS.EGA", job.Folder / "FONTCS.EGA");
        if (j > 1) job.Keys = PageDowns(j - 2) + "shot:before.png PgDn ";
        job.Keys += "shot:failed.png Esc";
        jobs.push_back(job);
        failingPage.push_back(j);
        sizes.push_back(size);
    }
    RunAll(jobs);

    Failures failures;
    for (size_t k = 0; k < jobs.size(); ++k) {
        const Job& job = jobs[k];
        const size_t j = failingPage[k];
        const size_t size = sizes[k];
        std::string problem = StartedAndEnded(job);
        if (problem.empty())
            problem = golden::CompareWithGolden(job.Folder / "end.png", "scenario_menu_vga");
        if (problem.empty() && j > 1)
            problem =
                golden::CompareShots(job.Folder / "before.png",
                                     whole.Folder / ("page" + std::to_string(j - 1) + ".png"));
        if (problem.empty() && !ShowsText(job.Folder / "failed.png", ReadErrorBox, AlertBackground))
            problem = "no read error box on page " + std::to_string(j);
        if (!problem.empty())
            failures.Add("size " + std::to_string(size) + ": " + problem);
        else
            fs::remove_all(job.Folder);
    }
    EXPECT_TRUE(failures.List.empty()) << failures.Report();
}

// Each glyph cut off whole and cut in half; with RUBAVEC_BADFILES_ALL=1 every length.
std::vector<size_t> FontLengths() {
    std::vector<size_t> lengths;
    for (size_t length = 0; length < 3584; ++length)
        if (EveryLength() || length % 14 == 0 || length % 14 == 7) lengths.push_back(length);
    return lengths;
}

TEST(BadFiles, TruncatedFontLoadsWithTheMissingGlyphsBlank) {
    const std::string font = ReadFile(Data / "FONTCS.EGA");
    ASSERT_EQ(font.size(), 3584u);
    // Each short font runs beside the same font padded with empty glyph rows to full length.
    std::vector<Job> jobs;
    const std::vector<size_t> lengths = FontLengths();
    for (size_t length : lengths) {
        for (bool padded : {false, true}) {
            Job job;
            job.Folder = NewFolder("font" + std::to_string(length) + (padded ? "p" : ""));
            std::string bytes = font.substr(0, length);
            if (padded) bytes.resize(font.size(), '\0');
            WriteFile(job.Folder / "FONTCS.EGA", bytes);
            fs::create_symlink(Data / "RUBAVEC.HLP", job.Folder / "RUBAVEC.HLP");
            job.Keys = "shot:first.png Esc";
            jobs.push_back(job);
        }
    }
    RunAll(jobs);

    Failures failures;
    for (size_t k = 0; k < lengths.size(); ++k) {
        const Job& shortRun = jobs[2 * k];
        const Job& paddedRun = jobs[2 * k + 1];
        std::string problem = StartedAndEnded(shortRun);
        if (problem.empty()) problem = StartedAndEnded(paddedRun);
        for (const char* shot : {"first.png", "end.png"})
            if (problem.empty())
                problem = golden::CompareShots(shortRun.Folder / shot, paddedRun.Folder / shot);
        if (!problem.empty()) {
            failures.Add("length " + std::to_string(lengths[k]) + ": " + problem);
        } else {
            fs::remove_all(shortRun.Folder);
            fs::remove_all(paddedRun.Folder);
        }
    }
    EXPECT_TRUE(failures.List.empty()) << failures.Report();
}

TEST(BadFiles, LongerFontUsesItsFirstGlyphs) {
    Job job;
    job.Folder = NewFolder("fontlong");
    WriteFile(job.Folder / "FONTCS.EGA", ReadFile(Data / "FONTCS.EGA") + std::string(700, '\xFF'));
    fs::copy_file(Data / "RUBAVEC.HLP", job.Folder / "RUBAVEC.HLP");
    job.Keys = "Esc";
    std::vector<Job> jobs{job};
    RunAll(jobs);
    EXPECT_EQ(StartedAndEnded(jobs[0]), "");
    EXPECT_EQ(golden::CompareWithGolden(job.Folder / "end.png", "scenario_menu_vga"), "");
}

struct Unopenable {
    const char* Name;  // the file in question; the other one is whole
    bool Unreadable;   // else a folder of that name
    std::string Message;
};

// Runs the game with one data file that cannot be opened: it says so and stops at once.
void ExpectStopWithMessage(const std::vector<Unopenable>& cases) {
    std::vector<Job> jobs;
    for (const Unopenable& c : cases) {
        Job job;
        job.Folder =
            NewFolder(std::string("open-") + c.Name + (c.Unreadable ? "-unreadable" : "-folder"));
        for (const char* name : {"RUBAVEC.HLP", "FONTCS.EGA"}) {
            const fs::path file = job.Folder / name;
            if (std::string(name) != c.Name) {
                fs::copy_file(Data / name, file);
            } else if (c.Unreadable) {
                fs::copy_file(Data / name, file);
                fs::permissions(file, fs::perms::none);
            } else {
                fs::create_directory(file);
            }
        }
        jobs.push_back(job);
    }
    RunAll(jobs);
    for (size_t k = 0; k < jobs.size(); ++k) {
        const Job& job = jobs[k];
        EXPECT_EQ(job.Ending, "") << cases[k].Name;
        EXPECT_EQ(job.ExitCode, 1) << Describe(job);
        EXPECT_EQ(job.Output, cases[k].Message) << cases[k].Name;
        EXPECT_EQ(job.Errors, "") << "a screenshot was asked for, but there was no screen";
        EXPECT_FALSE(fs::exists(job.Folder / "end.png"))
            << "graphics started for " << cases[k].Name;
    }
}

const std::string HelpMissing = "Soubor RUBAVEC.HLP musí být na aktuálním direktoráři !\n";
const std::string FontDenied = "Chyba při nahrání fontu: Soubor nelze přiřadit.\n";

TEST(BadFiles, FolderInPlaceOfAFileStopsWithItsMessage) {
    ExpectStopWithMessage({{"RUBAVEC.HLP", false, HelpMissing}, {"FONTCS.EGA", false, FontDenied}});
}

TEST(BadFiles, FileWithoutReadPermissionStopsWithItsMessage) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, who can read any file: a file without read permission "
                        "cannot be tried";
    ExpectStopWithMessage({{"RUBAVEC.HLP", true, HelpMissing}, {"FONTCS.EGA", true, FontDenied}});
}

// Crafted help files (tests/fixtures/README.md tells what each one holds), on a colour screen of
// each height and on the monochrome card. The box's text is read on the colour screens only:
// on two colours the red box and its white text are both lit.
TEST(BadFiles, CraftedHelpFilesGiveTheErrorBoxOrAPageAndTheMenuGoesOn) {
    struct Case {
        const char* Fixture;
        const char* Keys;
        std::vector<const char*> ErrorShots;  // pictures that must show the read error box
    };
    const std::vector<Case> cases = {
        {"help_index_past_end.hlp", "shot:a.png Esc", {"a.png"}},
        {"help_base_wraps.hlp", "shot:a.png Esc", {"a.png"}},
        {"help_far_neighbours.hlp",
         "PgDn shot:a.png Esc F1 PgUp shot:b.png Esc",
         {"a.png", "b.png"}},
        {"help_many_links.hlp",
         "End Down Down Down Down Down Down Down Down Down Down Right Enter Esc",
         {}},
        {"help_long_line.hlp", "Esc", {}},
        {"help_links_without_text.hlp", "Esc", {}},
    };
    std::vector<Job> jobs;
    std::vector<const Case*> caseOf;
    for (const char* adapter : {"vga", "ega", "herc"}) {
        for (const Case& c : cases) {
            Job job;
            job.Folder = NewFolder(std::string(adapter) + "-" + c.Fixture);
            fs::copy_file(Fixtures / c.Fixture, job.Folder / "RUBAVEC.HLP");
            fs::copy_file(Data / "FONTCS.EGA", job.Folder / "FONTCS.EGA");
            job.Keys = c.Keys;
            job.Adapter = adapter;
            jobs.push_back(job);
            caseOf.push_back(&c);
        }
    }
    RunAll(jobs);
    for (size_t k = 0; k < jobs.size(); ++k) {
        const Job& job = jobs[k];
        const std::string what = job.Adapter + " " + caseOf[k]->Fixture;
        EXPECT_EQ(StartedAndEnded(job), "") << what;
        EXPECT_EQ(golden::CompareWithGolden(job.Folder / "end.png", "scenario_menu_" + job.Adapter),
                  "")
            << what;
        if (job.Adapter == "herc") continue;
        for (const char* shot : caseOf[k]->ErrorShots)
            EXPECT_TRUE(ShowsText(job.Folder / shot, ReadErrorBox, AlertBackground))
                << what << " " << shot;
    }
}

}  // namespace
