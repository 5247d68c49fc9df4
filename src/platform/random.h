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
// A number 0..range-1 (0 for range 0).
uint16_t Random(uint16_t range);

}  // namespace platform
