#include "platform/mouse.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/clock.h"
#include "platform/keyscript.h"

namespace platform {

MouseState Mouse;

namespace {

void ClampPosition() {
    Mouse.X = std::clamp(Mouse.X, Mouse.MinX, Mouse.MaxX);
    Mouse.Y = std::clamp(Mouse.Y, Mouse.MinY, Mouse.MaxY);
}

// The driver takes the range limits in either order.
void SetRange(int32_t& min, int32_t& max, uint16_t a, uint16_t b) {
    min = static_cast<int16_t>(a);
    max = static_cast<int16_t>(b);
    if (min > max) std::swap(min, max);
    ClampPosition();
}

uint16_t Counter(int32_t& mickeys) {
    constexpr int32_t low = std::numeric_limits<int16_t>::min();
    constexpr int32_t high = std::numeric_limits<int16_t>::max();
    const auto value = static_cast<int16_t>(std::clamp(mickeys, low, high));
    mickeys = 0;
    return static_cast<uint16_t>(value);
}

// Adds without overflow; the driver's counters hold no more than 16 bits anyway.
int32_t Accumulate(int32_t total, int32_t add) {
    constexpr int64_t limit = 1 << 30;
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{total} + add, -limit, limit));
}

// Function 3 gives the buttons; the next change waiting, if any, is what it gives next time.
uint16_t ReadButtons() {
    const uint16_t buttons = Mouse.Buttons;
    Mouse.ButtonsRead = true;
    if (!Mouse.LaterButtons.empty()) {
        Mouse.Buttons = Mouse.LaterButtons.front();
        Mouse.ButtonsRead = false;
        Mouse.LaterButtons.erase(Mouse.LaterButtons.begin());
    }
    return buttons;
}

// A reset forgets the changes not yet read: the buttons are as they are now.
void SettleButtons() {
    if (!Mouse.LaterButtons.empty()) Mouse.Buttons = Mouse.LaterButtons.back();
    Mouse.LaterButtons.clear();
    Mouse.ButtonsRead = true;
}

}  // namespace

// The pointer follows the motion one pixel per mickey, inside the ranges.
void AddMouseMotion(int32_t dx, int32_t dy) {
    Mouse.MickeysX = Accumulate(Mouse.MickeysX, dx);
    Mouse.MickeysY = Accumulate(Mouse.MickeysY, dy);
    Mouse.X = Accumulate(Mouse.X, dx);
    Mouse.Y = Accumulate(Mouse.Y, dy);
    ClampPosition();
}

void SetMouseButtons(uint16_t buttons) {
    buttons &= 7;
    std::vector<uint16_t>& later = Mouse.LaterButtons;
    if (buttons == (later.empty() ? Mouse.Buttons : later.back())) return;
    if (Mouse.ButtonsRead && later.empty()) {
        Mouse.Buttons = buttons;
        Mouse.ButtonsRead = false;
    } else if (later.size() < MaxWaitingButtons) {
        later.push_back(buttons);
    } else {
        later.back() = buttons;
    }
}

void MouseInterrupt(MouseRegisters& regs) {
    const uint16_t function = regs.AX;
    if (function == 3) {
        PollTick();
        MouseStateRead();
    }
    if (!Mouse.Present) {
        // No driver: the reset says so, and every reading is zero.
        if (function == 0) regs.AX = 0;
        if (function == 3 || function == 11) regs.BX = regs.CX = regs.DX = 0;
        return;
    }
    switch (function) {
        case 0:
            Mouse.MinX = 0, Mouse.MaxX = 639, Mouse.MinY = 0, Mouse.MaxY = 199;
            Mouse.X = 320, Mouse.Y = 100;
            Mouse.MickeysX = Mouse.MickeysY = 0;
            SettleButtons();
            regs.AX = 0xFFFF;
            regs.BX = 3;
            break;
        case 3:
            regs.BX = ReadButtons();
            regs.CX = static_cast<uint16_t>(Mouse.X);
            regs.DX = static_cast<uint16_t>(Mouse.Y);
            break;
        case 4:
            Mouse.X = static_cast<int16_t>(regs.CX);
            Mouse.Y = static_cast<int16_t>(regs.DX);
            ClampPosition();
            break;
        case 7:
            SetRange(Mouse.MinX, Mouse.MaxX, regs.CX, regs.DX);
            break;
        case 8:
            SetRange(Mouse.MinY, Mouse.MaxY, regs.CX, regs.DX);
            break;
        case 11:
            regs.CX = Counter(Mouse.MickeysX);
            regs.DX = Counter(Mouse.MickeysY);
            break;
        default:
            break;
    }
}

}  // namespace platform
