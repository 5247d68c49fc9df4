// The faces the die draws from a seed, and the face the die window shows.
#pragma once

#include <cstdint>
#include <vector>

#include "game/board.h"
#include "game/die.h"
#include "platform/graph.h"
#include "platform/random.h"
#include "screen/windows.h"

namespace game::testing {

// The faces drawn between two states of the generator (at most limit of them).
inline std::vector<uint8_t> FacesBetween(uint32_t before, uint32_t after, int limit = 1000) {
    const uint32_t saved = platform::RandSeed;
    platform::RandSeed = before;
    std::vector<uint8_t> faces;
    while (platform::RandSeed != after && static_cast<int>(faces.size()) < limit)
        faces.push_back(static_cast<uint8_t>(platform::Random(6) + 1));
    platform::RandSeed = saved;
    return faces;
}

// The first count draws of Random(range) + 1 from the seed.
inline std::vector<uint8_t> Draws(uint32_t seed, int count, uint16_t range) {
    const uint32_t saved = platform::RandSeed;
    platform::RandSeed = seed;
    std::vector<uint8_t> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(static_cast<uint8_t>(platform::Random(range) + 1));
    platform::RandSeed = saved;
    return draws;
}

// The face in the open die window, read from the screen: a pip is a cell with white pixels.
// 0 when the places match no face.
inline uint8_t ShownFace(const screen::WindowRecord& window) {
    uint8_t pips[3][3] = {};
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            // Place (2i, 2j) of the text area inside the frame.
            const int left = (window.Left + 2 * i - 1) * 8, top = (window.Top + 2 * j - 1) * 14;
            for (int y = top; y < top + 14; ++y)
                for (int x = left; x < left + 8; ++x)
                    if (platform::GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) == 15)
                        pips[j - 1][i - 1] = 1;
        }
    }
    for (uint8_t face = 1; face <= 6; ++face) {
        bool same = true;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) same = same && pips[j][i] == DiePips[face][j][i];
        if (same) return face;
    }
    return 0;
}

}  // namespace game::testing
