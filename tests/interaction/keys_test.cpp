// The key reader over the BIOS buffer and queued keys, the hotkeys, and the mouse as keys.
#include <string>

#include "interaction/mouse.h"
#include "interaction_fixture.h"

using interaction::GetKey;
using interaction::Keys;
using interaction::PushKeys;

namespace {

// Gives the two bytes an extended key takes in the queue: a 0, then its scan code, so Ext(72) is
// 0, 72. The count constructor is needed for the 0, since a string made from the literal "\0"
// would be empty.
std::string Ext(uint8_t scan) {
    return std::string(1, '\0') + static_cast<char>(scan);
}

}  // namespace

using KeyReader = InteractionTest;

// The 0 leaves 72 pending inside the reader, and the next call must hand it over before anything
// else. As each poll moves BlinkCount, an unchanged count across the second GetKey shows that it
// did not poll.
TEST_F(KeyReader, ExtendedKeyGivesZeroThenItsScanCodeAtOnce) {
    platform::PushBiosKey(0, 72);
    platform::PushBiosKey('a', 30);
    EXPECT_EQ(GetKey(), 0);
    const uint16_t blinks = screen::Cells.BlinkCount;
    EXPECT_EQ(GetKey(), 72);  // delivered before the waiting 'a', without a poll
    EXPECT_EQ(screen::Cells.BlinkCount, blinks);
    EXPECT_EQ(GetKey(), 'a');
}

// The BIOS key goes in first and still comes out last: the queue gives 'x', 0 and 81 while
// BlinkCount stays 0, and only then does the reader poll and fetch 'b'.
TEST_F(KeyReader, QueuedKeysComeFirstAndNeedNoPoll) {
    platform::PushBiosKey('b', 48);
    PushKeys(std::string("x") + Ext(81));
    EXPECT_TRUE(interaction::KeyWaiting());
    EXPECT_EQ(GetKey(), 'x');
    EXPECT_EQ(GetKey(), 0);
    EXPECT_EQ(GetKey(), 81);
    EXPECT_EQ(screen::Cells.BlinkCount, 0);
    EXPECT_EQ(GetKey(), 'b');  // the keyboard: at least one poll first
    EXPECT_EQ(screen::Cells.BlinkCount, 1);
    EXPECT_FALSE(interaction::KeyWaiting());
}

// Plain codes start at 1 because a 0 announces an extended key. ASSERT is used so that one wrong
// read ends the test; a byte left over would shift every later comparison.
TEST_F(KeyReader, EveryCodeAndScanCodePassesThrough) {
    for (int c = 1; c < 256; ++c) {
        PushKeys(std::string(1, static_cast<char>(c)));
        ASSERT_EQ(GetKey(), c);
        platform::PushBiosKey(static_cast<uint8_t>(c), 0);
        // 255 passes through like the rest, so a caller can't tell a queued or typed 255 from the
        // 255 that follows a hotkey.
        ASSERT_EQ(GetKey(), c);
    }
    // Holds only while no hotkey is active: a scan code with an enabled procedure would run it and
    // not arrive as 0 and the code.
    for (int scan = 0; scan < 256; ++scan) {
        PushKeys(Ext(static_cast<uint8_t>(scan)));
        ASSERT_EQ(GetKey(), 0);
        ASSERT_EQ(GetKey(), scan);
        platform::PushBiosKey(0, static_cast<uint8_t>(scan));
        ASSERT_EQ(GetKey(), 0);
        ASSERT_EQ(GetKey(), scan);
    }
    // A 0 at the very end of the queue stands for scan code 0.
    PushKeys(std::string(1, '\0'));
    EXPECT_EQ(GetKey(), 0);
    EXPECT_EQ(GetKey(), 0);
    EXPECT_TRUE(Keys.PushedKeys.empty());
}

// 250 and 7 bytes would make 257, so only b to f fit and "gh" is lost from the end. Index 248
// holds the last two 'a's, followed by the five letters that were kept.
TEST_F(KeyReader, QueueKeepsAtMost255Bytes) {
    PushKeys(std::string(250, 'a'));
    PushKeys("bcdefgh");
    ASSERT_EQ(Keys.PushedKeys.size(), 255u);
    EXPECT_EQ(Keys.PushedKeys.substr(248), "aabcdef");
}

// The outer GetKey takes 0, 59 and runs the procedure, whose own GetKey takes the 'x' and which
// then queues 'p'. The outer caller therefore sees 'p', 255 and 'y', and never the 'x'.
TEST_F(KeyReader, HotkeyRunsInsideGetKeyWhichThenGives255) {
    int calls = 0;
    std::string readInside;
    interaction::RegisterHotkey(59, [&] {
        ++calls;
        readInside += static_cast<char>(GetKey());  // the viewer reads keys too
        PushKeys("p");
    });
    platform::PushBiosKey(0, 59);
    platform::PushBiosKey('x', 45);
    platform::PushBiosKey('y', 21);
    EXPECT_EQ(GetKey(), 'p');  // the procedure's own keys come before the 255
    EXPECT_EQ(GetKey(), 255);
    EXPECT_EQ(GetKey(), 'y');
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readInside, "x");

    // A queued 0, 59 is the same key.
    PushKeys(Ext(59) + "z");
    EXPECT_EQ(GetKey(), 'p');
    EXPECT_EQ(GetKey(), 255);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(readInside, "xz");
}

// The pending scan code belongs to the reader as a whole, not to one call. The procedure's GetKey
// takes the second 0 and returns, and the outer call, on resuming, delivers the 72 left behind;
// the 255 for the hotkey comes after it.
TEST_F(KeyReader, NestedReadersShareThePendingScanCode) {
    interaction::RegisterHotkey(59, [] { EXPECT_EQ(GetKey(), 0); });  // leaves 72 pending
    PushKeys(Ext(59) + Ext(72));
    EXPECT_EQ(GetKey(), 72);
    EXPECT_EQ(GetKey(), 255);
}

// Registering alone makes a hotkey active. Disabling keeps its procedure, so EnableHotkey is
// enough to make it fire again, and the final count of 1 shows that the disabled press did not run
// it.
TEST_F(KeyReader, DisabledHotkeyIsAnOrdinaryExtendedKey) {
    int calls = 0;
    interaction::RegisterHotkey(104, [&] { ++calls; });
    interaction::DisableHotkey(104);
    PushKeys(Ext(104));
    EXPECT_EQ(GetKey(), 0);
    EXPECT_EQ(GetKey(), 104);
    interaction::EnableHotkey(104);
    PushKeys(Ext(104));
    EXPECT_EQ(GetKey(), 255);
    EXPECT_EQ(calls, 1);
    // Enabled but without a procedure: nothing fires.
    interaction::EnableHotkey(94);
    PushKeys(Ext(94));
    EXPECT_EQ(GetKey(), 0);
    EXPECT_EQ(GetKey(), 94);
}

// The poll made before the keyboard is read turns the new press into a queued 13, and the queue
// goes first. The next call polls again, sees no new press, clears FromMouse and reaches the 'a'.
TEST_F(KeyReader, MouseKeyComesBeforeAWaitingKeyboardKey) {
    platform::PushBiosKey('a', 30);
    platform::SetMouseButtons(1);
    EXPECT_EQ(GetKey(), 13);
    EXPECT_TRUE(Keys.FromMouse);
    EXPECT_EQ(GetKey(), 'a');  // the button is still held: no second Enter
    EXPECT_FALSE(Keys.FromMouse);
}

// Negative Dy is upward, hence scan code 72. FromMouse is checked between the two reads because it
// must already be set when the 0 arrives.
TEST_F(KeyReader, MotionGivesArrowKeys) {
    platform::AddMouseMotion(0, -40);
    EXPECT_EQ(GetKey(), 0);
    EXPECT_TRUE(Keys.FromMouse);
    EXPECT_EQ(GetKey(), 72);
}

TEST_F(KeyReader, WithoutAMouseTheKeyboardWorksAlone) {
    platform::Mouse.Present = false;
    platform::SetMouseButtons(1);
    platform::AddMouseMotion(100, 100);
    platform::PushBiosKey('k', 37);
    EXPECT_EQ(GetKey(), 'k');
    EXPECT_FALSE(Keys.FromMouse);
    EXPECT_TRUE(Keys.PushedKeys.empty());
}

TEST_F(KeyReader, WaitingForAKeyIsPacedByThePoll) {
    // A key typed after 0.7 s of virtual time: the wait polls about once a millisecond, so the
    // cursor has blinked on once (after 501 polls) and not yet off again.
    std::string error;
    ASSERT_TRUE(platform::headless::LoadKeyScript("wait:700 \"q\"", error)) << error;
    EXPECT_EQ(GetKey(), 'q');
    // The key can't come before 700 ms, and 100 ms are left as slack. The cursor would go off
    // again only after 1002 polls, so it is still shown here.
    EXPECT_GE(platform::headless::Headless.Now, 700u);
    EXPECT_LT(platform::headless::Headless.Now, 800u);
    EXPECT_TRUE(screen::Cells.TextCursorShown);
}

// Each step is one poll with the buttons held and the motion made since the poll before.
struct PollStep {
    // One bit for each button: 1 left, 2 right, 4 middle; 3 is therefore left and right together.
    uint16_t Buttons;
    // Mickeys, positive to the right and down.
    int32_t Dx, Dy;
    std::string Queued;  // keys the poll queues
};

struct PollCase {
    const char* Name;
    std::vector<PollStep> Steps;
};

using MousePoll = InteractionTest;

TEST_F(MousePoll, ButtonsAndMotionBecomeKeys) {
    const std::string enter = "\r", esc = "\x1B", none;
    const std::string right = Ext(77), left = Ext(75), down = Ext(80), up = Ext(72);
    // Motion adds up over polls until an axis reaches 6: 5 and then 1 give right. That arrow also
    // drops the 3 mickeys gathered downward, or the next 3 would already give down. In the bursts,
    // 100000 cut to 16 bits would turn into -31072 and reverse the arrow.
    const PollCase cases[] = {
        {"left held gives one Enter, pressed again another",
         {{1, 0, 0, enter}, {1, 0, 0, none}, {1, 0, 0, none}, {0, 0, 0, none}, {1, 0, 0, enter}}},
        {"right gives Esc, middle F10", {{2, 0, 0, esc}, {0, 0, 0, none}, {4, 0, 0, Ext(68)}}},
        {"a chord gives nothing until one button is left",
         {{3, 0, 0, none}, {3, 0, 0, none}, {1, 0, 0, enter}, {1, 0, 0, none}}},
        {"all three, then left and middle", {{7, 0, 0, none}, {5, 0, 0, none}, {4, 0, 0, Ext(68)}}},
        {"5 mickeys are not enough, 6 are",
         {{0, 5, 0, none}, {0, 1, 3, right}, {0, 0, 3, none}, {0, 0, 3, down}}},
        {"left, down and up", {{0, -6, 0, left}, {0, 0, 6, down}, {0, 0, -6, up}}},
        {"horizontal is tested first", {{0, 6, -8, right}, {0, -6, 8, left}}},
        {"motion with a button held is dropped",
         {{1, 40, 40, enter}, {1, -40, 0, none}, {0, 0, 0, none}, {0, 3, 0, none}}},
        {"bursts of any size keep their sign",
         {{0, -5, 0, none},
          {0, -100000, 0, left},
          {0, 5, 0, none},
          {0, 100000, 0, right},
          {0, 0, 5, none},
          {0, 0, 40000, down},
          {0, 0, -40000, up}}},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Some cases end with a button held or motion left over, so both the reader and the mouse
        // start afresh for each one.
        interaction::InitKeys();
        platform::Mouse = platform::MouseState{};
        for (size_t i = 0; i < c.Steps.size(); ++i) {
            SCOPED_TRACE(i);
            const PollStep& step = c.Steps[i];
            platform::SetMouseButtons(step.Buttons);
            platform::AddMouseMotion(step.Dx, step.Dy);
            interaction::PollMouse();
            EXPECT_EQ(Keys.PushedKeys, step.Queued);
            EXPECT_EQ(Keys.FromMouse, !step.Queued.empty());
            // After an arrow, Esc or F10 both sums must be 0, so that no remainder counts towards
            // a later arrow.
            if (!step.Queued.empty() && step.Queued != enter) {
                EXPECT_EQ(Keys.MotionX, 0);
                EXPECT_EQ(Keys.MotionY, 0);
            }
            // PollMouse only adds to the queue; emptying it lets the next step be compared by
            // itself.
            Keys.PushedKeys.clear();
        }
    }
}

TEST_F(MousePoll, TheTextCursorBlinksEvery501Polls) {
    screen::GotoCell(3, 2);
    const std::vector<uint8_t> before = Screen();
    for (int i = 0; i < 500; ++i) interaction::PollMouse();
    EXPECT_FALSE(screen::Cells.TextCursorShown);
    interaction::PollMouse();
    EXPECT_TRUE(screen::Cells.TextCursorShown);
    EXPECT_EQ(screen::Cells.BlinkCount, 0);
    EXPECT_EQ(Pixel(screen::CellLeft(3), screen::CellBottom(2)), 7);
    // Another 501 polls take the cursor off, and the whole screen must match the picture from
    // before it was drawn.
    for (int i = 0; i < 501; ++i) interaction::PollMouse();
    EXPECT_FALSE(screen::Cells.TextCursorShown);
    EXPECT_EQ(Screen(), before);

    // 600 polls are more than the 501 that would show an enabled cursor.
    screen::HideTextCursor();
    for (int i = 0; i < 600; ++i) interaction::PollMouse();
    EXPECT_FALSE(screen::Cells.TextCursorShown);
}

// The ranges and position are set first, so the motion starts from a known 0, 0.
TEST_F(MousePoll, MouseModulePassesTheDriverRegisters) {
    interaction::MouseReset();
    interaction::SetMouseXRange(0, 1278);
    interaction::SetMouseYRange(0, 479);
    interaction::SetMousePos(0, 0);
    platform::AddMouseMotion(30, 20);
    platform::SetMouseButtons(2);
    uint16_t x = 0, y = 0, buttons = 0;
    interaction::GetMouseState(x, y, buttons);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(buttons, 2);
    int16_t dx = 0, dy = 0;
    platform::AddMouseMotion(-7, 0);
    interaction::GetMouseMotion(dx, dy);
    // Reading the position does not use up the motion: 30 and -7 add up to 23. Reading the motion
    // does, so the next call gives 0, 0.
    EXPECT_EQ(dx, 23);
    EXPECT_EQ(dy, 20);
    interaction::GetMouseMotion(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}
