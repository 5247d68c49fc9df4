// The BIOS keyboard: a buffer of 15 keystrokes, each a character and a scan code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace platform {

struct KeyStroke {
    uint8_t Char = 0;  // AL: the character, 0 for an extended key
    uint8_t Scan = 0;  // AH: the scan code
};

struct KeyboardState {
    std::deque<KeyStroke> Buffer;
};
extern KeyboardState Keyboard;
constexpr size_t KeyBufferSize = 15;

// Adds a keystroke as the BIOS did; a key beyond the 15th is dropped.
void PushBiosKey(uint8_t ch, uint8_t scan);

// INT 16h function 1: a key is waiting. Takes in pending events; does not sleep.
bool BiosKeyWaiting();
// INT 16h function 0: waits for a key (polling) and removes it from the buffer.
KeyStroke BiosReadKey();

}  // namespace platform
