#include "platform/headless/headless.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/options.h"
#include "platform/png.h"
#include "platform/speaker.h"

namespace {

namespace fs = std::filesystem;

fs::path TempPath(const std::string& name) {
    return fs::temp_directory_path() /
           ("rubavec_headless_" + std::to_string(::getpid()) + "_" + name);
}

void StartVga() {
    platform::headless::UseHeadless();
    int16_t driver = platform::VGA, mode = 0;
    platform::InitGraph(driver, mode, "");
}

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

TEST(Headless, ShotTokenSavesTheScreenAtThatPoint) {
    const fs::path first = TempPath("first.png"), second = TempPath("second.png");
    StartVga();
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

TEST(Headless, UseHeadlessStartsAfresh) {
    StartVga();
    std::string error;
    ASSERT_TRUE(platform::headless::LoadKeyScript("Esc Enter", error));
    platform::BiosKeyWaiting();
    platform::Pause(100);
    platform::SoundOn(500);
    platform::headless::UseHeadless();
    EXPECT_EQ(platform::headless::Headless.Now, 0u);
    EXPECT_TRUE(platform::headless::Headless.ToneLog.empty());
    EXPECT_TRUE(platform::Keyboard.Buffer.empty());
    EXPECT_TRUE(platform::headless::ScriptDry());
}

TEST(Headless, KeyBufferHoldsFifteenKeys) {
    platform::headless::UseHeadless();
    for (int i = 0; i < 20; ++i) platform::PushBiosKey(static_cast<uint8_t>('a' + i), 0);
    EXPECT_EQ(platform::Keyboard.Buffer.size(), platform::KeyBufferSize);
    EXPECT_EQ(platform::Keyboard.Buffer.back().Char, 'a' + 14);
}

TEST(HeadlessDeathTest, CtrlBreakAtTheConsolePromptEnds) {
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0 || dup2(fds[0], STDIN_FILENO) < 0) std::_Exit(1);
            platform::ReadConsoleFromStdin();
            // Breaks as soon as the console has taken over Ctrl-Break for its read.
            std::thread([] {
                struct sigaction current {};
                do {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    sigaction(SIGINT, nullptr, &current);
                } while (current.sa_handler == SIG_DFL);
                kill(getpid(), SIGINT);
            }).detach();
            std::string line;
            platform::ReadConsoleLine(line);
            std::_Exit(1);
        },
        testing::ExitedWithCode(platform::BreakExitCode), "");
}

}  // namespace
