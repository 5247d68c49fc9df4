// Cost of the key reader's waiting and of a menu's moves, on the headless backend. A poll
// stands for about a millisecond of real time, so the time per poll is the CPU share that
// waiting for a key takes (plus the backend's own sleep).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "interaction/keys.h"
#include "interaction/menus.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/keyscript.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/markup.h"
#include "screen/textdriver.h"
#include "screen/windows.h"

namespace {

void StartScreen() {
    platform::headless::UseHeadless();
    platform::headless::OnScriptEnd = [] {};  // idle polling goes on for as long as it is timed
    int16_t driver = platform::VGA, mode = 0;
    platform::InitGraph(driver, mode, "");
    screen::SetUpTextGrid();
    screen::ResetScreenState();
    interaction::InitKeys();
}

// Parsing a key script of 100,000 texts, all on one line (range 1) or one to a line (0): the
// two take about the same time when the parser looks at each character once.
void ParseTexts(benchmark::State& state) {
    const std::string text = state.range(0) ? "\"a\" " : "\"a\"\n";
    std::string script;
    for (int i = 0; i < 100'000; ++i) script += text;
    std::vector<platform::ScriptToken> tokens;
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(platform::ParseKeyScript(script, tokens, error));
}
BENCHMARK(ParseTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One poll of the mouse while nothing happens.
void IdlePoll(benchmark::State& state) {
    StartScreen();
    for (auto _ : state) interaction::PollMouse();
}
BENCHMARK(IdlePoll);

// GetKey waiting one virtual second (about 1000 polls) for a key.
void WaitOneSecondForAKey(benchmark::State& state) {
    StartScreen();
    std::string error;
    for (auto _ : state) {
        platform::headless::LoadKeyScript("wait:1000 \"q\"", error);
        benchmark::DoNotOptimize(interaction::GetKey());
    }
}
BENCHMARK(WaitOneSecondForAKey)->Unit(benchmark::kMicrosecond);

// One arrow key in a menu of 70 items: the bar moves (two XOR bars of one item).
void MenuMove(benchmark::State& state) {
    StartScreen();
    screen::AttachScreenDriver();
    screen::OpenWindow(1, 1, 80, 30, 0);
    screen::ClearWindow();
    for (int row = 0; row < 14; ++row)
        screen::WriteMarkup("\\sItem\\s  \\sItem\\s  \\sItem\\s  \\sItem\\s  \\sItem\\s\\n");
    const std::string keys = std::string(1, '\0') + "\x4D\x1B";
    for (auto _ : state) {
        interaction::PushKeys(keys);
        uint16_t selection = 35;
        interaction::MenuSelect(selection, 15, false, true, true);
    }
    screen::DetachScreenDriver();
}
BENCHMARK(MenuMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
