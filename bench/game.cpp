// Whole demo games played headless in virtual time, and the drawing of the board.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/board.h"
#include "game/drawboard.h"
#include "game/gameloop.h"
#include "game/newgame.h"
#include "interaction/keys.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/random.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/startup.h"
#include "screen/windows.h"

namespace {

// The library started on a headless VGA screen, as the program starts it.
void StartScreen() {
    platform::headless::UseHeadless();
    interaction::InitKeys();
    screen::Font = screen::FontState{};
    screen::FontSelector = 100;
    int16_t driver = platform::Detect, mode = 0;
    screen::InitScreen(driver, mode, RUBAVEC_SOURCE_DIR "/data");
    screen::HideTextCursor();
    game::Game = game::GameState{};
    game::Game.GraphDriver = driver;
    game::Game.GraphMode = mode;
}

void StartDemo(uint32_t seed) {
    platform::SetFixedSeed(seed);
    game::Game.GameMode = 5;
    screen::SetTextWindow(2, 2, static_cast<uint8_t>(screen::ScreenColumns - 1),
                          static_cast<uint8_t>(screen::ScreenRows - 1));
    game::NewGame();
}

// One demo game from set-up to its end; the counters give what a game holds.
void DemoGame(benchmark::State& state) {
    StartScreen();
    uint32_t seed = 0;
    uint64_t virtualMs = 0, tones = 0;
    for (auto _ : state) {
        const uint32_t start = platform::headless::Headless.Now;
        platform::headless::Headless.ToneLog.clear();
        StartDemo(++seed);
        game::PlayGame();
        virtualMs += platform::headless::Headless.Now - start;
        tones += platform::headless::Headless.ToneLog.size() / 2;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["virtual_s_per_game"] = benchmark::Counter(
        static_cast<double>(virtualMs) / 1000.0 / static_cast<double>(state.iterations()));
    state.counters["tones_per_game"] =
        benchmark::Counter(static_cast<double>(tones) / static_cast<double>(state.iterations()));
    screen::CloseScreen();
    platform::SetFixedSeed(std::nullopt);
}
BENCHMARK(DemoGame)->Unit(benchmark::kMillisecond);

void DrawBoardOnce(benchmark::State& state) {
    StartScreen();
    StartDemo(1);
    for (auto _ : state) game::DrawBoard();
    screen::CloseScreen();
    platform::SetFixedSeed(std::nullopt);
}
BENCHMARK(DrawBoardOnce)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
