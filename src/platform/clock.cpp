#include "platform/clock.h"

#include <cstdlib>
#include <iostream>

#include "platform/backend.h"
#include "platform/graph.h"

namespace platform {

namespace {

bool Presented = false;
uint32_t LastPresent = 0;

void PresentFrame() {
    Backend& backend = CurrentBackend();
    backend.Present(Display);
    MarkPresented(Display);
    Presented = true;
    LastPresent = backend.Ticks();
}

}  // namespace

void ResetPacing() {
    Presented = false;
    LastPresent = 0;
}

void Pause(uint16_t ms) {
    if (Display.Dirty) PresentFrame();
    CurrentBackend().Wait(ms, WaitKind::Pause);
}

uint32_t Milliseconds() {
    return CurrentBackend().Ticks();
}

void PollTick() {
    Backend& backend = CurrentBackend();
    backend.Pump();
    if (!Display.Dirty) {
        backend.Wait(1, WaitKind::Poll);
        return;
    }
    // A changed frame is shown, but not sooner than one refresh after the previous one.
    if (Presented) {
        const uint32_t since = backend.Ticks() - LastPresent;
        if (since < RefreshMs) backend.Wait(RefreshMs - since, WaitKind::Poll);
    }
    PresentFrame();
}

void Halt(int code) {
    std::cout.flush();
    std::cerr.flush();
    CurrentBackend().Shutdown();
    std::exit(code);
}

}  // namespace platform
