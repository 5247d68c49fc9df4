/*
 * These tests run the emulated PC without a screen and check how a run ends, what a screenshot
 * holds and what a fresh start clears. The platform keeps its state in globals, so tests begin
 * with UseHeadless, directly or through StartVga, to drop what an earlier one left. Tests in which
 * the program ends run their body in a child process through EXPECT_EXIT; the parent sees just the
 * exit code, the error output and the files written. Screenshots are therefore loaded back from
 * disk and judged by the colour index of the first pixel.
 */
#include "platform/headless/headless.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/options.h"
#include "platform/png.h"
#include "platform/random.h"
#include "platform/record.h"
#include "platform/signals.h"
#include "platform/speaker.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

fs::path TempPath(const std::string& name) {
    return scratch::Folder() / name;
}

// UseHeadless has to come first: it empties the display, so calling it after InitGraph would throw
// away the screen just opened.
void StartVga() {
    platform::headless::UseHeadless();
    int16_t driver = platform::VGA, mode = 0;
    platform::InitGraph(driver, mode, "");
}

// The bar of colour 4 covers the top left corner, so pixel 0 of the saved file proves that the
// picture was written after the drawing and not from a blank screen.
TEST(HeadlessDeathTest, DryScriptEndsWithScreenshotMessageAndExitCode3) {
    const fs::path shot = TempPath("dry.png");
    EXPECT_EXIT(
        {
            StartVga();
            platform::Settings.Screenshot = shot.string();
            platform::SetFillStyle(platform::SolidFill, 4);
            platform::Bar(0, 0, 9, 9);
            platform::BiosReadKey();  // nothing will ever come
        },
        testing::ExitedWithCode(platform::headless::ScriptEndExitCode), "key script ended");
    platform::Framebuffer loaded;
    ASSERT_TRUE(platform::LoadPng(shot.string(), loaded));
    EXPECT_EQ(loaded.Pixels[0], 4);
    fs::remove(shot);
}

TEST(HeadlessDeathTest, HaltWritesTheScreenshot) {
    const fs::path shot = TempPath("halt.png");
    EXPECT_EXIT(
        {
            StartVga();
            platform::Settings.Screenshot = shot.string();
            platform::Halt(7);
        },
        testing::ExitedWithCode(7), "");
    EXPECT_TRUE(fs::exists(shot));
    fs::remove(shot);
}

// SIGINT, SIGTERM and SIGHUP end the run at the next poll or pause as Halt does, screenshot
// written; a second signal before that ends it at once, without one.
TEST(HeadlessDeathTest, EndSignalsEndAtTheNextPollOrPause) {
    struct Case {
        int signal;
        int code;
        bool pause;  // comes during a timed pause rather than a wait for a key
        int signals;
    };
    // SIGTERM and SIGHUP exit with 128 plus the signal number, 128 + 15 = 143 and 128 + 1 = 129,
    // while SIGINT gives 255. The last case raises SIGTERM twice: the exit code is the same 143,
    // so the missing screenshot is what tells the two ways of ending apart.
    for (const Case c : {Case{SIGINT, 255, false, 1}, Case{SIGTERM, 143, false, 1},
                         Case{SIGHUP, 129, true, 1}, Case{SIGTERM, 143, true, 2}}) {
        SCOPED_TRACE(c.signal);
        const fs::path shot = TempPath("signal.png");
        // The _Exit(1) at the end of the body is reached only if no signal ended the run, and its
        // code matches none of the cases.
        EXPECT_EXIT(
            {
                StartVga();
                platform::Settings.Screenshot = shot.string();
                platform::CatchEndSignals();
                platform::SetFillStyle(platform::SolidFill, 4);
                platform::Bar(0, 0, 9, 9);
                for (int i = 0; i < c.signals; ++i) raise(c.signal);
                if (c.pause) platform::Pause(80);
                std::ignore = platform::BiosReadKey();
                std::_Exit(1);
            },
            testing::ExitedWithCode(c.code), "");
        platform::Framebuffer loaded;
        // Loading must fail when two signals were raised, so a leftover file of the same name
        // would break that case; hence the removal at the end of each round.
        EXPECT_EQ(platform::LoadPng(shot.string(), loaded), c.signals == 1);
        if (c.signals == 1) {
            EXPECT_EQ(loaded.Pixels[0], 4);
        }
        fs::remove(shot);
    }
}

// The first poll takes the first shot while the screen is still blank. The bar is drawn next,
// reading the key uses up Enter, and the last poll takes the second shot. Pixel 0 is thus 0 in one
// file and 2 in the other.
TEST(Headless, ShotTokenSavesTheScreenAtThatPoint) {
    const fs::path first = TempPath("first.png"), second = TempPath("second.png");
    StartVga();
    platform::Settings.ShotFolder = fs::temp_directory_path();
    std::string error;
    ASSERT_TRUE(platform::headless::LoadKeyScript(
        "shot:" + first.string() + " Enter shot:" + second.string(), error));
    platform::PollTick();
    platform::SetFillStyle(platform::SolidFill, 2);
    platform::Bar(0, 0, 0, 0);
    platform::BiosReadKey();
    platform::PollTick();
    platform::Framebuffer a, b;
    ASSERT_TRUE(platform::LoadPng(first.string(), a));
    ASSERT_TRUE(platform::LoadPng(second.string(), b));
    EXPECT_EQ(a.Pixels[0], 0);
    EXPECT_EQ(b.Pixels[0], 2);
    fs::remove(first);
    fs::remove(second);
}

// Whatever a test leaves in the emulated PC, the next one starts without it.
TEST(Headless, UseHeadlessStartsAfresh) {
    const fs::path record = TempPath("left.record");
    StartVga();
    std::string error;
    ASSERT_TRUE(platform::headless::LoadKeyScript("Esc Enter", error));
    // This poll moves Esc into the key buffer and leaves Enter in the script, so that both have
    // something to lose when UseHeadless runs.
    platform::BiosKeyWaiting();
    platform::Pause(100);
    platform::SoundOn(500);
    platform::PutPixel(3, 3, 14);
    int16_t bad = 42, mode = 0;
    platform::InitGraph(bad, mode, "");  // leaves an error for GraphResult
    platform::Settings.Mute = true;
    platform::SetMonoColour("amber");
    platform::SetFixedSeed(5);
    platform::Randomize();
    platform::AddMouseMotion(30, 0);
    platform::headless::OnScriptEnd = nullptr;
    platform::DosFile missing;
    platform::Assign(missing, "no such file");
    platform::Reset(missing);  // leaves an I/O code pending
    ASSERT_TRUE(platform::OpenRecord(record.string()));
    platform::Captured = platform::ConsoleCapture{true, "left"};
    platform::headless::Headless.LogTones = true;
    std::ostringstream terminal;
    // InitConsole may put its own buffer behind std::cout, so a known one is installed first.
    // UseHeadless has to give back exactly that one, not merely some working buffer.
    std::streambuf* const original = std::cout.rdbuf(terminal.rdbuf());
    platform::InitConsole();

    platform::headless::UseHeadless();
    EXPECT_EQ(std::cout.rdbuf(), terminal.rdbuf()) << "standard output given back";
    // The test's own stream buffer is a local, so std::cout must let go of it before the function
    // returns.
    std::cout.rdbuf(original);
    EXPECT_FALSE(platform::headless::Headless.LogTones);
    EXPECT_EQ(platform::headless::Headless.Now, 0u);
    EXPECT_TRUE(platform::headless::Headless.ToneLog.empty());
    EXPECT_TRUE(platform::Keyboard.Buffer.empty());
    EXPECT_TRUE(platform::headless::ScriptDry());
    EXPECT_TRUE(platform::Display.Pixels.empty());
    EXPECT_FALSE(platform::Display.Dirty);
    EXPECT_EQ(platform::GraphResult(), platform::grOk);
    EXPECT_FALSE(platform::Settings.Mute);
    EXPECT_EQ(platform::MonoColour.B, 0xFF);
    EXPECT_EQ(platform::RandSeed, 0u);
    EXPECT_EQ(platform::Mouse.MickeysX, 0);
    EXPECT_TRUE(platform::headless::OnScriptEnd);
    EXPECT_EQ(platform::IOResult(), 0);
    // An event sent after the restart must not reach the old file. The size of 0 also shows that
    // none of the steps above wrote to it.
    platform::RecordEvent("after");
    EXPECT_EQ(fs::file_size(record), 0u) << "the record was closed";
    EXPECT_FALSE(platform::Captured.Enabled);
    EXPECT_TRUE(platform::Captured.Text.empty());
    // With the fixed seed still in force this call would set RandSeed to 5 again.
    platform::Randomize();
    EXPECT_NE(platform::RandSeed, 5u) << "the fixed seed is forgotten";
    fs::remove(record);
}

TEST(Headless, KeyBufferHoldsFifteenKeys) {
    platform::headless::UseHeadless();
    // Of the 20 keys 'a' to 't' the first fifteen stay and the later ones are dropped, so the last
    // in the buffer is 'a' + 14 = 'o'.
    for (int i = 0; i < 20; ++i) platform::PushBiosKey(static_cast<uint8_t>('a' + i), 0);
    EXPECT_EQ(platform::Keyboard.Buffer.size(), platform::KeyBufferSize);
    EXPECT_EQ(platform::Keyboard.Buffer.back().Char, 'a' + 14);
}

// Ctrl-Break at the prompt, and the other signals that end the program, end the read too.
TEST(HeadlessDeathTest, CtrlBreakAtTheConsolePromptEnds) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // The child reads from a pipe whose write end it keeps open itself, so the read neither
        // gets data nor meets the end of the input. Only the signal can finish it.
        EXPECT_EXIT(
            {
                int fds[2];
                if (pipe(fds) != 0 || dup2(fds[0], STDIN_FILENO) < 0) std::_Exit(1);
                platform::ReadConsoleFromStdin();
                // Breaks as soon as the console has taken over the signal for its read.
                std::thread([signal] {
                    struct sigaction current {};
                    // A signal sent while the default action is still set would kill the child
                    // outright, and ExitedWithCode does not accept death by signal. The thread
                    // therefore asks every millisecond until another handler is in place.
                    do {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        sigaction(signal, nullptr, &current);
                    } while (current.sa_handler == SIG_DFL);
                    kill(getpid(), signal);
                }).detach();
                std::string line;
                platform::ReadConsoleLine(line);
                std::_Exit(1);
            },
            testing::ExitedWithCode(platform::SignalExitCode(signal)), "");
    }
}

}  // namespace
