/*
 * Plays one scripted game per call in a child process and gathers what it left behind. Play lays
 * the key script, standard input and wanted data files in a new numbered folder, then forks. The
 * child enters that folder, redirects its three standard streams to files there and becomes the
 * game, while the parent polls for its end and reads the files back into a Run. The folders share
 * a root named by process id, which keeps concurrent test processes apart.
 */
#include "harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/graph.h"
#include "support/golden.h"

namespace scenario {

namespace fs = std::filesystem;

namespace {

constexpr int TimeLimitSeconds = 120;

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

fs::path ScratchRoot() {
    return fs::temp_directory_path() / ("rubavec-scenario-" + std::to_string(getpid()));
}

// The scratch folders go when every test has passed; otherwise they stay to be looked at.
class RemoveScratch : public ::testing::Environment {
  public:
    void TearDown() override {
        if (!::testing::UnitTest::GetInstance()->Failed()) fs::remove_all(ScratchRoot());
    }
};
const auto* const Scratch = ::testing::AddGlobalTestEnvironment(new RemoveScratch);

fs::path ScratchFolder() {
    // Numbers each run within this process; clearing the folder first drops leftovers of an
    // earlier process that had the same id.
    static int counter = 0;
    fs::path folder = ScratchRoot() / std::to_string(++counter);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

}  // namespace

Run Play(const Game& game) {
    const fs::path folder = ScratchFolder();
    const fs::path data = fs::path(RUBAVEC_SOURCE_DIR) / "data";
    if (game.WithHelpFile) fs::copy_file(data / "RUBAVEC.HLP", folder / "RUBAVEC.HLP");
    if (game.WithFont) fs::copy_file(data / "FONTCS.EGA", folder / "FONTCS.EGA");
    for (const std::string& name : game.Folders) fs::create_directories(folder / name);
    WriteFile(folder / "keys.txt", game.Keys);
    WriteFile(folder / "stdin.txt", game.Input);

    Run run;
    run.Screenshot = folder / "screen.png";
    run.Record = folder / "record.txt";
    // The child changes folder before execv, so a relative Binary would be looked up from the
    // scratch folder.
    const fs::path binary =
        game.Binary.empty() ? fs::path(RUBAVEC_BINARY_DIR) / "rubavec" : game.Binary;
    std::vector<std::string> args = {binary, "--keys=keys.txt", "--screenshot=screen.png",
                                     "--record=record.txt"};
    if (game.Headless) args.insert(args.begin() + 1, "--headless");
    // The caller's options come last, after the default --screenshot, yet run.Screenshot keeps
    // naming screen.png.
    args.insert(args.end(), game.Options.begin(), game.Options.end());

    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int in = open("stdin.txt", O_RDONLY);
        const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    if (child < 0) {
        run.Errors = "cannot start the game\n";
        return run;
    }
    // Only a child that was reaped and exited gives an exit code; anything else stays -1.
    int status = 0;
    pid_t reaped = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TimeLimitSeconds);
    // WNOHANG gives 0 while the child runs, and an interrupted call is retried; any other error
    // ends the loop.
    while ((reaped = waitpid(child, &status, WNOHANG)) == 0 || (reaped < 0 && errno == EINTR)) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            reaped = waitpid(child, &status, 0);
            run.Errors = "killed after the time limit\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (reaped == child && WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
    run.Output = ReadFile(folder / "stdout.txt");
    // Appended, so a time limit message stays ahead of the game's own errors.
    run.Errors += ReadFile(folder / "stderr.txt");
    return run;
}

std::string CompareWithGolden(const fs::path& screenshot, const std::string& name) {
    return golden::CompareWithGolden(screenshot, name);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    // A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines.
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

}  // namespace scenario
