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
// The same into packed (sized to the packed block) when it pays; packed is left alone otherwise.
bool PackImage(std::span<const uint8_t> image, std::vector<uint8_t>& packed);
// The unpacked image of a packed block; a malformed block decodes as far as it goes, never
// beyond its stated length (the rest stays zero).
std::vector<uint8_t> UnpackImage(std::span<const uint8_t> block);
// The same decoded into a work block with room for the longest image and a word: the image is
// the span returned.
constexpr size_t UnpackRoom = 0x10000 + 8;
std::span<const uint8_t> UnpackImage(std::span<const uint8_t> block,
                                     std::span<uint8_t, UnpackRoom> work);

}  // namespace screen
