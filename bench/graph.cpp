// Speed of the graphics kernel's heavy operations on a 640x480 16-colour screen.
#include "platform/graph.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/board.h"
#include "game/drawboard.h"
#include "game/ellipse.h"
#include "game/tokens.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace {

void StartVga() {
    platform::SetBackend(platform::MakeStillBackend(true));
    int16_t driver = platform::VGA, mode = 0;
    platform::InitGraph(driver, mode, "");
}

void FullScreenBar(benchmark::State& state) {
    StartVga();
    uint16_t colour = 0;
    for (auto _ : state) {
        platform::SetFillStyle(platform::SolidFill, ++colour & 15);
        platform::Bar(0, 0, 639, 479);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FullScreenBar);

// One track circle of the 640x480 board: white with a thick black rim.
void BoardCircle(benchmark::State& state) {
    StartVga();
    platform::SetColor(0);
    platform::SetLineStyle(platform::SolidLn, 0, platform::ThickWidth);
    platform::SetFillStyle(platform::SolidFill, 15);
    for (auto _ : state) {
        game::FilledEllipse(90, 204, 15, 11);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BoardCircle);

// A rectangle of a screen of one fill saved and put back in copy mode, again and again.
void ImageRoundTrip(benchmark::State& state, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    StartVga();
    platform::SetFillStyle(platform::InterleaveFill, 9);
    platform::Bar(0, 0, 639, 479);
    std::vector<uint8_t> image(platform::ImageSize(x1, y1, x2, y2));
    for (auto _ : state) {
        platform::GetImage(x1, y1, x2, y2, image);
        platform::PutImage(x1, y1, image, platform::CopyPut);
        benchmark::ClobberMemory();
    }
}

// A window of 29 x 9 text cells, as a dialogue saves and restores its background.
void WindowImageRoundTrip(benchmark::State& state) {
    ImageRoundTrip(state, 100, 100, 331, 225);
}
BENCHMARK(WindowImageRoundTrip);

// The die's window of 9 x 9 cells, as a player's corner sees it again and again.
void DieImageRoundTrip(benchmark::State& state) {
    ImageRoundTrip(state, 64, 84, 135, 209);
}
BENCHMARK(DieImageRoundTrip);

void FloodFill150(benchmark::State& state) {
    StartVga();
    platform::SetColor(4);
    platform::Rectangle(99, 99, 250, 250);
    uint16_t colour = 0;
    for (auto _ : state) {
        platform::SetFillStyle(platform::SolidFill, (++colour & 1) ? 2 : 14);
        platform::FloodFill(150, 150, 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FloodFill150);

// A bar of 14 lines of 168 pixels inverted, as a menu's bar or a capture's flash is drawn.
void InvertedBarLines(benchmark::State& state) {
    StartVga();
    platform::SetWriteMode(platform::XorPut);
    platform::SetColor(15);
    for (auto _ : state) {
        for (int16_t y = 0; y < 14; ++y) platform::Line(0, y, 167, y);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(InvertedBarLines);

// One step of a walking token over the 640x480 board: erase, then draw (virtual time).
void TokenStep(benchmark::State& state) {
    platform::headless::UseHeadless();
    int16_t driver = platform::VGA, mode = 0;
    platform::InitGraph(driver, mode, "");
    game::Game = game::GameState{};
    game::Game.CellWidth = 45;
    game::Game.CellHeight = 34;
    game::ConvertTablesToPixels();
    game::DrawBoard();
    const game::TokenBoxRect box = game::TokenBox(100, 100);
    game::Game.TokenImageSize = platform::ImageSize(box.X1, box.Y1, box.X2, box.Y2);
    std::vector<uint8_t> background;
    const game::Point square = game::Game.TrackSquares[2];
    game::DrawToken(square.X, square.Y, background, 14);
    for (auto _ : state) {
        game::EraseToken(square.X, square.Y, background);
        game::DrawToken(square.X, square.Y, background, 14);
        platform::headless::Headless.ToneLog.clear();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TokenStep);

}  // namespace

BENCHMARK_MAIN();
