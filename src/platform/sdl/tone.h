// The PC speaker's square wave, rendered in blocks of samples by the audio callback.
//
// The program switches the speaker at times on its own clock: the time it has paused and
// polled, which is how long it asked each tone and each gap to last. Those times go into the
// sample stream at a fixed offset, so that the stream keeps them to the sample however late
// the program got round to a change and however unevenly the sound card asks for blocks. The
// offset is chosen so that a change sounds Latency after it was made; it is chosen again only
// when the speaker starts after a long silence and the stream has drifted from the program's
// clock, or when a change would come too late for the stream.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace platform::sdl {

// A change of the speaker's frequency at a sample of the stream.
struct ToneChange {
    uint64_t Time = 0;
    uint16_t Hz = 0;  // 0: silent
};

// A quarter of full scale: a square wave this loud is about as loud as ordinary music at the
// same volume setting, without crowding other sounds of the desktop.
constexpr int16_t ToneAmplitude = 8192;

struct ToneTrack {
    std::vector<ToneChange> Changes;  // waiting, in time order
    uint16_t Hz = 0;                  // sounding now
    uint32_t Phase = 0;               // position in the period, in 1/2^32 of a period
    int Rate = 48000;                 // samples per second
    int16_t Amplitude = ToneAmplitude;

    // The stream: the next sample to render, and where and when the last block began (in
    // samples of the clock since the device opened).
    uint64_t Rendered = 0;
    uint64_t BlockStart = 0;
    int64_t BlockAt = 0;
    int BlockLength = 0;

    // Stream sample of a change = its time on the program's clock + Offset.
    int64_t Offset = 0;
    bool Anchored = false;
    bool Sounding = false;                                          // as the program last set it
    int64_t SilentSince = std::numeric_limits<int64_t>::min() / 2;  // program time, samples

    // Fills out with the next count samples of the stream; now is the time of the call. Each
    // waiting change takes effect at its own sample (at the first one if its time has
    // passed). The phase runs on through frequency changes, so the wave has no extra edge
    // where a tone changes; a tone after silence starts at the top of a period.
    void Render(int16_t* out, int count, int64_t now);

    // The program switched the speaker to hz at time at of its clock; now is the real time
    // (both in samples since the device opened, at may lie ahead or behind).
    void Switch(int64_t at, int64_t now, uint16_t hz);

    // Samples between a change and its sound; a change the program made up to the pacer's MaxLag
    // after its time still fits in before the stream, with a block and some to spare.
    int LatencySamples() const { return Rate * 30 / 1000; }
    // A silence this long may take up a drift of the stream of more than Tolerance.
    int ResyncSilence() const { return Rate * 150 / 1000; }
    int Tolerance() const { return Rate * 3 / 1000; }
};

// When to try the sound card again after it could not be opened (a sound server restarting,
// say): at the first tone RetryMs or more after the failure, so that the sound comes back
// without every tone of a silent run trying again.
struct AudioRetry {
    static constexpr int64_t RetryMs = 1000;
    bool Failed = false;
    int64_t FailedAt = 0;  // milliseconds, on the caller's clock

    bool Due(int64_t now) const { return !Failed || now - FailedAt >= RetryMs; }
    void Fail(int64_t now) {
        Failed = true;
        FailedAt = now;
    }
};

}  // namespace platform::sdl
