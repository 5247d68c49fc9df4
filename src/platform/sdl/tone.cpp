/*
 * Turns speaker changes into a square wave by way of a queue of changes stamped with stream
 * samples. Switch maps a time on the program's clock to a sample and queues it; Render consumes
 * the changes that fall due in its block. Render also records where and when the block began, from
 * which Switch estimates the playing position. Neither takes a lock, so their calls must not
 * overlap.
 */
#include "platform/sdl/tone.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace platform::sdl {

void ToneTrack::Render(int16_t* out, int count, int64_t now) {
    BlockStart = Rendered;
    BlockAt = now;
    BlockLength = count;
    size_t next = 0;
    for (int i = 0; i < count; ++i) {
        while (next < Changes.size() && Changes[next].Time <= Rendered + i) {
            const uint16_t hz = Changes[next++].Hz;
            if (Hz == 0) Phase = 0;
            Hz = hz;
        }
        if (Hz == 0) {
            out[i] = 0;
            continue;
        }
        out[i] = Phase < 0x80000000u ? Amplitude : static_cast<int16_t>(-Amplitude);
        // The wrap at 2^32 ends a period: 1000 Hz at 48000 adds 89478485 a sample, about 48
        // samples a period.
        Phase += static_cast<uint32_t>((static_cast<uint64_t>(Hz) << 32) / Rate);
    }
    Changes.erase(Changes.begin(), Changes.begin() + static_cast<std::ptrdiff_t>(next));
    Rendered += static_cast<uint64_t>(count);
}

void ToneTrack::Switch(int64_t at, int64_t now, uint16_t hz) {
    // Where the stream is being played now: into the last block by the time since it began.
    const int64_t played = std::clamp<int64_t>(now - BlockAt, 0, BlockLength);
    const int64_t wanted = static_cast<int64_t>(BlockStart) + played + LatencySamples() - now;
    const bool afterSilence = hz != 0 && !Sounding && at - SilentSince >= ResyncSilence();
    if (!Anchored || (afterSilence && std::llabs(wanted - Offset) > Tolerance())) {
        Offset = wanted;
        Anchored = true;
    }
    const auto rendered = static_cast<int64_t>(Rendered);
    int64_t time = at + Offset;
    if (time < rendered) {
        // Too late for the stream: the offset starts again from the fixed latency.
        Offset = wanted;
        // A change far behind real time can miss even with the new offset, so it takes the next
        // unrendered sample.
        time = std::max(at + Offset, rendered);
    }
    // Render stops at the first change not yet due, so times must never decrease.
    if (!Changes.empty()) time = std::max(time, static_cast<int64_t>(Changes.back().Time));
    Changes.push_back({static_cast<uint64_t>(time), hz});
    if (hz == 0 && Sounding) SilentSince = at;
    Sounding = hz != 0;
}

}  // namespace platform::sdl
