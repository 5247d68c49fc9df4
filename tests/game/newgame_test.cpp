/*
 * Starts games in several modes and checks what each start leaves behind: tokens, their saved
 * backgrounds, tones, cursor and the last record line. The first test runs its modes one after
 * another on the same global Game, so each later start has to clear what the earlier one left. The
 * second keeps the screen of a four-player start and compares it with a two-player start inside
 * each token's box.
 */
#include "game/newgame.h"

#include <gtest/gtest.h>

#include "game/tokens.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

using NewGameTest = GameTest;

TEST_F(NewGameTest, SetsUpTheParticipantsOfTheMode) {
    // Copied before the first start, while the tables still hold grid units. A grid value of 2
    // must read (2 + 1) * 45 = 135 after every start; a second conversion would turn it into 6120.
    const GameState grid = Game;
    struct Case {
        uint16_t Mode;
        const char* Drawn;  // players 1..4
    };
    for (const Case& c : {Case{3, "1101"}, Case{1, "1010"}, Case{2, "0101"}, Case{5, "1111"}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.Mode);
        // Leave the previous game's tokens scattered, as a game does.
        for (uint8_t p = 1; p <= 4; ++p) Game.Tokens[p][2].State = OnTrack;
        Game.CursorX = 300;
        Game.CursorVisible = true;
        // Marks the end of the log, so that only the tones of this start are compared.
        const size_t tones = platform::headless::Headless.ToneLog.size();
        StartGame(c.Mode);

        // Converted once, in the first game only.
        EXPECT_EQ(Game.TrackSquares[1].X, (grid.TrackSquares[1].X + 1) * 45);
        EXPECT_EQ(Game.TrackSquares[1].Y, (grid.TrackSquares[1].Y + 1) * 34);
        EXPECT_EQ(Game.HomeCells[3][4].X, (grid.HomeCells[3][4].X + 1) * 45);
        // Four header bytes, then 27 rows of 4 colour planes; 19 pixels need 3 bytes per plane,
        // which makes 328 bytes.
        EXPECT_EQ(Game.TokenImageSize, 4 + 27 * 4 * 3);  // a 19 x 27 box

        std::vector<uint16_t> want;
        for (uint8_t p = 1; p <= 4; ++p) {
            const bool drawn = c.Drawn[p - 1] == '1';
            for (uint8_t t = 1; t <= 4; ++t) {
                const Token& tk = Game.Tokens[p][t];
                EXPECT_EQ(tk.State, AtStart);
                EXPECT_EQ(tk.Number, t);
                EXPECT_EQ(tk.X, Game.StartCells[p][t].X);
                EXPECT_EQ(tk.Y, Game.StartCells[p][t].Y);
                EXPECT_EQ(tk.Background.size(), drawn ? Game.TokenImageSize : 0u);
                // A cleared vector can keep its memory, so size 0 alone would not show the
                // release.
                if (!drawn) {
                    EXPECT_EQ(tk.Background.capacity(), 0u) << "buffer not released";
                }
                // Each drawn token sounds once, so a participant adds four equal tones, in player
                // order.
                if (drawn) want.push_back(PlayerColour[p] * 20);
            }
        }
        std::vector<uint16_t> got;
        // Entries of 0 Hz switch the tone off and are left out.
        for (const auto& tone : TonesSince(tones))
            if (tone.Hz != 0) got.push_back(tone.Hz);
        EXPECT_EQ(got, want);

        EXPECT_EQ(Game.CursorX, 45);
        EXPECT_EQ(Game.CursorY, 34);
        EXPECT_EQ(Game.CursorShownX, 45);
        EXPECT_FALSE(Game.CursorVisible);
        EXPECT_EQ(Game.DieWindowPos[3].X, 70);
        EXPECT_EQ(Game.DieWindowPos[3].Y, 24);
        EXPECT_EQ(Game.DieWindowPos[4].X, 3);
        EXPECT_EQ(RecordLines().back(), "game " + std::to_string(c.Mode) + " 1");
    }
}

TEST_F(NewGameTest, NonParticipantsLeaveTheirCellsAsTheBoardDrewThem) {
    StartGame(5);
    // A copy is needed because the second start draws on the same display.
    const std::vector<uint8_t> all = platform::Display.Pixels;
    StartGame(1);
    // Players 2 and 4 have no tokens: their start cells are bare; the others look as before.
    for (uint8_t p = 1; p <= 4; ++p) {
        for (uint8_t t = 1; t <= 4; ++t) {
            const TokenBoxRect box = TokenBox(Game.StartCells[p][t].X, Game.StartCells[p][t].Y);
            bool same = true;
            for (int y = box.Y1; y <= box.Y2; ++y)
                for (int x = box.X1; x <= box.X2; ++x)
                    same = same && all[y * 640 + x] == platform::Display.Pixels[y * 640 + x];
            // For players 2 and 4 one differing pixel in the box is enough; for 1 and 3 the whole
            // box must match.
            EXPECT_EQ(same, p == 1 || p == 3) << "player " << int(p) << " token " << int(t);
        }
    }
}

}  // namespace
}  // namespace game::testing
