#include "game/die.h"

#include <gtest/gtest.h>

#include "dice.h"
#include "game_fixture.h"
#include "interaction/keys.h"
#include "interaction/mouse.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "screen/hints.h"

namespace game::testing {
namespace {

class DieRoll : public GameTest {
  protected:
    // Lets the rest of the script (a button release) arrive and drops what it typed.
    static void DrainScript() {
        while (!platform::headless::ScriptDry()) {
            uint16_t x = 0, y = 0, buttons = 0;
            interaction::GetMouseState(x, y, buttons);
            platform::Keyboard.Buffer.clear();
        }
    }

    void SetUp() override {
        GameTest::SetUp();
        StartGame(4);
    }
    // Rolls for the player and returns the faces drawn; the window stays open.
    std::vector<uint8_t> Roll(uint8_t player, bool automatic, uint8_t& face) {
        const uint32_t before = platform::RandSeed;
        face = RollDie(Game.DieWindowPos[player].X, Game.DieWindowPos[player].Y, automatic);
        return FacesBetween(before, platform::RandSeed);
    }
};

TEST_F(DieRoll, ComputerShowsThirtyFacesThenAFinalOne) {
    Keys("Enter buttons:1 wait:20 buttons:0 Enter");  // neither shortens it
    const uint32_t presents = platform::headless::Headless.Presents;
    const uint32_t start = platform::headless::Headless.Now;
    uint8_t face = 0;
    const auto faces = Roll(1, true, face);
    ASSERT_EQ(faces.size(), 31u);
    EXPECT_EQ(face, faces.back());
    EXPECT_FALSE(Game.GameAborted);
    // Every face is seen: each is followed by a poll that presents it, one refresh apart.
    EXPECT_EQ(platform::headless::Headless.Presents - presents, 30u);
    const uint32_t took = platform::headless::Headless.Now - start;
    EXPECT_GE(took, 29 * platform::RefreshMs);
    EXPECT_LE(took, 31 * platform::RefreshMs);

    const screen::WindowRecord* window = screen::FindWindow(1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ShownFace(*window), face);
    EXPECT_EQ(window->Left, 3);
    EXPECT_EQ(window->Bottom, 11);
    EXPECT_EQ(screen::Hints.HintDepth, 0);  // a computer's roll shows no key help
}

TEST_F(DieRoll, EscEndsAComputerRollWithAFinalFace) {
    Keys("wait:100 Esc");
    uint8_t face = 0;
    const auto faces = Roll(2, true, face);
    EXPECT_TRUE(Game.GameAborted);
    ASSERT_GE(faces.size(), 2u);
    EXPECT_LT(faces.size(), 31u);
    EXPECT_EQ(face, faces.back());
    EXPECT_EQ(ShownFace(*screen::FindWindow(1)), face);
}

TEST_F(DieRoll, HumanRollStopsOnlyOnTheLeftButtonAloneOrEnter) {
    struct Case {
        const char* Script;
        uint32_t NotBefore;  // the stopping input comes this late
    };
    for (const Case& c : {Case{"wait:100 buttons:2 wait:100 buttons:3 wait:100 buttons:4 wait:100 "
                               "buttons:0 \"x\" Space wait:100 buttons:1 wait:50 buttons:0",
                               500},
                          Case{"wait:200 Enter", 200}, Case{"wait:300 Esc", 300}}) {
        SCOPED_TRACE(c.Script);
        Game.GameAborted = false;
        Keys(c.Script);
        const uint32_t start = platform::headless::Headless.Now;
        uint8_t face = 0;
        const auto faces = Roll(3, false, face);
        EXPECT_GE(platform::headless::Headless.Now - start, c.NotBefore);
        EXPECT_EQ(Game.GameAborted, std::string(c.Script).find("Esc") != std::string::npos);
        ASSERT_FALSE(faces.empty());
        EXPECT_EQ(face, faces.back());
        const screen::WindowRecord* window = screen::FindWindow(1);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(ShownFace(*window), face);
        // Player 3's window lies inside the board frame.
        EXPECT_EQ(window->Right, screen::ScreenColumns - 2);
        EXPECT_EQ(window->Bottom, screen::ScreenRows - 2);
        EXPECT_EQ(screen::Hints.HintDepth, 0);
        screen::CloseWindow();
        DrainScript();
    }
}

TEST_F(DieRoll, TheClickThatStopsARollIsNoEnterAfterwards) {
    Keys("wait:100 buttons:1 wait:200 buttons:0 \"x\"");
    uint8_t face = 0;
    Roll(1, false, face);
    screen::CloseWindow();
    EXPECT_EQ(interaction::GetKey(), 'x');
}

TEST_F(DieRoll, HelpDuringARollLetsItGoOn) {
    int helps = 0;
    interaction::RegisterHotkey(interaction::ScanF1, [&helps] { ++helps; });
    interaction::EnableHotkey(interaction::ScanF1);
    Keys("wait:100 F1 wait:100 Enter");
    const uint32_t start = platform::headless::Headless.Now;
    uint8_t face = 0;
    Roll(4, false, face);
    EXPECT_EQ(helps, 1);
    EXPECT_GE(platform::headless::Headless.Now - start, 200u);
    EXPECT_FALSE(Game.GameAborted);
}

}  // namespace
}  // namespace game::testing
