// The main menu as a person uses it: the sound switch, the quit question, the demo and the
// help keys, through the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "harness.h"
#include "platform/codepage.h"
#include "platform/graph.h"
#include "platform/png.h"

namespace {

using platform::operator""_k;
using scenario::CompareWithGolden;
using scenario::Play;
using scenario::ReadLines;

scenario::Run PlayKeys(const std::string& keys) {
    scenario::Game game;
    game.Keys = keys;
    game.Options = {"--seed=11"};
    return Play(game);
}

// Whatever leads back to the menu, it stands with its bar where the keys left it: one
// picture for each place of the bar, however it was reached.
TEST(MainMenu, TheMenuComesBackWithItsBarWhereItWasLeft) {
    struct Case {
        const char* Keys;
        const char* Picture;
    };
    const Case cases[] = {
        {"Esc \"z\"", "scenario_menu_sound_off"},
        {"Esc \"z\" Down Up \"z\"  # off, away and back, on again", "scenario_menu_sound_on_bar6"},
        // No, and Esc, leave the menu open with the bar on the quit item.
        {"Esc \"u\" \"n\"", "scenario_menu_bar7"},
        {"Esc \"u\" \"N\"", "scenario_menu_bar7"},
        {"Esc \"u\" Esc", "scenario_menu_bar7"},
        {"Esc \"u\" Right Enter", "scenario_menu_bar7"},
        {"Esc \"u\" F1 Esc Alt+F1 Esc \"n\"", "scenario_menu_bar7"},
        // The contents page does not open a second time after a game; the bar stands on the
        // mode last played.
        {"Esc \"o\"", "scenario_menu_bar5"},
        {"Esc \"t\" Esc", "scenario_menu_bar3"},
        // Leaving help gives the menu back exactly.
        {"Esc F1 Esc", "scenario_menu_vga"},
        {"Enter Esc Alt+F1 Esc Alt+F1 Esc", "scenario_menu_vga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        const scenario::Run run = PlayKeys(c.Keys);
        EXPECT_EQ(run.ExitCode, 3);
        EXPECT_EQ(CompareWithGolden(run.Screenshot, c.Picture), "");
    }
}

TEST(MainMenu, QuitQuestionAnswers) {
    const scenario::Run asked = PlayKeys("Esc \"u\"");
    EXPECT_EQ(CompareWithGolden(asked.Screenshot, "scenario_quit_question"), "");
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

TEST(MainMenu, DemoPlaysToItsEnd) {
    const scenario::Run run = PlayKeys("Esc \"o\"");
    EXPECT_EQ(run.ExitCode, 3);
    const std::vector<std::string> record = ReadLines(run.Record);
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(record.front(), "game 5 11");
    EXPECT_EQ(record.back(), "end finished");
}

TEST(MainMenu, EscAtTheFirstThrowEndsTheGame) {
    const scenario::Run run = PlayKeys("Esc \"t\" Esc");
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(ReadLines(run.Record),
              (std::vector<std::string>{"game 3 11", "throw 1 1", "end aborted"}));
}

TEST(MainMenu, HelpKeysAtTheMenu) {
    // F1 shows the contents page over the menu, as the first menu did.
    const scenario::Run f1 = PlayKeys("Esc F1");
    EXPECT_EQ(CompareWithGolden(f1.Screenshot, "scenario_help_contents"), "");
    // Alt+F1 reopens the page left last, here a page followed from the contents.
    const scenario::Run page = PlayKeys("Enter Esc Alt+F1");
    EXPECT_EQ(CompareWithGolden(page.Screenshot, "scenario_help_page2"), "");
}

TEST(MainMenu, HelpKeysInTheQuitQuestion) {
    const scenario::Run help = PlayKeys("Esc \"u\" F1");
    EXPECT_EQ(CompareWithGolden(help.Screenshot, "scenario_quit_help"), "");
    const scenario::Run back = PlayKeys("Esc \"u\" F1 Esc");
    EXPECT_EQ(CompareWithGolden(back.Screenshot, "scenario_quit_question"), "");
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

// The text of a row of cells on a two-colour screen as the font reads it: each cell's lit
// pixels matched against the glyphs, lit on dark or dark on lit; a blank cell is a space and a
// cell that matches no glyph a '?'.
std::string ReadRow(const platform::Framebuffer& screen, std::string_view font, int row) {
    std::string text;
    for (int x0 = 0; x0 + 8 <= screen.Width; x0 += 8) {
        uint8_t lit[14] = {};
        for (int r = 0; r < 14; ++r)
            for (int k = 0; k < 8; ++k)
                if (screen.Pixels[static_cast<size_t>(row * 14 + r) * screen.Width + x0 + k] != 0)
                    lit[r] |= static_cast<uint8_t>(0x80 >> k);
        char code = '?';
        for (int c = 0; c < 256 && code == '?'; ++c) {
            bool ink = true, paper = true;  // lit on dark, dark on lit
            for (int r = 0; r < 14; ++r) {
                const auto glyph = static_cast<uint8_t>(font[static_cast<size_t>(c) * 14 + r]);
                ink = ink && lit[r] == glyph;
                paper = paper && lit[r] == static_cast<uint8_t>(~glyph);
            }
            if (ink || paper) code = static_cast<char>(c);
        }
        const bool blank = (lit[0] == 0 || lit[0] == 0xFF) &&
                           std::all_of(lit, lit + 14, [&](uint8_t b) { return b == lit[0]; });
        text += blank ? ' ' : code;
    }
    return text;
}

// On the two-colour adapters every letter of the menu shows, the hotkeys (red on the colour
// ones) among them, on an item's paper and on the bar.
TEST(MainMenu, TwoColourMenusShowEveryLetter) {
    const std::string font =
        scenario::ReadFile(std::filesystem::path(RUBAVEC_SOURCE_DIR) / "data" / "FONTCS.EGA");
    ASSERT_EQ(font.size(), 3584u);
    for (const char* adapter : {"herc", "mcga", "egamono"}) {
        scenario::Game game;
        game.Keys = "Esc";
        game.Options = {std::string("--adapter=") + adapter};
        const scenario::Run run = Play(game);
        platform::Framebuffer screen;
        ASSERT_TRUE(platform::LoadPng(run.Screenshot.string(), screen)) << adapter;
        std::string shown;
        for (int row = 0; row < screen.Height / 14; ++row)
            shown += ReadRow(screen, font, row) + "\n";
        for (std::string_view item : {"Jeden hráč proti počítači"_k, "Dva hráči"_k, "Tři hráči"_k,
                                      "Čtyři_hráči"_k, "demO"_k, "Zvuk"_k, "Ukončení"_k}) {
            EXPECT_NE(shown.find(item), std::string::npos) << adapter << ": " << shown;
        }
    }
}

}  // namespace
