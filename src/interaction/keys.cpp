#include "interaction/keys.h"

#include <algorithm>

#include "interaction/mouse.h"
#include "platform/keyboard.h"
#include "screen/cells.h"

namespace interaction {

KeyState Keys;

void InitKeys() {
    Keys = KeyState{};
}

bool KeyWaiting() {
    return !Keys.PushedKeys.empty() || platform::BiosKeyWaiting();
}

void PushKeys(std::string_view keys) {
    const size_t room = MaxPushedKeys - std::min(Keys.PushedKeys.size(), MaxPushedKeys);
    Keys.PushedKeys.append(keys.substr(0, room));
}

void RegisterHotkey(uint8_t scanCode, HotkeyProc proc) {
    Keys.HotkeyTable[scanCode].Proc = std::move(proc);
    Keys.HotkeyTable[scanCode].Enabled = true;
}

void EnableHotkey(uint8_t scanCode) {
    Keys.HotkeyTable[scanCode].Enabled = true;
}

void DisableHotkey(uint8_t scanCode) {
    Keys.HotkeyTable[scanCode].Enabled = false;
}

namespace {

// Takes the first queued key; a 0 takes its scan code along (0 when the queue ends there).
platform::KeyStroke TakePushedKey() {
    platform::KeyStroke key;
    key.Char = static_cast<uint8_t>(Keys.PushedKeys[0]);
    size_t used = 1;
    if (key.Char == 0 && Keys.PushedKeys.size() > 1) {
        key.Scan = static_cast<uint8_t>(Keys.PushedKeys[1]);
        used = 2;
    }
    Keys.PushedKeys.erase(0, used);
    return key;
}

// An extended key as it is queued: 0, then its scan code.
std::string ExtendedKey(uint8_t scan) {
    return {'\0', static_cast<char>(scan)};
}

// Adds mickeys to an accumulator without letting a large burst wrap round to the other sign.
int16_t Accumulate(int16_t total, int16_t delta) {
    return static_cast<int16_t>(std::clamp(total + delta, -32768, 32767));
}

}  // namespace

uint8_t GetKey() {
    for (;;) {
        if (Keys.ScanPending) {
            Keys.ScanPending = false;
            return Keys.PendingScan;
        }
        if (Keys.PushedKeys.empty()) {
            do {
                PollMouse();
            } while (Keys.PushedKeys.empty() && !platform::BiosKeyWaiting());
        }
        const platform::KeyStroke key =
            Keys.PushedKeys.empty() ? platform::BiosReadKey() : TakePushedKey();
        if (key.Char != 0) return key.Char;

        // Copy the entry: the procedure may register or drop hotkeys while it runs.
        const HotkeyEntry entry = Keys.HotkeyTable[key.Scan];
        if (entry.Proc && entry.Enabled) {
            entry.Proc();
            PushKeys(std::string(1, static_cast<char>(AfterHotkey)));
            continue;
        }
        Keys.PendingScan = key.Scan;
        Keys.ScanPending = true;
        return 0;
    }
}

void PollMouse() {
    Keys.FromMouse = false;
    std::string key;

    uint16_t x = 0, y = 0, buttons = 0;
    GetMouseState(x, y, buttons);
    int16_t dx = 0, dy = 0;
    GetMouseMotion(dx, dy);

    if (buttons == 0) {
        // Motion counts only while no button is held.
        Keys.MouseButtonLatch = false;
        Keys.MotionX = Accumulate(Keys.MotionX, dx);
        Keys.MotionY = Accumulate(Keys.MotionY, dy);
    } else if (!Keys.MouseButtonLatch) {
        Keys.MouseButtonLatch = true;
        switch (buttons) {
            case 1:
                key = static_cast<char>(KeyEnter);
                break;
            case 2:
                key = static_cast<char>(KeyEsc);
                break;
            case 4:
                key = ExtendedKey(ScanF10);
                break;
            default:
                Keys.MouseButtonLatch = false;
                break;  // a chord gives nothing
        }
    }

    // Horizontal motion is tested first; a motion key replaces a button's key.
    if (Keys.MotionX > MouseThreshold) {
        key = ExtendedKey(ScanRight);
    } else if (Keys.MotionX < -MouseThreshold) {
        key = ExtendedKey(ScanLeft);
    } else if (Keys.MotionY > MouseThreshold) {
        key = ExtendedKey(ScanDown);
    } else if (Keys.MotionY < -MouseThreshold) {
        key = ExtendedKey(ScanUp);
    }

    if (!key.empty()) {
        Keys.MotionX = 0;
        Keys.MotionY = 0;
        PushKeys(key);
        Keys.FromMouse = true;
    }

    screen::CountBlinkPoll();
}

}  // namespace interaction
