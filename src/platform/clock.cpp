#include "platform/clock.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/keyscript.h"
#include "platform/record.h"
#include "platform/signals.h"

namespace platform {

ClockState Clock;

namespace {

void PresentFrame() {
    CurrentBackend().Present(Display);
    MarkPresented(Display);
    Clock.Presented = true;
    Clock.LastPresent = Clock.Emulated;
}

// Every wait of the program goes through here, so the emulated time is the sum of them.
void WaitFor(uint32_t ms, WaitKind kind) {
    CurrentBackend().Wait(ms, kind);
    Clock.Emulated += ms;
    HaltOnSignal();
}

}  // namespace

void ResetPacing() {
    Clock = ClockState{};
}

void Pause(uint16_t ms) {
    if (Display.Dirty) PresentFrame();
    WaitFor(ms, WaitKind::Pause);
}

uint64_t Milliseconds() {
    return Clock.Emulated;
}

void PollTick() {
    HaltOnSignal();
    CurrentBackend().Pump();
    if (!Display.Dirty) {
        WaitFor(1, WaitKind::Poll);
        return;
    }
    // A changed frame is shown, but not sooner than one refresh after the previous one.
    if (Clock.Presented) {
        const uint64_t since = Clock.Emulated - Clock.LastPresent;
        if (since < RefreshMs) WaitFor(static_cast<uint32_t>(RefreshMs - since), WaitKind::Poll);
    }
    PresentFrame();
}

// The records are closed here rather than by the exit, so that a write that fails as they close
// is still said and counted.
void Halt(int code) {
    std::cout.flush();
    std::cerr.flush();
    CurrentBackend().Shutdown();
    CloseRecord();
    CloseKeyRecord();
    std::exit(ExitCodeAfterWrites(code));
}

void HaltAtOnce(int code) {
    std::cout.flush();
    std::cerr.flush();
    CloseRecord();
    CloseKeyRecord();
    _exit(code);
}

}  // namespace platform
