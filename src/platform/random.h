// The run time's pseudo-random numbers.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

extern uint32_t RandSeed;

// Seeds with the seed a key script gave for this game, else with the fixed seed of --seed,
// else from the clock; a key recording notes the seed taken.
void Randomize();
void SetFixedSeed(std::optional<uint32_t> seed);
// The seed of the next Randomize only (a key script's seed token).
void SetNextSeed(std::optional<uint32_t> seed);
// A number 0..range-1 (0 for range 0): the run time's linear congruential generator, the high
// word of seed x range the result. Inline, since the computer player draws thousands a turn.
inline uint16_t Random(uint16_t range) {
    RandSeed = RandSeed * 134775813u + 1u;
    return static_cast<uint16_t>((static_cast<uint64_t>(RandSeed) * range) >> 32);
}

}  // namespace platform
