// The mouse driver (INT 33h) over an emulated mouse whose motion and buttons a backend feeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Button changes waiting to be read, at most; beyond that the newest state replaces the last.
constexpr size_t MaxWaitingButtons = 16;

struct MouseState {
    bool Present = true;
    uint16_t Buttons = 0;                // as function 3 gives them: bit 0 left, 1 right, 2 middle
    bool ButtonsRead = true;             // function 3 has given Buttons since they changed
    std::vector<uint16_t> LaterButtons;  // changes that came before that, oldest first
    int32_t MickeysX = 0;                // motion since the last function 11
    int32_t MickeysY = 0;
    int32_t X = 0, Y = 0;  // pointer position in driver coordinates
    int32_t MinX = 0, MaxX = 639, MinY = 0, MaxY = 199;
};
extern MouseState Mouse;

// Called by backends. A change of the buttons is held until the program has read the buttons
// once, and the changes after it wait their turn, so a click shorter than the program's polls
// is still seen, once.
void AddMouseMotion(int32_t dx, int32_t dy);
void SetMouseButtons(uint16_t buttons);

// The registers of one driver call; AX selects the function (0, 3, 4, 7, 8, 11).
struct MouseRegisters {
    uint16_t AX = 0, BX = 0, CX = 0, DX = 0;
};
// Function 3 (get state) is one input poll: it paces and presents (see PollTick).
void MouseInterrupt(MouseRegisters& regs);

}  // namespace platform
