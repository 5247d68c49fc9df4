#include "platform/speaker.h"

#include "platform/backend.h"
#include "platform/options.h"

namespace platform {

// With --mute the speaker is never switched on, so nothing reaches the backend.
void SoundOn(uint16_t hz) {
    if (Settings.Mute) return;
    CurrentBackend().Speaker(hz);
}

void SoundOff() {
    if (Settings.Mute) return;
    CurrentBackend().Speaker(0);
}

}  // namespace platform
