// Plays the human side of a game through the keyboard and the mouse. It is a feeder: called
// whenever the program has waited a while for input, it reads the key-help line to see what is
// asked, and queues the keys a player would press: Enter or a click to stop the die, Enter for
// the notice that no token can move, and arrows or mouse motion to a legal token, then Enter or
// a click. Right clicks, which the token cursor ignores, are mixed in.
#pragma once

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/rules.h"
#include "platform/codepage.h"
#include "platform/headless/headless.h"
#include "screen/hints.h"

namespace game::testing {

class AutoPlayer {
  public:
    AutoPlayer(uint32_t seed, std::function<std::vector<std::string>()> record)
        : Random(seed), Record(std::move(record)) {}

    int Rolls = 0, Notices = 0, Picks = 0;
    bool UseMouse = true;  // mix mouse motion and clicks in with the keys
    int GiveUpAfter = 0;   // > 0: press Esc at this many picks

    void operator()() {
        using platform::operator""_k;
        if (screen::Hints.HintDepth == 0) return;
        const std::string& hint = screen::Hints.HintStack[screen::Hints.HintDepth - 1];
        if (hint.find("míchání"_k) != std::string::npos) {
            ++Rolls;
            Queue(Confirm());
        } else if (hint.find("Nelze"_k) != std::string::npos) {
            ++Notices;
            Queue(Confirm());
        } else if (hint.find("Přemístění"_k) != std::string::npos) {
            ++Picks;
            Queue(GiveUpAfter > 0 && Picks >= GiveUpAfter ? std::string("Esc") : Pick());
        }
    }

  private:
    std::mt19937 Random;
    std::function<std::vector<std::string>()> Record;

    bool Coin() { return UseMouse && Random() % 2 == 0; }

    std::string Confirm() { return Coin() ? "buttons:1 wait:30 buttons:0" : "Enter"; }

    static void Queue(const std::string& script) {
        std::string error;
        platform::headless::LoadKeyScript(script, error);
    }

    // Steers the cursor to a token of the last thrower that can move, and picks it.
    std::string Pick() {
        int player = 0, die = 0;
        for (const std::string& line : Record()) {
            std::istringstream in(line);
            std::string word;
            in >> word;
            if (word == "throw") in >> player >> die;
        }
        std::vector<int> legal;
        for (uint8_t t = 1; t <= 4; ++t)
            if (player != 0 &&
                !CannotMove(static_cast<uint8_t>(player), t, static_cast<uint8_t>(die)))
                legal.push_back(t);
        if (legal.empty()) return "";
        const Token& token = Game.Tokens[player][legal[Random() % legal.size()]];
        int dx = (token.X - Game.CursorX) / Game.CellWidth;
        int dy = (token.Y - Game.CursorY) / Game.CellHeight;
        std::string keys;
        if (Coin()) keys += "buttons:2 wait:30 buttons:0 ";
        while (dx != 0 || dy != 0) {
            const bool across = dx != 0 && (dy == 0 || Random() % 2 == 0);
            const int step = across ? (dx > 0 ? 1 : -1) : (dy > 0 ? 1 : -1);
            if (Coin())
                keys += across ? "mouse:" + std::to_string(8 * step) + ",0 "
                               : "mouse:0," + std::to_string(8 * step) + " ";
            else
                keys += across ? (step > 0 ? "Right " : "Left ") : (step > 0 ? "Down " : "Up ");
            (across ? dx : dy) -= step;
        }
        return keys + Confirm();
    }
};

}  // namespace game::testing
