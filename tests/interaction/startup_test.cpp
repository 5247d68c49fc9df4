// Screen start-up with the driver-directory prompt, and shut-down.
#include "screen/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "game/reset.h"
#include "interaction/dialogs.h"
#include "interaction/keys.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/mouse.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/hints.h"
#include "screen/windows.h"

using platform::operator""_k;

namespace {

// Ends without a separator, which the prompt test relies on.
const std::string FontDir = RUBAVEC_SOURCE_DIR "/data";
const std::string_view PromptText = " Zadejte novou cestu nebo < Ctrl-Break > pro přerušení : "_k;
const std::string Prompt(PromptText);

// Gives each test a headless VGA machine whose console output is captured from an empty text, so
// that tests can compare everything printed. A test may close the screen itself or leave that to
// TearDown.
class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        game::ResetAll();
        platform::headless::UseHeadless();
        // Start-up should read no key; if it did, the exception would fail the test instead of
        // leaving it waiting.
        platform::headless::OnScriptEnd = [] { throw std::runtime_error("waited for a key"); };
        platform::SetDetectedAdapter(platform::VGA);
        screen::FontSelector = 100;
        platform::InitConsole();
        platform::Captured = platform::ConsoleCapture{true, ""};
    }

    void TearDown() override {
        platform::Captured = platform::ConsoleCapture{};
        platform::headless::OnScriptEnd = nullptr;
        // RootWindow is null once a test has closed the screen, so it is not closed twice; it is
        // still set when an assertion ended the test early.
        if (screen::RootWindow) screen::CloseScreen();
    }
};

}  // namespace

// Two opens fail, and each failure prints the error and the prompt and takes one typed line. The
// third open succeeds. The two scripted lines are exactly enough: another prompt would meet the
// end of input and end the program.
TEST_F(Startup, PromptsForADriverDirectoryUntilGraphicsStart) {
    platform::headless::Headless.FailOpens = 2;
    platform::SetConsoleInput({"C:\\BGI", "/nowhere/bgi"});
    // Both differ from the values expected below, 7 and false, so the checks prove that start-up
    // sets them.
    screen::Cells.ForeColour = 3;  // start values come from the start-up
    screen::Cells.EscPressed = true;
    // Both are passed in and changed: Detect goes in, and the adapter found and its mode come out.
    int16_t driver = platform::Detect, mode = 0;
    // No trailing separator: one is added before the font file's name. The typed directories
    // hold no font: it is not read again.
    screen::InitScreen(driver, mode, FontDir);

    const std::string attempt = std::string(" Chyba BGI: -2\r\n") + Prompt;
    EXPECT_EQ(platform::Captured.Text, attempt + attempt);
    EXPECT_EQ(driver, platform::VGA);
    EXPECT_EQ(mode, platform::FindAdapter(platform::VGA)->Mode);
    EXPECT_EQ(screen::FontTable.size(), screen::FontBytes);
    // Cells are 8 by 14 pixels: 640 / 8 is 80 columns, and 480 / 14 is 34 rows with 4 pixel lines
    // left over.
    EXPECT_EQ(screen::ScreenColumns, 80);
    EXPECT_EQ(screen::ScreenRows, 34);

    EXPECT_EQ(screen::Cells.ForeColour, 7);
    EXPECT_EQ(screen::Cells.BackColour, 0);
    EXPECT_EQ(screen::Cells.CurrentItemAttr, 0x0F);
    EXPECT_TRUE(screen::Cells.TextCursorEnabled);
    EXPECT_FALSE(screen::Cells.TextCursorShown);
    EXPECT_FALSE(screen::Cells.EscPressed);
    EXPECT_EQ(screen::CursorColumn(), 1);
    EXPECT_EQ(screen::CursorRow(), 1);
    EXPECT_EQ(screen::Hints.HintDepth, 0);
    ASSERT_NE(screen::RootWindow, nullptr);
    EXPECT_EQ(screen::CurrentWindow, screen::RootWindow);
    // The root is both the top of the stack and its bottom, so exactly one window is open.
    EXPECT_EQ(screen::WindowStack.get(), screen::RootWindow);
    EXPECT_EQ(screen::RootWindow->Below, nullptr);
    EXPECT_EQ(screen::RootWindow->Id, 0);
    EXPECT_EQ(interaction::QuestionStyle.Title, "Chyba");
    EXPECT_EQ(interaction::MessageStyle.BoxLeft, 10);

    // The mouse: twice the screen's width across, its height down, at the corner.
    EXPECT_EQ(platform::Mouse.MaxX, 2 * 639);
    EXPECT_EQ(platform::Mouse.MaxY, 479);
    EXPECT_EQ(platform::Mouse.X, 0);
    EXPECT_EQ(platform::Mouse.Y, 0);

    // Standard output now draws on the screen.
    std::cout << "Rubavec" << std::flush;
    // The captured text has not grown, so the word did not go to the console; its 7 letters moved
    // the cursor from column 1 to 8.
    EXPECT_EQ(platform::Captured.Text, attempt + attempt);
    EXPECT_EQ(screen::CursorColumn(), 8);
}

// Closing the screen empties the font table, so the size check in each round shows that the font
// was read again through that spelling of the path.
TEST_F(Startup, DirectoryWithOrWithoutItsSeparator) {
    for (const std::string& path : {FontDir, FontDir + "/", FontDir + "\\"}) {
        SCOPED_TRACE(path);
        int16_t driver = platform::Detect, mode = 0;
        screen::InitScreen(driver, mode, path);
        EXPECT_EQ(screen::FontTable.size(), screen::FontBytes);
        EXPECT_EQ(platform::Captured.Text, "");
        screen::CloseScreen();
    }
}

// InitScreen does not return here but ends the process, so EXPECT_EXIT runs it in a child process
// and can compare only the exit code and standard error. The exit handler must be registered
// before the call, since nothing after it would run.
TEST_F(Startup, EndOfInputAtThePromptEndsAsCtrlBreak) {
    const auto start = [] {
        platform::headless::Headless.FailOpens = 1;
        platform::SetConsoleInput({});
        // What the console showed, handed to the test on standard error at the exit.
        std::atexit([] { std::cerr << "console:[" << platform::Captured.Text << "]"; });
        int16_t driver = platform::Detect;
        int16_t mode = 0;
        screen::InitScreen(driver, mode, FontDir);
    };
    // The pattern skips the accented letters with [^:]* and .*, as the captured text holds them as
    // Kamenický bytes.
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(platform::BreakExitCode),
                "console:\\[ Chyba BGI: -2\r\n Zadejte novou cestu nebo < Ctrl-Break > pro p[^:]*: "
                "\r\n Konec vstupu, program p.*en\\.\r\n\\]");
}

// Neighbouring windows overlap: the first spans columns 5 to 20 and the second 15 to 30. Closing
// them one by one with their background restored would change pixels, so the comparison with the
// saved picture would catch it.
TEST_F(Startup, CloseScreenReleasesEveryWindowWithoutDrawing) {
    int16_t driver = platform::Detect, mode = 0;
    screen::InitScreen(driver, mode, FontDir);
    for (uint8_t i = 0; i < 3; ++i) {
        screen::OpenWindow(5 + 10 * i, 5, 20 + 10 * i, 12, 0);
        screen::SetTextAttr(0x1F);
        screen::ClearWindow();
        screen::FrameWindow(0x1F, 2);
    }
    const std::vector<uint8_t> drawn = platform::Display.Pixels;
    screen::CloseScreen();
    EXPECT_EQ(platform::Display.Pixels, drawn);
    EXPECT_EQ(screen::RootWindow, nullptr);
    EXPECT_EQ(screen::WindowStack, nullptr);
    EXPECT_TRUE(screen::FontTable.empty());
    EXPECT_FALSE(platform::headless::Headless.DisplayOpen);
    // Standard output is the console again.
    std::cout << "Na shledanou" << std::flush;
    // Start-up printed nothing, so the farewell is the whole text; it arrives here only if
    // CloseScreen gave std::cout its console buffer back.
    EXPECT_EQ(platform::Captured.Text, "Na shledanou");
}
