// The game's whole state: the board tables, the tokens, the mode and the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace game {

struct Point {
    int16_t X = 0, Y = 0;
};

enum TokenState : uint8_t { AtStart = 'S', OnTrack = 'H', InHome = 'K' };

struct Token {
    int16_t X = 0, Y = 0;             // pixel reference point
    std::vector<uint8_t> Background;  // screen under the drawn token; empty = none
    uint8_t Number = 0;               // square 1..40 on the track, slot 1..4 at home
    TokenState State = AtStart;
};

// The tables hold grid cells (column, row) until the first new game converts them to pixels.
struct GameState {
    std::array<Point, 41> TrackSquares = {{
        {0, 0},  {1, 5},  {2, 5},  {3, 5},  {4, 5},  {5, 5},  {5, 4}, {5, 3}, {5, 2},
        {5, 1},  {6, 1},  {7, 1},  {7, 2},  {7, 3},  {7, 4},  {7, 5}, {8, 5}, {9, 5},
        {10, 5}, {11, 5}, {11, 6}, {11, 7}, {10, 7}, {9, 7},  {8, 7}, {7, 7}, {7, 8},
        {7, 9},  {7, 10}, {7, 11}, {6, 11}, {5, 11}, {5, 10}, {5, 9}, {5, 8}, {5, 7},
        {4, 7},  {3, 7},  {2, 7},  {1, 7},  {1, 6},
    }};
    Point StartCells[5][5] = {
        {},
        {{}, {1, 1}, {2, 1}, {1, 2}, {2, 2}},
        {{}, {10, 1}, {11, 1}, {10, 2}, {11, 2}},
        {{}, {10, 10}, {11, 10}, {10, 11}, {11, 11}},
        {{}, {1, 10}, {2, 10}, {1, 11}, {2, 11}},
    };
    Point HomeCells[5][5] = {
        {},
        {{}, {2, 6}, {3, 6}, {4, 6}, {5, 6}},
        {{}, {6, 2}, {6, 3}, {6, 4}, {6, 5}},
        {{}, {10, 6}, {9, 6}, {8, 6}, {7, 6}},
        {{}, {6, 10}, {6, 9}, {6, 8}, {6, 7}},
    };
    Token Tokens[5][5];  // [player 1..4][token 1..4]
    int16_t CellWidth = 0, CellHeight = 0;
    uint16_t TokenImageSize = 0;
    uint16_t GameMode = 1;
    bool GameAborted = false;
    bool SoundEnabled = true;
    int16_t GraphDriver = 0, GraphMode = 0;
    int16_t CursorX = 0, CursorY = 0, CursorShownX = 0, CursorShownY = 0;
    bool CursorVisible = false;
    Point DieWindowPos[5];        // text cell of each player's die window, set by a new game
    bool TablesInPixels = false;  // the first new game has converted the tables
};

extern GameState Game;

constexpr uint8_t PlayerColour[5] = {0, 2, 14, 9, 4};

// Stores position, number and state; draws nothing and leaves Background alone.
void SetToken(int16_t x, int16_t y, uint8_t number, TokenState state, Token& token);

uint8_t EntrySquare(uint8_t p);  // where the player's tokens come onto the track
uint8_t LastSquare(uint8_t p);   // the last square before the player's home column

// Turns every table from grid cells into pixels: ((column + 1) x CellWidth, (row + 1) x
// CellHeight).
void ConvertTablesToPixels();

// Whether the player takes part in the game mode.
bool Participates(uint16_t mode, uint8_t player);

// Whether the adapter shows two colours only (MCGA, EGA mono, Hercules), so that the drawing
// uses fill patterns and lit-on-dark attributes where colours would not show.
bool TwoColourScreen();

}  // namespace game
