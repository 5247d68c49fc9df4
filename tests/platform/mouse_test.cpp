#include "platform/mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace {

platform::MouseRegisters Call(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    platform::MouseRegisters regs{.AX = ax, .CX = cx, .DX = dx};
    platform::MouseInterrupt(regs);
    return regs;
}

TEST(Mouse, DriverFunctions) {
    platform::headless::UseHeadless();
    EXPECT_EQ(Call(0).AX, 0xFFFF);
    Call(7, 1278, 0);  // limits in either order
    Call(8, 0, 479);
    Call(4, 100, 50);
    platform::AddMouseMotion(-150, 30);
    platform::SetMouseButtons(0xFF);
    const auto state = Call(3);
    EXPECT_EQ(state.BX, 7);
    EXPECT_EQ(state.CX, 0);  // clamped to the range
    EXPECT_EQ(state.DX, 80);
    EXPECT_EQ(platform::headless::Headless.Now, 1u);  // getting the state is one poll
    auto motion = Call(11);
    EXPECT_EQ(static_cast<int16_t>(motion.CX), -150);
    EXPECT_EQ(static_cast<int16_t>(motion.DX), 30);
    motion = Call(11);
    EXPECT_EQ(motion.CX, 0);
    for (int i = 0; i < 3; ++i) platform::AddMouseMotion(INT32_MAX, INT32_MIN);
    // counters saturate at 16 bits
    motion = Call(11);
    EXPECT_EQ(static_cast<int16_t>(motion.CX), 32767);
    EXPECT_EQ(static_cast<int16_t>(motion.DX), -32768);
}

// Button changes shorter than the time between two reads: each state is read at least once,
// in order. Steps are button states set by the backend, "r" a read of function 3 (its BX).
TEST(Mouse, EveryButtonChangeIsReadOnce) {
    struct Case {
        const char* Name;
        std::vector<std::string> Steps;
        std::vector<uint16_t> Reads;
    };
    const std::vector<Case> cases = {
        {"a held press", {"1", "r", "r", "0", "r", "r"}, {1, 1, 0, 0}},
        {"a click between two reads", {"r", "1", "0", "r", "r", "r"}, {0, 1, 0, 0}},
        {"a release and press between reads", {"1", "r", "0", "1", "r", "r", "r"}, {1, 0, 1, 1}},
        {"a press after a click not yet read", {"1", "0", "r", "1", "r", "r"}, {1, 0, 1}},
        {"two clicks between reads",
         {"1", "0", "1", "0", "r", "r", "r", "r", "r"},
         {1, 0, 1, 0, 0}},
        {"left then right", {"1", "3", "2", "0", "r", "r", "r", "r"}, {1, 3, 2, 0}},
        {"a state set twice counts once", {"1", "1", "r", "r"}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::headless::UseHeadless();
        std::vector<uint16_t> reads;
        for (const std::string& step : c.Steps) {
            if (step == "r") {
                reads.push_back(Call(3).BX);
            } else {
                platform::SetMouseButtons(static_cast<uint16_t>(std::stoi(step)));
            }
        }
        EXPECT_EQ(reads, c.Reads);
    }
}

// Clicks the program never reads are held only so far; the buttons end as they are, and a
// reset of the driver drops what waits.
TEST(Mouse, UnreadButtonChangesAreBounded) {
    platform::headless::UseHeadless();
    for (int i = 0; i < 1000; ++i) platform::SetMouseButtons(i % 2 == 0 ? 1 : 0);
    platform::SetMouseButtons(4);  // the newest state, unlike any that waits
    EXPECT_LE(platform::Mouse.LaterButtons.size(), platform::MaxWaitingButtons);
    uint16_t last = 0;
    for (size_t i = 0; i <= platform::MaxWaitingButtons + 1; ++i) last = Call(3).BX;
    EXPECT_EQ(last, 4);

    platform::SetMouseButtons(0);
    platform::SetMouseButtons(2);
    Call(0);
    EXPECT_EQ(Call(3).BX, 2);
    EXPECT_TRUE(platform::Mouse.LaterButtons.empty());
}

TEST(Mouse, WithoutADriverNothingMovesOrIsPressed) {
    platform::headless::UseHeadless();
    platform::Mouse.Present = false;
    EXPECT_EQ(Call(0).AX, 0);
    platform::AddMouseMotion(40, 40);
    platform::SetMouseButtons(1);
    const auto state = Call(3);
    EXPECT_EQ(state.BX, 0);
    const auto motion = Call(11);
    EXPECT_EQ(motion.CX, 0);
    EXPECT_EQ(motion.DX, 0);
    EXPECT_EQ(platform::headless::Headless.Now, 1u);  // still paced
}

}  // namespace
