// A 640 x 480 headless screen with the screen library set up as the start-up leaves it, a
// generated test font, and helpers that read cells back from the framebuffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/reset.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/png.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/textdriver.h"
#include "screen/windows.h"

namespace screen_test {

// Glyph n of the test font: row 0 holds the bits of n, rows 3..10 a block over pixel columns
// 2..5; the space is blank. A cell's code and colours can thus be read back from its pixels.
inline std::vector<uint8_t> TestFont() {
    std::vector<uint8_t> font(screen::FontBytes, 0);
    for (int code = 0; code < 256; ++code) {
        if (code == ' ') continue;
        uint8_t* glyph = &font[static_cast<size_t>(code) * 14];
        glyph[0] = static_cast<uint8_t>(code);
        for (int row = 3; row <= 10; ++row) glyph[row] = 0x3C;
    }
    return font;
}

// What an absolute screen cell (1-based) shows.
struct Cell {
    int Code = 0;  // from the glyph's top row; -1 when the cell is not a glyph of the test font
    int Fore = 0;  // colour of the glyph's block
    int Back = 0;  // colour of the cell's bottom-left pixel
};

inline int Pixel(int x, int y) {
    const platform::Framebuffer& d = platform::Display;
    return d.Pixels[static_cast<size_t>(y) * d.Width + x];
}

inline Cell ReadCell(int column, int row) {
    const int x = (column - 1) * 8;
    const int y = (row - 1) * 14;
    Cell cell;
    cell.Back = Pixel(x, y + 13);
    cell.Fore = Pixel(x + 2, y + 5);
    for (int j = 0; j < 8; ++j) {
        const int p = Pixel(x + j, y);
        if (p == cell.Fore && p != cell.Back)
            cell.Code |= 0x80 >> j;
        else if (p != cell.Back)
            cell.Code = -1;
        if (cell.Code < 0) break;
    }
    if (cell.Fore == cell.Back) cell.Code = ' ';
    return cell;
}

// The codes shown in cells first .. first + count - 1 of an absolute row.
inline std::string ReadText(int column, int row, int count) {
    std::string text;
    for (int c = column; c < column + count; ++c) {
        const Cell cell = ReadCell(c, row);
        text += cell.Code < 0 ? '?' : static_cast<char>(cell.Code);
    }
    return text;
}

inline std::vector<uint8_t> Snapshot() {
    return platform::Display.Pixels;
}

// Saves the framebuffer as a PNG in the build directory, for looking at.
inline void SaveShot(const std::string& name) {
    platform::SavePng(platform::Display, std::string(RUBAVEC_BINARY_DIR) + "/" + name + ".png");
}

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game::ResetAll();
        platform::headless::UseHeadless();
        platform::headless::Headless.LogTones = true;
        int16_t driver = platform::VGA, mode = 0;
        platform::InitGraph(driver, mode, "");
        ASSERT_EQ(platform::GraphResult(), platform::grOk);
        screen::FontTable = TestFont();
        screen::SetUpTextGrid();
        screen::ResetScreenState();
        screen::AttachScreenDriver();
    }
    void TearDown() override {
        screen::DetachScreenDriver();
        screen::ReleaseWindows();
        platform::CloseGraph();
    }
};

}  // namespace screen_test
