// The key reader: every key of the program comes from GetKey, which also serves keys the
// program queued itself, turns the mouse into keys while it waits and runs global hotkeys.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace interaction {

using HotkeyProc = std::function<void()>;

// A hotkey fires only when it has a procedure and is enabled.
struct HotkeyEntry {
    HotkeyProc Proc;
    bool Enabled = false;
};

struct KeyState {
    std::string PushedKeys;    // queued keys, read before the keyboard; 0 + scan code = extended
    bool ScanPending = false;  // an extended key was returned as 0, its scan code follows
    uint8_t PendingScan = 0;
    std::array<HotkeyEntry, 256> HotkeyTable;  // by scan code
    bool FromMouse = false;                    // the last mouse poll queued keys
    bool MouseButtonLatch = false;             // the buttons held down have already given their key
    int16_t MotionX = 0;  // mickeys since the last motion key, right and down positive
    int16_t MotionY = 0;
};
extern KeyState Keys;

constexpr size_t MaxPushedKeys = 255;
constexpr int16_t MouseThreshold = 5;  // motion beyond this many mickeys makes an arrow key
constexpr uint8_t AfterHotkey = 255;   // the key GetKey returns after a hotkey procedure ran

// Characters of the keys the program looks for.
enum : uint8_t {
    KeyEnter = 13,
    KeyEsc = 27,
};

// Scan codes the program uses.
enum : uint8_t {
    ScanF1 = 59,
    ScanF10 = 68,
    ScanUp = 72,
    ScanPgUp = 73,
    ScanLeft = 75,
    ScanRight = 77,
    ScanDown = 80,
    ScanPgDn = 81,
    ScanCtrlF1 = 94,
    ScanAltF1 = 104,
};

// Empties the hotkey table and the queued keys and clears the mouse's state.
void InitKeys();

// The next key: a character, or 0 followed on the next call by the scan code of an extended key;
// 255 right after a hotkey procedure has run. Waits for a key, polling the mouse.
uint8_t GetKey();
// A key is queued or in the keyboard buffer. Does not poll the mouse.
bool KeyWaiting();
// Queues keys after those already queued; what goes beyond 255 bytes is dropped.
void PushKeys(std::string_view keys);

void RegisterHotkey(uint8_t scanCode, HotkeyProc proc);
void EnableHotkey(uint8_t scanCode);
void DisableHotkey(uint8_t scanCode);

// One poll of the mouse: a press of one button or motion beyond the threshold queues a key.
// It also counts the poll for the blinking text cursor.
void PollMouse();

}  // namespace interaction
