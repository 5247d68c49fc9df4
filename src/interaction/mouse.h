// The mouse driver's functions that the library uses, each one call of INT 33h.
#pragma once

#include <cstdint>

namespace interaction {

void MouseReset();                                                // function 0
void GetMouseState(uint16_t& x, uint16_t& y, uint16_t& buttons);  // function 3
void SetMousePos(uint16_t x, uint16_t y);                         // function 4
void SetMouseXRange(uint16_t min, uint16_t max);                  // function 7
void SetMouseYRange(uint16_t min, uint16_t max);                  // function 8
// Function 11: mickeys moved since the last call, positive to the right and down.
void GetMouseMotion(int16_t& dx, int16_t& dy);
// The register block shared by the calls back to its start values.
void ResetMouseRegisters();

}  // namespace interaction
