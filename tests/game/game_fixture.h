// A headless 640 x 480 game screen with the library started, the game state at its start
// values, a fixed seed and a game record, for the tests of dice, turns, moves and whole games.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/newgame.h"
#include "game/reset.h"
#include "game/tokens.h"
#include "interaction/keys.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/random.h"
#include "platform/record.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/startup.h"
#include "screen/windows.h"
#include "support/scratch.h"

namespace game::testing {

// Thrown when the program waits for input that no script gives and no feeder supplies.
struct WaitedForKey : std::runtime_error {
    WaitedForKey() : std::runtime_error("waited for a key nobody types") {}
};

class GameTest : public ::testing::Test {
  protected:
    // Called when the program has polled for a while with the script used up; it may queue
    // more keys and return, or leave the script dry to fail the test.
    std::function<void()> Feeder;
    std::string RecordPath;

    void SetUp() override {
        ResetAll();
        platform::headless::UseHeadless();
        platform::headless::Headless.LogTones = true;
        platform::headless::OnScriptEnd = [this] {
            if (Feeder) Feeder();
            if (platform::headless::ScriptDry()) throw WaitedForKey();
        };
        screen::FontSelector = 100;
        int16_t driver = platform::Detect, mode = 0;
        screen::InitScreen(driver, mode, RUBAVEC_SOURCE_DIR "/data");
        screen::HideTextCursor();
        Game.GraphDriver = driver;
        Game.GraphMode = mode;
        platform::SetFixedSeed(1);
        RecordPath = (scratch::Folder() / "record.txt").string();
        platform::OpenRecord(RecordPath);
    }

    void TearDown() override {
        platform::CloseRecord();
        platform::headless::OnScriptEnd = nullptr;
        platform::SetFixedSeed(std::nullopt);
        screen::CloseScreen();
        Game = GameState{};
    }

    static void Keys(std::string_view script) {
        std::string error;
        ASSERT_TRUE(platform::headless::LoadKeyScript(script, error)) << error;
    }

    // A new game of the mode on the screen the main menu leaves: the inner text window.
    static void StartGame(uint16_t mode) {
        Game.GameMode = mode;
        screen::SetTextWindow(2, 2, static_cast<uint8_t>(screen::ScreenColumns - 1),
                              static_cast<uint8_t>(screen::ScreenRows - 1));
        NewGame();
    }

    // Moves a drawn token to another place, as a move would, without walking it.
    static void Put(uint8_t player, uint8_t token, TokenState state, uint8_t number) {
        Token& tk = Game.Tokens[player][token];
        const Point to = state == OnTrack  ? Game.TrackSquares[number]
                         : state == InHome ? Game.HomeCells[player][number]
                                           : Game.StartCells[player][token];
        EraseToken(tk.X, tk.Y, tk.Background);
        SetToken(to.X, to.Y, number, state, tk);
        DrawToken(tk.X, tk.Y, tk.Background, PlayerColour[player]);
    }

    std::vector<std::string> RecordLines() const {
        std::ifstream in(RecordPath);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    static std::vector<platform::headless::Tone> TonesSince(size_t from) {
        const auto& log = platform::headless::Headless.ToneLog;
        return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
    }

    static uint8_t At(int x, int y) {
        return platform::Display.Pixels[y * platform::Display.Width + x];
    }
};

}  // namespace game::testing
