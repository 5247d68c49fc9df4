/*
 * Wraps the driver calls around one register block, Regs: a function puts its arguments there,
 * Call adds the function number, and results are read back from the same block. Arguments must
 * therefore be stored before Call and results copied out before the next one.
 */
#include "interaction/mouse.h"

#include "platform/mouse.h"

namespace interaction {

namespace {

// One register block for every call; each operation writes only the registers it passes.
platform::MouseRegisters Regs;

void Call(uint16_t function) {
    Regs.AX = function;
    platform::MouseInterrupt(Regs);
}

}  // namespace

void MouseReset() {
    Call(0);
}

void GetMouseState(uint16_t& x, uint16_t& y, uint16_t& buttons) {
    Call(3);
    x = Regs.CX;
    y = Regs.DX;
    buttons = Regs.BX;
}

void SetMousePos(uint16_t x, uint16_t y) {
    Regs.CX = x;
    Regs.DX = y;
    Call(4);
}

void SetMouseXRange(uint16_t min, uint16_t max) {
    Regs.CX = min;
    Regs.DX = max;
    Call(7);
}

void SetMouseYRange(uint16_t min, uint16_t max) {
    Regs.CX = min;
    Regs.DX = max;
    Call(8);
}

void GetMouseMotion(int16_t& dx, int16_t& dy) {
    Call(11);
    // The 16-bit register holds a signed count, so 0xFFFF becomes -1, one step left.
    dx = static_cast<int16_t>(Regs.CX);
    dy = static_cast<int16_t>(Regs.DX);
}

void ResetMouseRegisters() {
    Regs = platform::MouseRegisters{};
}

}  // namespace interaction
