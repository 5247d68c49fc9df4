// A small program for the window's end-to-end test: draws a test picture with the kernel,
// then reports every key and mouse event it receives on standard output and marks each key
// on the screen, until it is broken off (Ctrl+Break, Ctrl+C, the window's close button).
// With --headless it runs the same on the headless backend.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "platform/mouse.h"
#include "platform/options.h"
#include "platform/sdl/sdl.h"
#include "platform/signals.h"
#include "platform/speaker.h"

using namespace platform;

namespace {

void DrawTestPicture() {
    const int16_t maxX = GetMaxX(), maxY = GetMaxY();
    const int16_t width = static_cast<int16_t>((maxX + 1) / 16);
    for (int16_t c = 0; c < 16; ++c) {
        SetFillStyle(SolidFill, c);
        Bar(static_cast<int16_t>(c * width), 0, static_cast<int16_t>(c * width + width - 1), 40);
    }
    SetColor(15);
    Rectangle(0, 0, maxX, maxY);
    SetColor(14);
    Line(0, 50, maxX, maxY);
    Line(maxX, 50, 0, maxY);
    SetFillStyle(HatchFill, 12);
    const PointType triangle[] = {{static_cast<int16_t>(maxX / 2), 60},
                                  {static_cast<int16_t>(maxX / 2 + 80), 160},
                                  {static_cast<int16_t>(maxX / 2 - 80), 160}};
    FillPoly(3, triangle);
}

// Each key leaves a small square in a row of squares, coloured by its codes.
void MarkKey(int count, KeyStroke key) {
    const int16_t x = static_cast<int16_t>(8 + (count % 40) * 15);
    const int16_t y = static_cast<int16_t>(200 + (count / 40) * 15);
    SetFillStyle(SolidFill, static_cast<uint16_t>((key.Char + key.Scan) % 15 + 1));
    Bar(x, y, static_cast<int16_t>(x + 11), static_cast<int16_t>(y + 11));
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = ParseOptions(argc, argv)) return *code;
    const Options options = Settings;
    if (options.Headless) {
        headless::UseHeadless();  // a machine at power-on: the options are set after it
    } else {
        UseSdl();
    }
    Settings = options;
    CatchEndSignals();
    SetMonoColour(Settings.Mono);
    if (!Settings.Keys.empty()) {
        std::string error;
        if (!QueueKeyScriptFile(Settings.Keys, error)) {
            std::cerr << "window_driver: " << error << "\n";
            return 2;
        }
    }
    if (const Adapter* adapter = FindAdapter(Settings.Adapter)) SetDetectedAdapter(adapter->Driver);
    int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    const int16_t result = GraphResult();
    if (result != grOk) {
        std::cout << "graphics " << result << std::endl;
        Halt(1);
    }
    DrawTestPicture();
    std::cout << "ready" << std::endl;

    int count = 0;
    uint16_t lastButtons = 0;
    for (;;) {
        MouseRegisters regs;
        regs.AX = 3;
        MouseInterrupt(regs);  // one input poll
        if (regs.BX != lastButtons) {
            std::cout << "buttons " << regs.BX << std::endl;
            lastButtons = regs.BX;
        }
        regs = MouseRegisters{};
        regs.AX = 11;
        MouseInterrupt(regs);
        if (regs.CX || regs.DX) {
            std::cout << "mouse " << static_cast<int16_t>(regs.CX) << " "
                      << static_cast<int16_t>(regs.DX) << std::endl;
        }
        while (BiosKeyWaiting()) {
            const KeyStroke key = BiosReadKey();
            std::cout << "key " << int{key.Char} << " " << int{key.Scan} << std::endl;
            MarkKey(count++, key);
            if (key.Char == 's') {
                SoundOn(440);
                Pause(100);
                SoundOff();
            }
        }
    }
}
