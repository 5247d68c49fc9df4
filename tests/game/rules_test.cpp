#include "game/rules.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "game/board.h"

using namespace game;

namespace {

struct Placed {
    uint8_t Token;
    TokenState State;
    uint8_t Number;
};

// Puts the listed tokens of the player in place; the others stay at start.
void Place(uint8_t player, std::initializer_list<Placed> tokens) {
    Game = GameState{};
    for (const Placed& p : tokens) {
        Game.Tokens[player][p.Token].State = p.State;
        Game.Tokens[player][p.Token].Number = p.Number;
    }
}

}  // namespace

TEST(Rules, CannotMove) {
    struct Case {
        uint8_t Player;
        std::initializer_list<Placed> Tokens;  // token 1 is the one asked about
        uint8_t Die;
        bool Cannot;
    };
    const Case cases[] = {
        {1, {{1, OnTrack, 38}}, 4, false},                  // into slot 2
        {1, {{1, OnTrack, 38}, {2, InHome, 2}}, 4, true},   // slot 2 taken
        {1, {{1, OnTrack, 38}, {2, InHome, 1}}, 4, false},  // passes slot 1 on the way
        {1, {{1, OnTrack, 38}}, 6, false},                  // slot 4
        {1, {{1, OnTrack, 35}}, 6, false},                  // slot 1
        {1, {{1, OnTrack, 35}, {2, InHome, 1}}, 6, true},   // slot 1 taken
        {1, {{1, OnTrack, 34}}, 6, false},                  // exactly onto 40
        {1, {{1, OnTrack, 40}}, 5, true},                   // slot 5
        {2, {{1, OnTrack, 38}}, 6, false},                 // beyond the last square: stays on track
        {2, {{1, OnTrack, 5}}, 6, false},                  // slot 1
        {2, {{1, OnTrack, 5}, {2, InHome, 1}}, 6, true},   // slot 1 taken
        {2, {{1, OnTrack, 9}}, 6, true},                   // slot 5
        {3, {{1, OnTrack, 20}}, 5, true},                  // slot 5 does not exist
        {3, {{1, OnTrack, 20}, {2, InHome, 2}}, 2, true},  // own token in slot 2
        {4, {{1, OnTrack, 27}}, 6, false},                 // slot 3
        {4, {{1, OnTrack, 29}}, 6, true},                  // slot 5
        {1, {{1, OnTrack, 1}, {2, OnTrack, 5}}, 4, false},  // landing on an own token is allowed
        {1, {{1, InHome, 1}, {2, InHome, 2}}, 3, false},    // passes slots 2 and 3 to slot 4
        {1, {{1, InHome, 1}}, 4, true},                     // beyond slot 4
        {1, {{1, InHome, 1}, {2, InHome, 3}}, 2, true},     // target taken
        {1, {{1, InHome, 4}}, 1, true},                     // top of the column
        {1, {{1, InHome, 3}}, 1, false},
        {1, {}, 6, false},                 // a six brings a token in
        {1, {{2, OnTrack, 1}}, 6, false},  // even onto an own token
        {1, {}, 1, true},
        {1, {}, 5, true},
        {2, {{1, static_cast<TokenState>('X'), 3}}, 1, true},  // no such state
    };
    for (const Case& c : cases) {
        Place(c.Player, c.Tokens);
        SCOPED_TRACE(testing::Message()
                     << "player " << int(c.Player) << " state "
                     << char(Game.Tokens[c.Player][1].State) << " number "
                     << int(Game.Tokens[c.Player][1].Number) << " die " << int(c.Die));
        EXPECT_EQ(CannotMove(c.Player, 1, c.Die), c.Cannot);
    }
}

TEST(Rules, HomeSlotFreeLooksOnlyAtThePlayersHomeTokens) {
    Place(2, {{1, InHome, 3}, {2, OnTrack, 2}});
    Game.Tokens[1][1] = Token{0, 0, {}, 1, InHome};
    EXPECT_FALSE(HomeSlotFree(3, 2));
    EXPECT_TRUE(HomeSlotFree(2, 2));  // a track token with that number does not count
    EXPECT_TRUE(HomeSlotFree(1, 2));  // another player's home token does not count
    EXPECT_FALSE(HomeSlotFree(1, 1));
}

TEST(Rules, NoMovePossible) {
    Place(1, {});
    EXPECT_TRUE(NoMovePossible(1, 5));
    EXPECT_FALSE(NoMovePossible(1, 6));
    Place(3, {{1, OnTrack, 20}, {2, InHome, 2}, {3, InHome, 3}, {4, InHome, 4}});
    EXPECT_TRUE(NoMovePossible(3, 2));  // slot 2 taken
    EXPECT_TRUE(NoMovePossible(3, 6));
    EXPECT_FALSE(NoMovePossible(3, 1));
    Place(4, {{4, OnTrack, 10}});  // only the last token can move
    EXPECT_FALSE(NoMovePossible(4, 3));
}

TEST(Rules, PlayerFinished) {
    Place(2, {{1, InHome, 1}, {2, InHome, 2}, {3, InHome, 3}, {4, InHome, 4}});
    EXPECT_TRUE(PlayerFinished(2));
    EXPECT_FALSE(PlayerFinished(1));
    Game.Tokens[2][3].State = OnTrack;
    EXPECT_FALSE(PlayerFinished(2));
}
