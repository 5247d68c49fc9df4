/*
 * Checks the drawing of tokens, the cursor and the capture flash against the pixels, clock and
 * tone log of the headless display. To check pixels, a test calls StartBoard, copies
 * Display.Pixels, draws, and then compares: through Changed for the pixels that were touched, or
 * the whole screen to show that the board came back. Game, Display and Headless are globals shared
 * by the tests, so each test sets up its own board instead of relying on the one before. Tone
 * checks empty the log and note the clock just before the call they measure.
 */
#include "game/tokens.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/board.h"
#include "game/drawboard.h"
#include "game/graphics_screen.h"
#include "game/reset.h"
#include "platform/headless/headless.h"

namespace game {
namespace {

using platform::headless::Headless;

// A drawn board on the adapter, with the token size a new game sets.
void StartBoard(int16_t driver) {
    ResetAll();
    platform::headless::UseHeadless();
    platform::headless::Headless.LogTones = true;
    int16_t mode = 0;
    platform::InitGraph(driver, mode, "");
    Game.GraphDriver = driver;
    // The screen size is known only once InitGraph has set the mode. At 640 pixels wide a cell
    // gets 639 / 14 = 45 pixels.
    Game.CellWidth = static_cast<int16_t>(platform::GetMaxX() / 14);
    Game.CellHeight = static_cast<int16_t>(platform::GetMaxY() / 14);
    ConvertTablesToPixels();
    platform::SetFillStyle(platform::SolidFill, 7);
    platform::Bar(0, 0, platform::GetMaxX(), platform::GetMaxY());
    DrawBoard();
    const TokenBoxRect box = TokenBox(100, 100);
    Game.TokenImageSize = platform::ImageSize(box.X1, box.Y1, box.X2, box.Y2);
}

// Positions whose pixels differ between the two screens.
std::vector<std::pair<int, int>> Changed(const std::vector<uint8_t>& before) {
    std::vector<std::pair<int, int>> changed;
    for (size_t i = 0; i < before.size(); ++i) {
        // Pixels are stored row by row: with a width of 640, index 123610 is x = 123610 % 640 = 90
        // and y = 123610 / 640 = 193.
        if (before[i] != platform::Display.Pixels[i]) {
            changed.emplace_back(static_cast<int>(i % platform::Display.Width),
                                 static_cast<int>(i / platform::Display.Width));
        }
    }
    return changed;
}

TEST(Tokens, TokenBoxAndShapeOnVga) {
    StartBoard(platform::VGA);
    // The box reaches 9 pixels to either side of the point, 20 above it and 6 below, so the point
    // lies in the foot and not in the middle.
    const TokenBoxRect box = TokenBox(90, 204);
    EXPECT_EQ(box.X1, 81);
    EXPECT_EQ(box.Y1, 184);
    EXPECT_EQ(box.X2, 99);
    EXPECT_EQ(box.Y2, 210);
    // Columns 81 to 99 are 19 pixels, which take 3 bytes in each of 4 planes; rows 184 to 210 are
    // 27. With 4 bytes besides the pixels that makes 328.
    EXPECT_EQ(Game.TokenImageSize, 4 + 27 * 4 * 3);

    const std::vector<uint8_t> before = platform::Display.Pixels;
    std::vector<uint8_t> background;
    DrawToken(90, 204, background, 9);
    for (const auto& [x, y] : Changed(before)) {
        EXPECT_TRUE(x >= 81 && x <= 99 && y >= 184 && y <= 210) << x << "," << y;
    }
    // Body centred on (90, 193) with radii 5 and 8; foot radii 9 and 6 around (90, 204).
    EXPECT_EQ(drawtest::At(90, 193 - 7), 0);  // top of the body's outline
    EXPECT_EQ(drawtest::At(90 + 4, 193), 0);  // its right side
    EXPECT_EQ(drawtest::At(90 + 8, 204), 0);  // the foot's right side
    EXPECT_EQ(drawtest::At(90, 204 + 5), 0);  // its bottom
    // The outline runs one pixel inside the nominal radius, so the pixel a full 8 above the body's
    // centre still shows the board.
    EXPECT_EQ(drawtest::At(90, 193 - 8), before[(193 - 8) * 640 + 90]);
    // Interleaved fill in the colour: both the colour and 0 inside the body.
    EXPECT_EQ(drawtest::At(88, 192), 9);
    EXPECT_EQ(drawtest::At(90, 192), 0);
}

TEST(Tokens, EraseRestoresTheScreenAndReleasesTheBuffer) {
    for (int16_t driver : {platform::VGA, platform::EGA, platform::HercMono}) {
        SCOPED_TRACE(driver);
        StartBoard(driver);
        const std::vector<uint8_t> board = platform::Display.Pixels;
        std::vector<uint8_t> first, second;
        // Two tokens overlapping, erased in the reverse order.
        const Point square = Game.TrackSquares[1];
        DrawToken(square.X, square.Y, first, PlayerColour[1]);
        EXPECT_EQ(first.size(), Game.TokenImageSize);
        EXPECT_NE(platform::Display.Pixels, board);
        DrawToken(square.X + 10, square.Y - 5, second, PlayerColour[2]);
        // Where the tokens overlap, the second buffer holds pixels of the first token, so it has
        // to go back first. The other order would leave a piece of the first token on the board.
        EraseToken(square.X + 10, square.Y - 5, second);
        EraseToken(square.X, square.Y, first);
        EXPECT_EQ(platform::Display.Pixels, board);
        EXPECT_TRUE(first.empty());
        // An empty vector may still own memory, as after clear(); only a capacity of 0 shows that
        // the buffer was released.
        EXPECT_EQ(first.capacity(), 0u);
        EXPECT_EQ(second.capacity(), 0u);
    }
}

TEST(Tokens, MonochromeTokensArePatterned) {
    StartBoard(platform::HercMono);
    const Point cell = Game.StartCells[2][1];
    std::vector<uint8_t> background;
    DrawToken(cell.X, cell.Y, background, 14);
    // Hatch: the top row of each 8-row block is lit, the others only every fourth pixel.
    int lit = 0, dark = 0;
    // Seven neighbouring pixels include one or two lit ones where every fourth is lit. On the top
    // row of a block all seven would be lit and dark would stay 0.
    for (int x = cell.X - 3; x <= cell.X + 3; ++x) {
        (drawtest::At(x, cell.Y - 9) ? lit : dark)++;
    }
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0);
    EraseToken(cell.X, cell.Y, background);
}

TEST(Tokens, TonesAndTheirPause) {
    struct Case {
        bool sound;
        uint8_t colour;
        uint16_t hz;
    };
    // The expected tone is 20 Hz times the colour: 14 gives 280, 9 gives 180.
    for (const Case& c : {Case{true, 2, 40}, Case{true, 14, 280}, Case{true, 9, 180},
                          Case{true, 4, 80}, Case{false, 14, 0}}) {
        SCOPED_TRACE(c.colour);
        StartBoard(platform::VGA);
        Game.SoundEnabled = c.sound;
        Headless.ToneLog.clear();
        const uint64_t start = Headless.Now;
        std::vector<uint8_t> background;
        DrawToken(200, 200, background, c.colour);
        // The pause of 10 ms is expected with the sound off too, so sound does not change the pace
        // of the game.
        EXPECT_EQ(Headless.Now - start, 10u);
        std::vector<uint16_t> tones;
        for (const auto& tone : Headless.ToneLog) tones.push_back(tone.Hz);
        if (c.sound) {
            EXPECT_EQ(tones, (std::vector<uint16_t>{c.hz, 0}));
            EXPECT_EQ(Headless.ToneLog.back().Time - Headless.ToneLog.front().Time, 10u);
        } else {
            // With the sound off the log may be empty or hold silences, but no audible tone.
            for (uint16_t hz : tones) EXPECT_EQ(hz, 0);
        }
    }
}

TEST(Tokens, CursorDrawnTwiceRestoresTheScreen) {
    StartBoard(platform::VGA);
    const std::vector<uint8_t> board = platform::Display.Pixels;
    DrawCursor(130, 195);
    EXPECT_TRUE(Game.CursorVisible);
    const auto changed = Changed(board);
    // The head is a filled triangle with legs of 11 pixels, x 130 to 140 and y 195 to 205: 1 + 2 +
    // ... + 11 = 66.
    EXPECT_EQ(changed.size(), 138u);  // 66 head + 20 + 32 + 20 pixels of the shaft
    for (const auto& [x, y] : changed) {
        // XOR with 7 flips three bits of the colour, so it alters whatever lies below, and a
        // second pass at the same point undoes it.
        EXPECT_EQ(drawtest::At(x, y), board[y * 640 + x] ^ 7);
        EXPECT_TRUE(x >= 130 && x <= 145 && y >= 195 && y <= 211) << x << "," << y;
    }
    EXPECT_NE(drawtest::At(130, 195), board[195 * 640 + 130]);  // the tip
    EXPECT_NE(drawtest::At(140, 195), board[195 * 640 + 140]);  // end of the top leg
    EXPECT_NE(drawtest::At(130, 205), board[205 * 640 + 130]);  // end of the left leg
    EXPECT_NE(drawtest::At(145, 207), board[207 * 640 + 145]);  // end of the shaft
    DrawCursor(130, 195);
    EXPECT_FALSE(Game.CursorVisible);
    EXPECT_EQ(platform::Display.Pixels, board);

    // HideCursor removes a shown cursor and does nothing when none is shown.
    Game.CursorShownX = 300;
    // With no cursor shown, a HideCursor that drew regardless would leave one at (300, 100) and
    // fail the comparison below.
    Game.CursorShownY = 100;
    HideCursor();
    EXPECT_EQ(platform::Display.Pixels, board);
    DrawCursor(300, 100);
    HideCursor();
    EXPECT_FALSE(Game.CursorVisible);
    EXPECT_EQ(platform::Display.Pixels, board);
}

TEST(Tokens, CaptureFlashBlinksTheTopRowUnderAFallingTone) {
    StartBoard(platform::VGA);
    platform::SetColor(14);
    // Gives the top row a pattern to lose: a flash that blanked the row without restoring it would
    // now show.
    for (int16_t x = 0; x < 200; x += 3) platform::Line(x, 0, x, 13);  // a caption of sorts
    const std::vector<uint8_t> before = platform::Display.Pixels;
    Headless.ToneLog.clear();
    const uint64_t start = Headless.Now;
    CaptureFlash();
    EXPECT_EQ(platform::Display.Pixels, before);
    std::vector<uint16_t> tones, expected;
    for (const auto& tone : Headless.ToneLog) tones.push_back(tone.Hz);
    // Runs from 300 down to 15 in 20 steps, each tone followed by silence; the unsigned hz ends at
    // 0 and never wraps. The 200 ms below are thus 10 per step.
    for (uint16_t hz = 300; hz >= 15; hz -= 15) {
        expected.push_back(hz);
        expected.push_back(0);
    }
    EXPECT_EQ(tones, expected);
    EXPECT_EQ(Headless.Now - start, 200u);
}

}  // namespace
}  // namespace game
