/*
 * Picks the seed that Random continues from and passes it to RecordSeed. NextSeed serves one call,
 * while FixedSeed stays for later ones.
 */
#include "platform/random.h"

#include <chrono>

#include "platform/keyscript.h"

namespace platform {

uint32_t RandSeed = 0;

namespace {
std::optional<uint32_t> FixedSeed;
std::optional<uint32_t> NextSeed;
}  // namespace

void SetFixedSeed(std::optional<uint32_t> seed) {
    FixedSeed = seed;
}

void SetNextSeed(std::optional<uint32_t> seed) {
    NextSeed = seed;
}

void Randomize() {
    if (NextSeed) {
        RandSeed = *NextSeed;
        NextSeed.reset();
    } else if (FixedSeed) {
        RandSeed = *FixedSeed;
    } else {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // The cast keeps the low 32 bits of the microsecond count, which repeat after about 71
        // minutes.
        RandSeed = static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    }
    RecordSeed(RandSeed);
}

}  // namespace platform
