/*
 * Shows die faces in a small text window and runs a roll until a person stops it or the computer's
 * count runs out. A table built at compile time holds each face as nine cells, and a throw draws a
 * random face and writes its cells. The roll returns with the window still open for the turn code
 * to close, and Esc reaches that code through Game.GameAborted.
 */
#include "game/die.h"

#include <array>

#include "game/board.h"
#include "interaction/keys.h"
#include "interaction/mouse.h"
#include "platform/codepage.h"
#include "platform/graph.h"
#include "platform/random.h"
#include "screen/cells.h"
#include "screen/hints.h"
#include "screen/textdriver.h"
#include "screen/windows.h"

namespace game {

using platform::operator""_k;

namespace {

// Each face's nine places, column by column, as the window's cells they are written to.
constexpr auto FacePlaces = [] {
    std::array<std::array<screen::CellChar, 9>, 7> faces{};
    for (size_t face = 0; face < faces.size(); ++face) {
        for (uint8_t i = 1; i <= 3; ++i) {
            for (uint8_t j = 1; j <= 3; ++j) {
                const bool pip = DiePips[face][j - 1][i - 1] != 0;
                // i is the column and j the row, two cells apart. The lower right pip of face 2
                // has i = 3 and j = 3, so it lands at index 8 as cell (6, 6). Blank places are
                // stored too, so a new face wipes the pips of the one before.
                faces[face][3 * (i - 1) + (j - 1)] = {static_cast<uint8_t>(2 * i),
                                                      static_cast<uint8_t>(2 * j),
                                                      static_cast<char>(pip ? PipCode : ' ')};
            }
        }
    }
    return faces;
}();

}  // namespace

void ShowDieFace(uint8_t face) {
    screen::WriteCells(FacePlaces[face]);
}

static uint8_t Throw() {
    const auto face = static_cast<uint8_t>(platform::Random(6) + 1);
    ShowDieFace(face);
    return face;
}

uint8_t RollDie(int16_t column, int16_t row, bool automatic) {
    if (!automatic)
        screen::PushHint(
            R"(\a0d F1\a07-Help\a0d Enter\a07-Ukončení míchání \a0dEsc\a07-Návrat do menu)"_k);
    const auto left = static_cast<uint8_t>(column), top = static_cast<uint8_t>(row);
    screen::OpenWindow(left, top, static_cast<uint8_t>(left + 8), static_cast<uint8_t>(top + 8), 1);
    const uint8_t attribute = TwoColourScreen() ? 0x0F : 0x9F;
    screen::SetTextAttr(attribute);
    screen::ClearWindow();
    screen::FrameWindow(attribute, 1);

    // Each face is followed by one mouse poll, which also shows the face on the screen.
    uint16_t count = 0;
    bool stopped = false;
    do {
        ++count;
        Throw();
        uint16_t x = 0, y = 0, buttons = 0;
        interaction::GetMouseState(x, y, buttons);
        if (!automatic && buttons == 1) interaction::Keys.MouseButtonLatch = true;
        if (interaction::KeyWaiting()) {
            const uint8_t key = interaction::GetKey();
            // Enter counts as the left button, so the stop test below covers both; a computer's
            // roll ignores them and heeds only Esc.
            if (key == interaction::KeyEnter) buttons = 1;
            if (key == interaction::KeyEsc) Game.GameAborted = true;
        }
        stopped = (!automatic && buttons == 1) || (automatic && count == ComputerRollFaces);
    } while (!stopped && !Game.GameAborted);

    // The result is one more throw, not the last face of the loop: a computer's full roll draws 31
    // numbers.
    const uint8_t face = Throw();
    if (!automatic) screen::PopHint();
    screen::FullScreenWindow();
    return face;
}

}  // namespace game
