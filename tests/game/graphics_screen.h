// A blank screen of one emulated adapter for the drawing tests, on a backend that only opens it.
#pragma once

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/graph.h"

namespace game::drawtest {

class ScreenOnlyBackend final : public platform::Backend {
  public:
    bool OpenDisplay(const platform::Framebuffer&) override { return true; }
    void CloseDisplay() override {}
    void Present(const platform::Framebuffer&) override {}
    uint32_t Ticks() override { return 0; }
    void Wait(uint32_t, platform::WaitKind) override {}
    void Pump() override {}
    void Speaker(uint16_t) override {}
};

inline void StartScreen(int16_t driver) {
    platform::SetBackend(std::make_unique<ScreenOnlyBackend>());
    int16_t mode = 0;
    platform::InitGraph(driver, mode, "");
}

inline uint8_t At(int x, int y) {
    return platform::Display.Pixels[y * platform::Display.Width + x];
}

// Writes the screen as a PPM picture, for looking at while developing.
inline void DumpPpm(const std::string& path) {
    using platform::Display;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << Display.Width << " " << Display.Height << "\n255\n";
    for (uint8_t p : Display.Pixels) {
        const platform::Rgb c = Display.Planes == 1 ? (p ? platform::MonoColour : platform::Palette[0])
                                                    : platform::Palette[p & 15];
        out.put(static_cast<char>(c.R)).put(static_cast<char>(c.G)).put(static_cast<char>(c.B));
    }
}

}  // namespace game::drawtest
