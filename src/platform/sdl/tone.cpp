#include "platform/sdl/tone.h"

#include <cstddef>

namespace platform::sdl {

void ToneTrack::Render(int16_t* out, int count, uint64_t start) {
    size_t next = 0;
    for (int i = 0; i < count; ++i) {
        while (next < Changes.size() && Changes[next].Time <= start + i) Hz = Changes[next++].Hz;
        if (Hz == 0) {
            out[i] = 0;
            continue;
        }
        out[i] = Phase < 0x80000000u ? Amplitude : static_cast<int16_t>(-Amplitude);
        Phase += static_cast<uint32_t>((static_cast<uint64_t>(Hz) << 32) / Rate);
    }
    Changes.erase(Changes.begin(), Changes.begin() + static_cast<std::ptrdiff_t>(next));
}

}  // namespace platform::sdl
