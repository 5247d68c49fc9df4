// Whole demo games played headless in virtual time, the drawing of the board and the die's faces.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/board.h"
#include "game/die.h"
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

// One demo game from set-up to its end; the counters give what a game holds. A new seed for
// each game, or the same one for every game when the benchmark's argument names it.
void DemoGame(benchmark::State& state) {
    StartScreen();
    const auto fixedSeed = static_cast<uint32_t>(state.range(0));
    uint32_t seed = 0;
    uint64_t virtualMs = 0, tones = 0;
    for (auto _ : state) {
        const uint64_t start = platform::headless::Headless.Now;
        platform::headless::Headless.LogTones = true;
        platform::headless::Headless.ToneLog.clear();
        seed = fixedSeed != 0 ? fixedSeed : seed + 1;
        StartDemo(seed);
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
BENCHMARK(DemoGame)->ArgName("seed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor for DemoGame/seed:1: the pixel work of that game's drawing done as plain loops
// over a 640 x 480 screen of bytes, with no kernel, clipping or text driver between. The counts
// are the calls the game makes (counted with callgrind): die faces of nine text cells, die
// windows saved, cleared, framed (a cell wide border and a line inside it) and put back,
// tokens drawn (box saved, two ellipses filled) and erased, and the exclusive-or flashes of a
// capture (20 bars of 14 rows by 21 cells).
constexpr int FloorFaces = 14'260, FloorWindows = 460, FloorTokenDraws = 1'202,
              FloorTokenErases = 1'186, FloorFlashBars = 400;

// Rows of an ellipse as spans: half widths for rows -ry..ry.
void FillEllipseSpans(std::vector<uint8_t>& screen, int xc, int yc, int rx, int ry,
                      uint8_t colour) {
    for (int dy = -ry; dy <= ry; ++dy) {
        const int half = static_cast<int>(rx * std::sqrt(1.0 - double(dy * dy) / (ry * ry)));
        std::memset(&screen[static_cast<size_t>(yc + dy) * 640 + xc - half], colour,
                    static_cast<size_t>(2 * half + 1));
    }
}

void PlainLoopFloor(benchmark::State& state) {
    std::vector<uint8_t> screen(640 * 480, 1), saved(640 * 480);
    uint8_t glyph[14];
    for (int r = 0; r < 14; ++r) glyph[r] = static_cast<uint8_t>(0x3C << (r & 1));
    uint64_t spread[256];
    for (int b = 0; b < 256; ++b) {
        spread[b] = 0;
        for (int k = 0; k < 8; ++k)
            if ((b >> (7 - k)) & 1) spread[b] |= uint64_t{1} << (8 * k);
    }
    auto copyBox = [](const uint8_t* from, uint8_t* to, int x, int y, int w, int h) {
        for (int r = 0; r < h; ++r) {
            const size_t at = static_cast<size_t>(y + r) * 640 + x;
            std::memcpy(to + at, from + at, static_cast<size_t>(w));
        }
    };
    auto fillBox = [&screen](int x, int y, int w, int h, uint8_t colour) {
        for (int r = 0; r < h; ++r)
            std::memset(&screen[static_cast<size_t>(y + r) * 640 + x], colour,
                        static_cast<size_t>(w));
    };
    auto outlineBox = [&screen, &fillBox](int x, int y, int w, int h, uint8_t colour) {
        fillBox(x, y, w, 1, colour);
        fillBox(x, y + h - 1, w, 1, colour);
        for (int r = 1; r < h - 1; ++r) {
            uint8_t* row = &screen[static_cast<size_t>(y + r) * 640 + x];
            row[0] = row[w - 1] = colour;
        }
    };
    for (auto _ : state) {
        for (int face = 0; face < FloorFaces; ++face) {
            for (int cell = 0; cell < 9; ++cell) {
                uint8_t* out = &screen[static_cast<size_t>(100 + 14 * (cell / 3)) * 640 + 200 +
                                       8 * (cell % 3)];
                const uint8_t bits = static_cast<uint8_t>(face + cell);
                for (int r = 0; r < 14; ++r, out += 640) {
                    const uint64_t pixels = 0x0909090909090909 ^ spread[glyph[r] ^ bits] * 6;
                    std::memcpy(out, &pixels, 8);
                }
            }
        }
        for (int w = 0; w < FloorWindows; ++w) {
            copyBox(screen.data(), saved.data(), 192, 86, 72, 126);
            fillBox(192, 86, 72, 126, 9);
            fillBox(192, 86, 72, 14, 1);
            fillBox(192, 198, 72, 14, 1);
            fillBox(192, 86, 8, 126, 1);
            fillBox(256, 86, 8, 126, 1);
            outlineBox(196, 92, 64, 113, 15);
            copyBox(saved.data(), screen.data(), 192, 86, 72, 126);
        }
        for (int t = 0; t < FloorTokenDraws; ++t) {
            copyBox(screen.data(), saved.data(), 291, 180, 19, 27);
            FillEllipseSpans(screen, 300, 200, 9, 6, 14);
            FillEllipseSpans(screen, 300, 189, 5, 8, 14);
        }
        for (int t = 0; t < FloorTokenErases; ++t)
            copyBox(saved.data(), screen.data(), 291, 180, 19, 27);
        for (int bar = 0; bar < FloorFlashBars; ++bar) {
            for (int r = 0; r < 14; ++r) {
                uint8_t* row = &screen[static_cast<size_t>(r) * 640];
                for (int x = 0; x < 21 * 8; ++x) row[x] ^= 15;
            }
        }
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainLoopFloor)->Unit(benchmark::kMillisecond);

void DrawBoardOnce(benchmark::State& state) {
    StartScreen();
    StartDemo(1);
    for (auto _ : state) game::DrawBoard();
    screen::CloseScreen();
    platform::SetFixedSeed(std::nullopt);
}
BENCHMARK(DrawBoardOnce)->Unit(benchmark::kMicrosecond);

// The die's faces as a throw shows them: the die's window opened over the board as a throw
// opens it, then face after face (in a fixed order of 64), each written and then presented as
// the throw's mouse poll presents it.
void DieFaces(benchmark::State& state) {
    StartScreen();
    StartDemo(1);
    game::DrawBoard();
    screen::OpenWindow(3, 3, 11, 11, 1);
    screen::SetTextAttr(0x9F);
    screen::ClearWindow();
    screen::FrameWindow(0x9F, 1);
    std::array<uint8_t, 64> faces{};
    uint32_t x = 1;
    for (uint8_t& face : faces) {
        x = x * 1103515245 + 12345;
        face = static_cast<uint8_t>(1 + (x >> 16) % 6);
    }
    size_t k = 0;
    for (auto _ : state) {
        game::ShowDieFace(faces[k++ % faces.size()]);
        platform::MarkPresented(platform::Display);
    }
    state.SetItemsProcessed(state.iterations());
    screen::FullScreenWindow();
    screen::CloseScreen();
    platform::SetFixedSeed(std::nullopt);
}
BENCHMARK(DieFaces)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
