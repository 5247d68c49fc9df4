/*
 * Rolls the die with scripted keys and mouse buttons on the headless platform's clock, and checks
 * the outcome from two sides. Roll notes the generator's state, calls RollDie and replays the
 * draws with FacesBetween, so the returned face can be held against the last one drawn; ShownFace
 * then reads the pips back from the open window. A script has to be queued before the roll that
 * consumes it, and a test that goes on to another roll or to reading keys closes the window first.
 */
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
        // Polling the mouse moves the script on, so the loop ends once its last event has arrived.
        // The key buffer is emptied on each pass so that no leftover key can stop the next roll.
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
        // The replay starts from this state and stops when it reaches the present one. It relies
        // on RollDie drawing nothing but faces in between; any other draw would show up as an
        // extra face.
        const uint32_t before = platform::RandSeed;
        face = RollDie(Game.DieWindowPos[player].X, Game.DieWindowPos[player].Y, automatic);
        return FacesBetween(before, platform::RandSeed);
    }
};

TEST_F(DieRoll, ComputerShowsThirtyFacesThenAFinalOne) {
    Keys("Enter buttons:1 wait:20 buttons:0 Enter");  // neither shortens it
    const uint32_t presents = platform::headless::Headless.Presents;
    const uint64_t start = platform::headless::Headless.Now;
    uint8_t face = 0;
    const auto faces = Roll(1, true, face);
    // Thirty faces while the die rolls, plus the final one.
    ASSERT_EQ(faces.size(), 31u);
    EXPECT_EQ(face, faces.back());
    EXPECT_FALSE(Game.GameAborted);
    // Every face is seen: each is followed by a poll that presents it, one refresh apart.
    EXPECT_EQ(platform::headless::Headless.Presents - presents, 30u);
    const uint64_t took = platform::headless::Headless.Now - start;
    // Thirty presents one refresh apart span 29 intervals; the upper limit leaves room for two
    // more.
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
    // Two draws are the least possible here: one face shown before Esc and the final one. Fewer
    // than 31 proves that the roll was cut short.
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
    // In the first script the right button, left and right together, the middle button, x and
    // Space must all be ignored. Five waits of 100 pass before the left button goes down alone,
    // hence 500; stopping on any earlier input would end the roll too soon.
    for (const Case& c : {Case{"wait:100 buttons:2 wait:100 buttons:3 wait:100 buttons:4 wait:100 "
                               "buttons:0 \"x\" Space wait:100 buttons:1 wait:50 buttons:0",
                               500},
                          Case{"wait:200 Enter", 200}, Case{"wait:300 Esc", 300}}) {
        SCOPED_TRACE(c.Script);
        // The game is not restarted between cases, so the flag is cleared by hand.
        Game.GameAborted = false;
        Keys(c.Script);
        const uint64_t start = platform::headless::Headless.Now;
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
        // Roll leaves its window open, and the first script still holds a button release 50 ms
        // after the click; both must be gone before the next case.
        screen::CloseWindow();
        DrainScript();
    }
}

TEST_F(DieRoll, TheClickThatStopsARollIsNoEnterAfterwards) {
    // The button is still down when the roll ends and is released 200 ms later. Had the click been
    // kept as a key, GetKey would return Enter before x.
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
    // F1 comes at 100 ms and Enter at 200 ms, so a roll lasting at least 200 ms was not stopped by
    // the help key.
    Keys("wait:100 F1 wait:100 Enter");
    const uint64_t start = platform::headless::Headless.Now;
    uint8_t face = 0;
    Roll(4, false, face);
    EXPECT_EQ(helps, 1);
    EXPECT_GE(platform::headless::Headless.Now - start, 200u);
    EXPECT_FALSE(Game.GameAborted);
}

// On the monochrome card the die is white on black, so that its pips show.
TEST_F(DieRoll, MonochromeDieIsWhiteOnBlack) {
    screen::CloseScreen();
    // The adapter has to be set before InitScreen, which detects it and hands the driver back
    // through its argument.
    platform::SetDetectedAdapter(platform::HercMono);
    int16_t driver = platform::Detect, mode = 0;
    screen::InitScreen(driver, mode, RUBAVEC_SOURCE_DIR "/data");
    screen::HideTextCursor();
    ASSERT_EQ(driver, platform::HercMono);
    // The fixture has already started a game for the other screen. The state is cleared and given
    // the new driver before StartGame, so that the window positions suit this card.
    Game = GameState{};
    Game.GraphDriver = driver;
    StartGame(5);
    EXPECT_EQ(Game.DieWindowPos[3].X, 80);
    EXPECT_EQ(Game.DieWindowPos[3].Y, 14);
    uint8_t face = 0;
    Roll(3, true, face);
    const screen::WindowRecord* window = screen::FindWindow(1);
    ASSERT_NE(window, nullptr);
    // At 720 by 348 pixels there are 90 columns of 8 and 24 whole rows of 14, so 88 and 22 keep
    // the same distance of 2 from the edges as on the colour screen.
    EXPECT_EQ(window->Right, 88);
    EXPECT_EQ(window->Bottom, 22);
    // A blank place inside the frame is dark; the pips are lit.
    EXPECT_EQ(platform::GetPixel(static_cast<int16_t>(window->Left * 8 + 3),
                                 static_cast<int16_t>(window->Top * 14 + 7)),
              0);
    // ShownFace looks for colour 15 only, so the nine places are read here with any nonzero pixel
    // counting as lit.
    uint8_t pips[3][3] = {};
    int lit = 0;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 8; ++x)
                    if (platform::GetPixel(
                            static_cast<int16_t>((window->Left + 2 * i - 1) * 8 + x),
                            static_cast<int16_t>((window->Top + 2 * j - 1) * 14 + y)))
                        pips[j - 1][i - 1] = 1;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pips[j][i], DiePips[face][j][i]);
            lit += pips[j][i];
        }
    EXPECT_GT(lit, 0);
    // The detected adapter outlasts the test, so later tests get VGA back.
    platform::SetDetectedAdapter(platform::VGA);
}

}  // namespace
}  // namespace game::testing
