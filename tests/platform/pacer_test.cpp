#include "platform/pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>

namespace {

using namespace std::chrono_literals;
using platform::Pacer;
using platform::RealTime;
using platform::WaitKind;

// A real clock that moves only when told: a sleep takes it to its end, or to the next input
// if that comes first and may end the sleep.
class FakeClock final : public platform::RealClock {
  public:
    RealTime Now() override { return now; }
    void SleepUntil(RealTime until, bool untilInput) override {
        ++sleeps;
        while (!inputs.empty() && inputs.front() <= now) inputs.pop_front();
        if (untilInput && !inputs.empty() && inputs.front() < until) {
            now = inputs.front();
            inputs.pop_front();
            return;
        }
        now = std::max(now, until);
    }

    RealTime now{1'000'000'000};
    std::deque<RealTime> inputs;  // when input comes
    int sleeps = 0;
};

class PacerTest : public ::testing::Test {
  protected:
    FakeClock clock;
    Pacer pacer{clock.now};
    void Polls(int count) {
        for (int i = 0; i < count; ++i) pacer.Wait(clock, 1, WaitKind::Poll, false);
    }
    void PollUntilSleep(bool sounding) {
        const int sleeps = clock.sleeps;
        while (clock.sleeps == sleeps) pacer.Wait(clock, 1, WaitKind::Poll, sounding);
    }
};

// Drawing between pauses is taken from the pauses, so ten 80 ms steps last 800 ms.
TEST_F(PacerTest, PausesKeepToTheRealClockWhateverTheDrawingTakes) {
    const RealTime start = clock.now;
    for (int i = 0; i < 10; ++i) {
        clock.now += 12ms;  // drawing
        pacer.Wait(clock, 80, WaitKind::Pause, false);
    }
    EXPECT_EQ(clock.now - start, 800ms);
}

// A program busy far longer than its wait falls behind by MaxLag at most.
TEST_F(PacerTest, LagBeyondTheLimitIsGivenUp) {
    clock.now += 500ms;
    const RealTime busy = clock.now;
    pacer.Wait(clock, 10, WaitKind::Pause, false);
    EXPECT_EQ(clock.now, busy);  // 10 ms from 15 ms behind is already past
    EXPECT_EQ(pacer.Emulated(clock.now), busy - platform::MaxLag + 10ms);
    pacer.Wait(clock, 40, WaitKind::Pause, false);
    EXPECT_EQ(clock.now, busy - platform::MaxLag + 50ms);
}

// Polls of a millisecond sleep once a refresh, and once four refreshes after a second with
// nothing shown and no input; something shown makes them short again.
TEST_F(PacerTest, PollsSleepInBatchesLongerWhenIdle) {
    const RealTime start = clock.now;
    Polls(1000);
    EXPECT_EQ(clock.sleeps, 1000 / 16);
    EXPECT_LE(clock.now - start, 1001ms);
    clock.sleeps = 0;
    Polls(1024);
    EXPECT_EQ(clock.sleeps, 1024 / 64);
    pacer.Active(clock.now);
    clock.sleeps = 0;
    Polls(640);
    EXPECT_EQ(clock.sleeps, 640 / 16);
}

// A backend's own idle batch (the page sleeps a second at a time once idle).
TEST_F(PacerTest, AnIdleBatchOfTheBackendsChoice) {
    Pacer page{clock.now, 1s};
    for (int i = 0; i < 1000 + 4000; ++i) page.Wait(clock, 1, WaitKind::Poll, false);
    EXPECT_EQ(clock.sleeps, 1000 / 16 + 4);
}

// Input wakes a batch's sleep at once, and the clock goes back to the real one, so the
// program's next pause lasts what it asks from the input on; a sounding tone keeps the clock.
TEST_F(PacerTest, InputEndsABatchSleepAndThePauseAfterItLastsWhatItAsks) {
    for (const bool sounding : {false, true}) {
        SCOPED_TRACE(sounding);
        Polls(2000);  // idle: 64 ms batches
        PollUntilSleep(false);
        const RealTime input = clock.now + 5ms;
        clock.inputs = {input};
        PollUntilSleep(sounding);
        EXPECT_EQ(clock.now, input);
        pacer.Active(clock.now);
        pacer.Wait(clock, 80, WaitKind::Pause, sounding);
        if (sounding)
            EXPECT_EQ(clock.now, input + 59ms + 80ms);
        else
            EXPECT_EQ(clock.now, input + 80ms);
    }
}

// Pauses and longer polls are not ended by input.
TEST_F(PacerTest, InputDoesNotShortenAPause) {
    const RealTime start = clock.now;
    clock.inputs = {start + 10ms};
    pacer.Wait(clock, 80, WaitKind::Pause, false);
    EXPECT_EQ(clock.now, start + 80ms);
    clock.inputs = {clock.now + 2ms};
    pacer.Wait(clock, 16, WaitKind::Poll, false);
    EXPECT_EQ(clock.now, start + 96ms);
}

}  // namespace
