// The main menu as a person uses it: the sound switch, the quit question, the demo and the
// help keys, through the real binary.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using scenario::CompareWithGolden;
using scenario::Play;
using scenario::ReadLines;

scenario::Run PlayKeys(const std::string& keys) {
    scenario::Game game;
    game.Keys = keys;
    game.Options = {"--seed=11"};
    return Play(game);
}

TEST(MainMenu, SoundItemSwitchesAndKeepsTheBar) {
    const scenario::Run off = PlayKeys("Esc \"z\"");
    EXPECT_EQ(off.ExitCode, 3);
    EXPECT_EQ(CompareWithGolden(off.Screenshot, "scenario_menu_sound_off"), "");

    const scenario::Run on = PlayKeys("Esc \"z\" Down Up \"z\"  # off, away and back, on again");
    EXPECT_EQ(on.ExitCode, 3);
    EXPECT_EQ(CompareWithGolden(on.Screenshot, "scenario_menu_sound_on_bar6"), "");
}

TEST(MainMenu, QuitQuestionAnswers) {
    const scenario::Run asked = PlayKeys("Esc \"u\"");
    EXPECT_EQ(CompareWithGolden(asked.Screenshot, "scenario_quit_question"), "");

    // No, and Esc, leave the menu open with the bar on the quit item.
    for (const char* answer : {"\"n\"", "\"N\"", "Esc", "Right Enter"}) {
        const scenario::Run run = PlayKeys(std::string("Esc \"u\" ") + answer);
        EXPECT_EQ(run.ExitCode, 3) << answer;
        EXPECT_EQ(CompareWithGolden(run.Screenshot, "scenario_menu_bar7"), "") << answer;
    }
    // Yes ends the program at once, with nothing on the console.
    for (const char* answer : {"\"a\"", "\"A\"", "Enter"}) {
        const scenario::Run run = PlayKeys(std::string("Esc \"u\" ") + answer);
        EXPECT_EQ(run.ExitCode, 0) << answer;
        EXPECT_EQ(run.Output, "") << answer;
        EXPECT_EQ(run.Errors, "") << answer;
    }
}

TEST(MainMenu, QuitWithTheArrowsAndEnter) {
    const scenario::Run run = PlayKeys("Esc Up Enter Enter  # up from item 1 wraps to quit");
    EXPECT_EQ(run.ExitCode, 0);
}

TEST(MainMenu, DemoPlaysToItsEndAndTheMenuComesBackOnIt) {
    const scenario::Run run = PlayKeys("Esc \"o\"");
    EXPECT_EQ(run.ExitCode, 3);
    const std::vector<std::string> record = ReadLines(run.Record);
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(record.front(), "game 5 11");
    EXPECT_EQ(record.back(), "end finished");
    // The contents page does not open a second time; the bar stands on the demo.
    EXPECT_EQ(CompareWithGolden(run.Screenshot, "scenario_menu_bar5"), "");
}

TEST(MainMenu, NextMenuStartsOnTheModeLastPlayed) {
    // Esc at the first throw of mode 3 ends the game; the menu comes back on item 3.
    const scenario::Run run = PlayKeys("Esc \"t\" Esc");
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(ReadLines(run.Record),
              (std::vector<std::string>{"game 3 11", "throw 1 1", "end aborted"}));
    EXPECT_EQ(CompareWithGolden(run.Screenshot, "scenario_menu_bar3"), "");
}

TEST(MainMenu, HelpKeysAtTheMenu) {
    // F1 shows the contents page over the menu, as the first menu did.
    const scenario::Run f1 = PlayKeys("Esc F1");
    EXPECT_EQ(CompareWithGolden(f1.Screenshot, "scenario_help_contents"), "");
    // Leaving it gives the menu back exactly.
    const scenario::Run back = PlayKeys("Esc F1 Esc");
    EXPECT_EQ(CompareWithGolden(back.Screenshot, "scenario_menu_vga"), "");
    // Alt+F1 reopens the page left last, here a page followed from the contents.
    const scenario::Run page = PlayKeys("Enter Esc Alt+F1");
    EXPECT_EQ(CompareWithGolden(page.Screenshot, "scenario_help_page2"), "");
    const scenario::Run again = PlayKeys("Enter Esc Alt+F1 Esc Alt+F1 Esc");
    EXPECT_EQ(CompareWithGolden(again.Screenshot, "scenario_menu_vga"), "");
}

TEST(MainMenu, HelpKeysInTheQuitQuestion) {
    const scenario::Run help = PlayKeys("Esc \"u\" F1");
    EXPECT_EQ(CompareWithGolden(help.Screenshot, "scenario_quit_help"), "");
    const scenario::Run back = PlayKeys("Esc \"u\" F1 Esc");
    EXPECT_EQ(CompareWithGolden(back.Screenshot, "scenario_quit_question"), "");
    const scenario::Run no = PlayKeys("Esc \"u\" F1 Esc Alt+F1 Esc \"n\"");
    EXPECT_EQ(no.ExitCode, 3);
    EXPECT_EQ(CompareWithGolden(no.Screenshot, "scenario_menu_bar7"), "");
}

// Every two-colour adapter draws the quit question in attribute 1, lit on dark.
TEST(MainMenu, TwoColourQuitQuestionIsDrawnInAttributeOne) {
    for (const char* adapter : {"herc", "mcga", "egamono"}) {
        scenario::Game game;
        game.Keys = "Esc \"u\"";
        game.Options = {std::string("--adapter=") + adapter};
        const scenario::Run run = Play(game);
        EXPECT_EQ(
            CompareWithGolden(run.Screenshot, std::string("scenario_quit_question_") + adapter),
            "");
    }
}

}  // namespace
