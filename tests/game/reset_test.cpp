/*
 * Changes state in the game, screen, interaction, help and platform layers, calls ResetAll once
 * and checks that the start values are back. The values set beforehand differ from the expected
 * ones, such as colour 12 against 7 or mode 3 against 1, so a layer left out of the reset shows
 * up. A field added to one of these layers needs both a change before the reset and a check after
 * it.
 */
#include "game/reset.h"

#include <gtest/gtest.h>

#include <iostream>

#include "game/board.h"
#include "game/program.h"
#include "help/viewer.h"
#include "interaction/dialogs.h"
#include "interaction/keys.h"
#include "interaction/menus.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/options.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/hints.h"
#include "screen/startup.h"
#include "screen/windows.h"

namespace game {
namespace {

// A program stopped in the middle of a game, with a window and a key-help text up, leaves
// nothing behind for the next test.
TEST(ResetAll, PutsEveryLayerBackToItsStart) {
    // Gives a known start whatever ran earlier in the same process.
    ResetAll();
    platform::headless::UseHeadless();
    // Has to be read before InitScreen, because the screen puts its own buffer behind std::cout;
    // the last check compares against this pointer.
    std::streambuf* const console = std::cout.rdbuf();
    screen::FontSelector = 100;
    int16_t driver = platform::Detect, mode = 0;
    screen::InitScreen(driver, mode, RUBAVEC_SOURCE_DIR "/data");
    screen::OpenWindow(5, 5, 20, 10, 3);
    screen::PushHint("keys");
    screen::Cells.ForeColour = 12;
    interaction::PushKeys("abc");
    interaction::RegisterHotkey(interaction::ScanF1, [] {});
    interaction::LastSelection = 4;
    help::SetHelpContext(Program.HelpTopic);
    Program.HelpTopic = 9;
    Game.GameMode = 3;
    Game.Tokens[1][1].State = OnTrack;
    platform::Settings.Mute = true;

    ResetAll();
    EXPECT_EQ(Game.GameMode, 1);
    EXPECT_EQ(Game.Tokens[1][1].State, AtStart);
    EXPECT_EQ(Program.HelpTopic, 1);
    EXPECT_EQ(help::Help.HelpContext, nullptr);
    EXPECT_TRUE(interaction::Keys.PushedKeys.empty());
    EXPECT_FALSE(interaction::Keys.HotkeyTable[interaction::ScanF1].Proc);
    EXPECT_EQ(interaction::LastSelection, 0);
    EXPECT_TRUE(interaction::QuestionStyle.Title.empty());
    // The window opened above was never closed, so the reset itself has to empty the stack.
    EXPECT_EQ(screen::WindowStack, nullptr);
    EXPECT_EQ(screen::CurrentWindow, nullptr);
    EXPECT_EQ(screen::Hints.HintDepth, 0);
    EXPECT_EQ(screen::Cells.ForeColour, 7);
    EXPECT_TRUE(screen::FontTable.empty());
    EXPECT_EQ(screen::FontSelector, 0);
    EXPECT_FALSE(platform::Settings.Mute);
    EXPECT_TRUE(platform::Display.Pixels.empty());
    EXPECT_EQ(std::cout.rdbuf(), console) << "standard output is no longer the screen's";
}

}  // namespace
}  // namespace game
