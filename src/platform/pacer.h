// The pacing of a backend on the real clock (the window, the page): the emulated PC's clock
// kept to the real one, the polls of a waiting program slept in batches, input waking a sleep.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/backend.h"
#include "platform/clock.h"

namespace platform {

// A moment on a backend's steady clock.
using RealTime = std::chrono::microseconds;

// When the program is busy for longer than its waits can take up, it falls behind the real
// clock by this much at most; the rest of the lag is given up.
constexpr RealTime MaxLag = std::chrono::milliseconds(15);
// Polls return at once until they are this far ahead of the real clock; then one sleep
// catches up, so a waiting program wakes about once a display refresh, not a thousand times.
constexpr RealTime PollBatch = std::chrono::milliseconds(RefreshMs);
// Nothing shown and no input for IdleAfter: the batches are longer still (a backend may choose
// longer ones; input ends the sleep at once in any case).
constexpr RealTime IdlePollBatch = 4 * PollBatch;
constexpr RealTime IdleAfter = std::chrono::seconds(1);

// What a pacer needs of its backend: the real clock and a sleep on it.
class RealClock {
  public:
    virtual RealTime Now() = 0;
    // Sleeps until the real clock reaches until, taking in input meanwhile; with untilInput,
    // input ends the sleep as soon as it comes.
    virtual void SleepUntil(RealTime until, bool untilInput) = 0;

  protected:
    ~RealClock() = default;
};

class Pacer {
  public:
    explicit Pacer(RealTime start, RealTime idleBatch = IdlePollBatch)
        : emulated_(start), lastActive_(start), idleBatch_(idleBatch) {}

    // Carries out one wait of the program of ms: a pause sleeps until the real clock reaches
    // the emulated one; a poll of a millisecond sleeps only when a batch is due, and input
    // ends that sleep. sounding: the speaker sounds now. False when it did not sleep.
    bool Wait(RealClock& clock, uint32_t ms, WaitKind kind, bool sounding);
    // The emulated clock on the real one at now (taken forward to within MaxLag of it).
    RealTime Emulated(RealTime now);
    // A frame was shown or input came at that moment: the program is not idle.
    void Active(RealTime at);

  private:
    RealTime emulated_;    // the emulated clock's place on the real clock
    RealTime lastActive_;  // when a frame was last shown or input last came
    RealTime idleBatch_;
};

}  // namespace platform
