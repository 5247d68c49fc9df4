// Start and end of the screen library: font, graphics, text grid, screen output, the root
// window, the key-help line, the dialogue styles and the mouse.
#pragma once

#include <cstdint>
#include <string>

namespace screen {

// Loads the font from path (empty: the current directory), starts graphics with the driver
// asked for, asking on the console for another driver directory for as long as the kernel
// refuses, and sets the library up. driver and mode return what started.
void InitScreen(int16_t& driver, int16_t& mode, std::string path);
// Releases every window without drawing, the font, gives standard output back to the
// console and leaves graphics.
void CloseScreen();

}  // namespace screen
