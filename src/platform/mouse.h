// The mouse driver (INT 33h) over an emulated mouse whose motion and buttons a backend feeds.
#pragma once

#include <cstdint>

namespace platform {

struct MouseState {
    bool Present = true;
    uint16_t Buttons = 0;           // bit 0 left, bit 1 right, bit 2 middle
    int32_t MickeysX = 0;           // motion since the last function 11
    int32_t MickeysY = 0;
    int32_t X = 0, Y = 0;           // pointer position in driver coordinates
    int32_t MinX = 0, MaxX = 639, MinY = 0, MaxY = 199;
};
extern MouseState Mouse;

// Called by backends.
void AddMouseMotion(int32_t dx, int32_t dy);
void SetMouseButtons(uint16_t buttons);

// The registers of one driver call; AX selects the function (0, 3, 4, 7, 8, 11).
struct MouseRegisters {
    uint16_t AX = 0, BX = 0, CX = 0, DX = 0;
};
// Function 3 (get state) is one input poll: it paces and presents (see PollTick).
void MouseInterrupt(MouseRegisters& regs);

}  // namespace platform
