// Run-length packing of saved screen images held in memory: a 2-byte little-endian unpacked
// length, then codes (RunEscape, n, b) for n copies of b, or single bytes other than RunEscape.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace screen {

constexpr uint8_t RunEscape = 27;

// Packs image in place when that saves at least 5 bytes; returns whether it did. Images of
// 64 KB or more are left as they are.
bool PackImage(std::vector<uint8_t>& image);
// The unpacked image of a packed block; a malformed block decodes as far as it goes, never
// beyond its stated length (the rest stays zero).
std::vector<uint8_t> UnpackImage(std::span<const uint8_t> block);

}  // namespace screen
