/*
 * Queues keystrokes in arrival order and has the reader poll for them: every look at the buffer
 * first pumps the backend, which may push keys during the call.
 */
#include "platform/keyboard.h"

#include "platform/backend.h"
#include "platform/clock.h"

namespace platform {

KeyboardState Keyboard;

void PushBiosKey(uint8_t ch, uint8_t scan) {
    if (Keyboard.Buffer.size() >= KeyBufferSize) return;
    Keyboard.Buffer.push_back({ch, scan});
}

bool BiosKeyWaiting() {
    CurrentBackend().Pump();
    return !Keyboard.Buffer.empty();
}

KeyStroke BiosReadKey() {
    while (!BiosKeyWaiting()) PollTick();
    const KeyStroke key = Keyboard.Buffer.front();
    Keyboard.Buffer.pop_front();
    return key;
}

}  // namespace platform
