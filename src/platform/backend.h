// What a backend gives the emulated PC: a display, a clock, input events and a speaker.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/graph.h"

namespace platform {

enum class WaitKind {
    Pause,  // a timed pause of the program (Delay)
    Poll,   // pacing of an input poll while the program waits for a key or the mouse
};

class Backend {
  public:
    virtual ~Backend() = default;
    // Opens the display for the framebuffer's size; false when there is none to open.
    virtual bool OpenDisplay(const Framebuffer& framebuffer) = 0;
    virtual void CloseDisplay() = 0;
    // Shows the framebuffer as it is now.
    virtual void Present(const Framebuffer& framebuffer) = 0;
    // Milliseconds since the backend started (virtual time when headless).
    virtual uint32_t Ticks() = 0;
    // Lets ms milliseconds pass, taking in input events meanwhile.
    virtual void Wait(uint32_t ms, WaitKind kind) = 0;
    // Takes in pending input events (keys into the BIOS buffer, mouse motion and buttons).
    virtual void Pump() = 0;
    // Starts a square wave of hz on the speaker; 0 silences it.
    virtual void Speaker(uint16_t hz) = 0;
    // Called once when the program ends, before it exits.
    virtual void Shutdown() {}
};

// A backend for drawing alone: time stands still, no input, no sound; the display opens when
// opensDisplay is set. Tests and benchmarks of the kernel use it.
std::unique_ptr<Backend> MakeStillBackend(bool opensDisplay);

void SetBackend(std::unique_ptr<Backend> backend);
Backend& CurrentBackend();

}  // namespace platform
