#include "platform/pacer.h"

#include <algorithm>

namespace platform {

// A wait ends when the emulated time it reaches has come on the real clock, so the time the
// program spends drawing between two waits is taken from the second.
RealTime Pacer::Emulated(RealTime now) {
    emulated_ = std::max(emulated_, now - MaxLag);
    return emulated_;
}

void Pacer::Active(RealTime at) {
    lastActive_ = std::max(lastActive_, at);
}

// Input that ends a batch's sleep early takes the emulated clock back to the real one: the
// rest of the batch was never slept, and the program's next pause (a step of a token after a
// key) should last what it asks from the key on. While a tone sounds the clock stays, since
// the window stamps the speaker's changes with it and the tone's end must not come before
// its start.
bool Pacer::Wait(RealClock& clock, uint32_t ms, WaitKind kind, bool sounding) {
    const RealTime now = clock.Now();
    emulated_ = Emulated(now) + std::chrono::milliseconds(ms);
    if (kind == WaitKind::Poll && ms <= 1) {
        const bool idle = now - lastActive_ >= IdleAfter;
        if (emulated_ - now < (idle ? idleBatch_ : PollBatch)) return false;
        clock.SleepUntil(emulated_, true);
        if (!sounding) emulated_ = std::min(emulated_, clock.Now());
        return true;
    }
    clock.SleepUntil(emulated_, false);
    return true;
}

}  // namespace platform
