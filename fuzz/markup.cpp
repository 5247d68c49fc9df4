// The markup writer with texts of any content, in a window over a drawn screen: it never
// writes outside the window, and closing the window gives back the screen exactly.
#include "screen/markup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/textdriver.h"
#include "screen/windows.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// A font whose every glyph but the space lights its top row and a block, so text shows.
std::vector<uint8_t> VisibleFont() {
    std::vector<uint8_t> font(screen::FontBytes, 0);
    for (int code = 0; code < 256; ++code) {
        if (code == ' ') continue;
        font[code * 14] = static_cast<uint8_t>(code);
        for (int row = 3; row <= 10; ++row) font[code * 14 + row] = 0x3C;
    }
    return font;
}

void Start() {
    platform::headless::UseHeadless();
    int16_t driver = platform::VGA, mode = 0;
    platform::InitGraph(driver, mode, "");
    screen::Font = screen::FontState{};
    screen::FontTable = VisibleFont();
    screen::SetUpTextGrid();
    screen::AttachScreenDriver();
}

// A background with something in every cell, so that a wrong restore shows.
void DrawBackground() {
    platform::SetViewPort(0, 0, 639, 479, true);
    platform::SetFillStyle(platform::SolidFill, 0);
    platform::Bar(0, 0, 639, 479);
    for (int16_t y = 0; y < 480; y += 8) {
        platform::SetColor(static_cast<uint16_t>(y / 8 % 15 + 1));
        platform::Line(0, y, 639, static_cast<int16_t>(y + 7));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> before = [] {
        Start();
        DrawBackground();
        return platform::Display.Pixels;
    }();
    screen::ResetScreenState();
    platform::Display.Pixels = before;

    // Cells 11..30 across and 6..12 down: pixels 80..239 and 70..181.
    screen::OpenWindow(11, 6, 30, 12, 1);
    screen::WriteMarkup(std::string_view(reinterpret_cast<const char*>(data), size));
    const uint8_t* now = platform::Display.Pixels.data();
    for (size_t y = 0; y < 480; ++y) {
        const size_t row = y * 640;
        if (y < 70 || y > 181) {
            Check(std::memcmp(now + row, &before[row], 640) == 0);
        } else {
            Check(std::memcmp(now + row, &before[row], 80) == 0);
            Check(std::memcmp(now + row + 240, &before[row + 240], 400) == 0);
        }
    }
    Check(screen::CurrentWindow->ItemCount <= screen::MaxItems);
    screen::CloseWindow();
    Check(platform::Display.Pixels == before);
    return 0;
}
