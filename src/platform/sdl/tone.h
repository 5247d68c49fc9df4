// The PC speaker's square wave, rendered in blocks of samples by the audio callback.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::sdl {

// A change of the speaker's frequency at a time on the sample clock.
struct ToneChange {
    uint64_t Time = 0;
    uint16_t Hz = 0;  // 0: silent
};

struct ToneTrack {
    std::vector<ToneChange> Changes;  // waiting, in time order
    uint16_t Hz = 0;                  // sounding now
    uint32_t Phase = 0;               // position in the period, in 1/2^32 of a period
    int Rate = 48000;                 // samples per second
    int16_t Amplitude = 3000;

    // Fills out with the samples from start on. Each waiting change takes effect at its own
    // sample (at the first one if its time has passed). The phase runs on through frequency
    // changes, so the wave has no extra edge where a tone changes.
    void Render(int16_t* out, int count, uint64_t start);
};

}  // namespace platform::sdl
