// A backend's interface to the emulated PC: what it gives (a display, the passing of time,
// input events and a speaker: the virtual functions of Backend), and what it may call of the
// emulated PC (below, and the routines of the headers included here, named in the list).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/clock.h"
#include "platform/datadir.h"
#include "platform/graph.h"
#include "platform/options.h"
#include "platform/pckeys.h"
#include "platform/png.h"
#include "platform/shown.h"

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

// What a backend may call, one line each. From the headers above:
//   Milliseconds()                    the emulated clock, for key scripts and tones (clock.h)
//   Halt(code), BreakExitCode         the end of the program, after Shutdown (clock.h)
//   Settings                          the command line: scale, fullscreen, screenshot (options.h)
//   Display                           the framebuffer; a present is given it (graph.h)
//   PixelColours(planes, table, pack) the palette (or the mono colour) as pixels (shown.h)
//   ChangedArea, ChangedBands,        what a present shows: the bands of rows that differ from
//     ShowWhole, BandColours            what was shown last, and their pixels (graph.h, shown.h)
//   SavePng(frame, path), UserPath    the screenshot, under the name the user gave (png.h,
//                                       datadir.h)
//   KeyFromCode, TypedKey             the PC key table: a key's character and scan code (pckeys.h)
// And declared here, for backends alone (keyscript.cpp):

// A person's key press, mouse motion or buttons: to the program at once, or, while keys are
// recorded, held until a script's rules let the program take them, and written down.
void LiveKey(uint8_t ch, uint8_t scan);
void LiveMotion(int32_t dx, int32_t dy);
void LiveButtons(uint16_t buttons);
// A drag on a touch screen, in mickeys. It is given to the mouse a step at a time, each once
// the program has read the last (FeedDrag, from a backend's Pump), as a real mouse's motion
// arrives over its polls: the game makes one cursor move of each read over its threshold, so a
// whole drag given at once would move the cursor one cell however long it was.
void LiveDrag(int32_t dx, int32_t dy);
void FeedDrag();
// At each Pump, at emulated time now: delivers at most one due token of the key script (only
// into an empty keyboard buffer, and after mouse tokens only once the program read the mouse).
void PumpKeyScript(uint64_t now);
// Every token of the key script has been delivered.
bool KeyScriptDry();

}  // namespace platform
