// Speed of the screen library: a page of markup text and a help-sized window.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/codepage.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/markup.h"
#include "screen/textdriver.h"
#include "screen/windows.h"

namespace {

using platform::operator""_k;

// A font whose glyphs have about as many pixels set as letters do.
std::vector<uint8_t> BenchFont() {
    std::vector<uint8_t> font(screen::FontBytes);
    for (size_t i = 0; i < font.size(); ++i) font[i] = i % 14 < 2 || i % 14 > 11 ? 0 : 0x66;
    return font;
}

// A 640 x 480 screen with the library set up.
void StartScreen() {
    platform::headless::UseHeadless();
    int16_t driver = platform::VGA, mode = 0;
    platform::InitGraph(driver, mode, "");
    screen::Font = screen::FontState{};
    screen::FontTable = BenchFont();
    screen::SetUpTextGrid();
    screen::ResetScreenState();
    screen::AttachScreenDriver();
}

void StopScreen() {
    screen::DetachScreenDriver();
    screen::ReleaseWindows();
    platform::CloseGraph();
}

// One of 16 lines of 48 visible cells each, with colour escapes, as a help page is written;
// the last has no line end, so that the page does not scroll.
std::string PageLine(int line) {
    std::string text = "\\a1e" + std::to_string(10 + line) + ". \\a17";
    text += "Řádek nápovědy s \\a1fodkazem\\a17 a dalším textem"_k;
    text += std::string(48 - 4 - 17 - 7 - 16, '.');
    return line == 16 ? text : text + "\\n";
}

void MarkupPage(benchmark::State& state) {
    StartScreen();
    screen::OpenWindow(15, 8, 64, 25, 0);
    for (auto _ : state) {
        screen::GotoCell(1, 1);
        for (int line = 1; line <= 16; ++line) screen::WriteMarkup(PageLine(line));
        benchmark::ClobberMemory();
    }
    state.counters["cells"] =
        benchmark::Counter(48.0 * 16, benchmark::Counter::kIsIterationInvariantRate);
    StopScreen();
}
BENCHMARK(MarkupPage)->Unit(benchmark::kMicrosecond);

// Opening saves and packs the 50 x 18 cells under the window; closing unpacks and restores.
void OpenCloseHelpWindow(benchmark::State& state) {
    StartScreen();
    // Something to save: a framed window with text under the help window.
    screen::OpenWindow(5, 3, 75, 30, 0);
    screen::SetTextAttr(0x17);
    screen::ClearWindow();
    screen::FrameWindow(0x1F, 2);
    for (int line = 1; line <= 16; ++line) screen::WriteMarkup(PageLine(line));
    for (auto _ : state) {
        screen::OpenWindow(15, 8, 64, 25, 0);
        screen::CloseWindow();
        benchmark::ClobberMemory();
    }
    StopScreen();
}
BENCHMARK(OpenCloseHelpWindow)->Unit(benchmark::kMicrosecond);

// The die's window of 9 x 9 cells cleared and framed, as each throw opens it; two colours in
// turn, so that every pixel of it changes each time, as over the board.
void ClearAndFrameDieWindow(benchmark::State& state) {
    StartScreen();
    screen::OpenWindow(9, 7, 17, 15, 1);
    uint8_t attribute = 0x9F;
    for (auto _ : state) {
        attribute = attribute == 0x9F ? 0x2E : 0x9F;
        screen::SetTextAttr(attribute);
        screen::ClearWindow();
        screen::FrameWindow(attribute, 1);
        benchmark::ClobberMemory();
    }
    StopScreen();
}
BENCHMARK(ClearAndFrameDieWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
