#include "platform/mouse.h"

#include <gtest/gtest.h>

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
