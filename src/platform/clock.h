// Time as the program sees it: pauses, input-poll pacing and the end of the program.
#pragma once

#include <cstdint>

namespace platform {

// Display refresh period used to pace presents (at most one present per refresh).
constexpr uint32_t RefreshMs = 16;

// The emulated PC's own time: the milliseconds the program has waited, in its pauses and in
// the pacing of its polls. Headless it is the virtual clock; in a window each wait lasts until
// the wall clock has caught up with it, so it falls behind the wall clock only when the program
// is busy for longer than a wait can take up. Key scripts and recordings run on it, so they
// replay alike in both.
struct ClockState {
    uint64_t Emulated = 0;     // 64 bits: a server's room may run for months
    bool Presented = false;    // a frame has been presented
    uint64_t LastPresent = 0;  // emulated time of that present
};
extern ClockState Clock;

void Pause(uint16_t ms);  // the run time's Delay: presents what was drawn, then waits
uint64_t Milliseconds();  // emulated time since start

// One input poll: takes in events, presents a changed frame (waiting for the next refresh if
// one was presented less than a refresh ago), otherwise sleeps about a millisecond.
void PollTick();
// Starts the emulated time and the pacing afresh (a new backend starts its own clock).
void ResetPacing();

// Ends the program with the exit code after the backend has shut down (screenshot, display,
// audio). Standard output is flushed first.
[[noreturn]] void Halt(int code);
// Ends the program at once when the backend cannot be shut down (its display is gone): standard
// output, the game record and the key recording are flushed and closed, and no exit handler
// or static destructor runs.
[[noreturn]] void HaltAtOnce(int code);

// Exit code of Ctrl-Break and of a closed window.
constexpr int BreakExitCode = 255;
// Exit code of a window whose display went away (the X server's connection was lost).
constexpr int DisplayLostExitCode = 4;
// Exit code of a run stopped by a data file that is missing or cannot be read: the program
// cannot do what it was started for.
constexpr int MissingDataExitCode = 1;

}  // namespace platform
