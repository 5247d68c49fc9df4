// A headless 640 x 480 screen with the library's font, a root window and an empty key reader.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/reset.h"
#include "interaction/dialogs.h"
#include "interaction/keys.h"
#include "interaction/menus.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/hints.h"
#include "screen/textdriver.h"
#include "screen/windows.h"

class InteractionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game::ResetAll();
        platform::headless::UseHeadless();
        // A test that waits for a key nobody types fails instead of ending the program.
        platform::headless::OnScriptEnd = [] { throw std::runtime_error("waited for a key"); };
        int16_t driver = platform::VGA, mode = 0;
        platform::InitGraph(driver, mode, "");
        screen::FontSelector = 100;
        ASSERT_EQ(screen::ReadFont(RUBAVEC_SOURCE_DIR "/data/"), 0);
        screen::SetUpTextGrid();
        screen::ResetScreenState();
        screen::AttachScreenDriver();
        interaction::InitDialogStyles();
    }

    void TearDown() override {
        platform::headless::OnScriptEnd = nullptr;
        screen::DetachScreenDriver();
        screen::ReleaseWindows();
    }

    static std::vector<uint8_t> Screen() { return platform::Display.Pixels; }
    // A pixel in absolute screen coordinates, whatever the viewport.
    static uint8_t Pixel(int x, int y) {
        return platform::Display.Pixels[static_cast<size_t>(y) * platform::Display.Width + x];
    }
};
