// A blank screen of one emulated adapter for the drawing tests, on a backend that only opens it.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/png.h"

namespace game::drawtest {

inline void StartScreen(int16_t driver) {
    platform::SetBackend(platform::MakeStillBackend(true));
    int16_t mode = 0;
    platform::InitGraph(driver, mode, "");
}

inline uint8_t At(int x, int y) {
    return platform::Display.Pixels[y * platform::Display.Width + x];
}

// Compares the whole screen with tests/golden/NAME.png; with RUBAVEC_UPDATE_GOLDEN=1 in the
// environment it writes the screen there instead. Returns an empty string when they match.
inline std::string CompareGolden(const std::string& name) {
    const std::string path = std::string(RUBAVEC_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    const char* update = std::getenv("RUBAVEC_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        return platform::SavePng(platform::Display, path) ? "" : "cannot write " + path;
    }
    platform::Framebuffer golden;
    if (!platform::LoadPng(path, golden)) return "cannot read " + path;
    if (golden.Width != platform::Display.Width || golden.Height != platform::Display.Height) {
        return name + ": golden is " + std::to_string(golden.Width) + "x" +
               std::to_string(golden.Height);
    }
    for (size_t i = 0; i < golden.Pixels.size(); ++i) {
        if (golden.Pixels[i] != platform::Display.Pixels[i]) {
            const int x = static_cast<int>(i % golden.Width),
                      y = static_cast<int>(i / golden.Width);
            return name + ": first difference at " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

}  // namespace game::drawtest
