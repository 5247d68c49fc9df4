/*
 * Brings the screen and the shared Game state to the start of a game, and runs again before each
 * later one. The cell size is set early because the token box, and through it the buffer size
 * DrawToken uses, is computed from it.
 */
#include "game/newgame.h"

#include <string>
#include <vector>

#include "game/board.h"
#include "game/drawboard.h"
#include "game/tokens.h"
#include "platform/graph.h"
#include "platform/random.h"
#include "platform/record.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/windows.h"

namespace game {

static void FrameBoard() {
    screen::SetTextAttr(0x70);
    screen::ClearWindow();
    screen::FullScreenWindow();
    screen::DrawFrame(2, 2, static_cast<uint8_t>(screen::ScreenColumns - 1),
                      static_cast<uint8_t>(screen::ScreenRows - 1), 15, 1);
}

void NewGame() {
    FrameBoard();
    // On a 640 x 480 screen, 639 / 14 gives cells 45 wide and 479 / 14 gives cells 34 high.
    Game.CellWidth = static_cast<int16_t>(platform::GetMaxX() / 14);
    Game.CellHeight = static_cast<int16_t>(platform::GetMaxY() / 14);
    if (!Game.TablesInPixels) {
        ConvertTablesToPixels();
        Game.TablesInPixels = true;
    }
    DrawBoard();
    // The box has the same size at any point, so (100, 100) serves just to measure it.
    const TokenBoxRect box = TokenBox(100, 100);
    Game.TokenImageSize = platform::ImageSize(box.X1, box.Y1, box.X2, box.Y2);

    // Every token to its start cell; the previous game's backgrounds are released.
    for (uint8_t p = 1; p <= 4; ++p) {
        // Players who sit out are reset too: CaptureAt and SquareOccupant look through all four
        // players, and a token left on the track would still count.
        for (uint8_t t = 1; t <= 4; ++t) {
            Token& token = Game.Tokens[p][t];
            SetToken(Game.StartCells[p][t].X, Game.StartCells[p][t].Y, t, AtStart, token);
            std::vector<uint8_t>().swap(token.Background);  // clearing alone keeps the memory
        }
    }
    for (uint8_t p = 1; p <= 4; ++p) {
        if (!Participates(Game.GameMode, p)) continue;
        for (uint8_t t = 1; t <= 4; ++t) {
            Token& token = Game.Tokens[p][t];
            DrawToken(token.X, token.Y, token.Background, PlayerColour[p]);
        }
    }

    // The cursor starts on grid point (0, 0), just off the board, and is not drawn.
    Game.CursorX = Game.CellWidth;
    Game.CursorY = Game.CellHeight;
    // Both positions start equal because PickToken first draws at the current one, while
    // HideCursor removes the arrow at the shown one.
    Game.CursorShownX = Game.CursorX;
    Game.CursorShownY = Game.CursorY;
    Game.CursorVisible = false;

    platform::Randomize();
    platform::RecordEvent("game " + std::to_string(Game.GameMode) + " " +
                          std::to_string(platform::RandSeed));

    const int16_t columns = screen::ScreenColumns, rows = screen::ScreenRows;
    Game.DieWindowPos[1] = {3, 3};
    Game.DieWindowPos[2] = {static_cast<int16_t>(columns - 10), 3};
    Game.DieWindowPos[3] = {static_cast<int16_t>(columns - 10), static_cast<int16_t>(rows - 10)};
    Game.DieWindowPos[4] = {3, static_cast<int16_t>(rows - 10)};
}

}  // namespace game
