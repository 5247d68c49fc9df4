// The run time's pseudo-random numbers.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

extern uint32_t RandSeed;

// Seeds from the clock, or with the fixed seed of --seed when one is set.
void Randomize();
void SetFixedSeed(std::optional<uint32_t> seed);
// A number 0..range-1 (0 for range 0).
uint16_t Random(uint16_t range);

}  // namespace platform
