// A blank screen of one emulated adapter for the drawing tests, on a backend that only opens it.
#pragma once

#include <memory>
#include <string>

#include "game/reset.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "support/golden.h"

namespace game::drawtest {

inline void StartScreen(int16_t driver) {
    ResetAll();
    platform::SetBackend(platform::MakeStillBackend(true));
    int16_t mode = 0;
    platform::InitGraph(driver, mode, "");
}

inline uint8_t At(int x, int y) {
    return platform::Display.Pixels[y * platform::Display.Width + x];
}

// Compares the whole screen with tests/golden/NAME.png (see support/golden.h).
inline std::string CompareGolden(const std::string& name) {
    return golden::CompareWithGolden(platform::Display, name);
}

}  // namespace game::drawtest
