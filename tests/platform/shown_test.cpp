#include "platform/shown.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

Framebuffer Blank(int width, int height) {
    Framebuffer frame;
    frame.Width = width;
    frame.Height = height;
    frame.Pixels.assign(static_cast<size_t>(width) * height, 1);
    return frame;
}

std::string Describe(const Bands& bands) {
    std::string text;
    for (int i = 0; i < bands.Count; ++i) {
        const PixelRect& r = bands.Rects[i];
        text += std::to_string(r.X1) + "," + std::to_string(r.Y1) + "-" + std::to_string(r.X2) +
                "," + std::to_string(r.Y2) + " ";
    }
    return text;
}

// Each case changes some pixels of a shown frame and looks for the bands that differ: only
// what differs is sent, however much the area the kernel touched.
TEST(ShownFrame, BandsHoldWhatDiffersAndNothingElse) {
    struct Case {
        const char* name;
        int width;
        std::vector<std::pair<int, int>> changed;  // pixels given another colour
        std::string bands;
    };
    const std::vector<Case> cases = {
        {"the same pixels written again", 640, {}, ""},
        {"one pixel", 640, {{37, 20}}, "37,20-37,20 "},
        {"the first and last columns", 720, {{0, 3}, {719, 3}}, "0,3-719,3 "},
        {"last columns of a width not a multiple of eight",
         722,
         {{721, 5}, {715, 6}},
         "715,5-721,6 "},
        // Pips of a die face: rows apart are bands of their own, each as wide as its own pixels.
        {"three pips",
         640,
         {{33, 61}, {34, 62}, {70, 61}, {50, 75}, {51, 76}, {33, 89}},
         "33,61-70,62 50,75-51,76 33,89-33,89 "},
        // More runs than bands: the ones below the last band are joined to it.
        {"ten runs",
         640,
         {{1, 0}, {1, 2}, {1, 4}, {1, 6}, {1, 8}, {1, 10}, {1, 12}, {1, 14}, {9, 16}, {5, 18}},
         "1,0-1,0 1,2-1,2 1,4-1,4 1,6-1,6 1,8-1,8 1,10-1,10 1,12-1,12 1,14-9,18 "},
    };
    for (const Case& c : cases) {
        Framebuffer frame = Blank(c.width, 100);
        ShownFrame shown;
        ShowWhole(frame, shown);
        for (const auto& [x, y] : c.changed) frame.Pixels[static_cast<size_t>(y) * c.width + x] = 9;
        const PixelRect touched{0, 0, c.width - 1, 99};
        EXPECT_EQ(Describe(ChangedBands(frame, shown, touched)), c.bands) << c.name;
        EXPECT_EQ(shown.Pixels, frame.Pixels) << c.name;
        EXPECT_EQ(ChangedBands(frame, shown, touched).Count, 0) << c.name << ": shown again";
    }
}

TEST(ShownFrame, OnlyTheTouchedAreaIsLookedAt) {
    Framebuffer frame = Blank(64, 16);
    ShownFrame shown;
    ShowWhole(frame, shown);
    frame.Pixels[3 * 64 + 10] = 9;
    frame.Pixels[12 * 64 + 50] = 9;
    EXPECT_EQ(Describe(ChangedBands(frame, shown, {40, 8, 80, 20})), "50,12-50,12 ");
    EXPECT_EQ(Describe(ChangedBands(frame, shown, {0, 0, 63, 15})), "10,3-10,3 ");
}

// A frame of another mode, or the first one, is shown whole.
TEST(ShownFrame, AnotherSizeIsShownWhole) {
    ShownFrame shown;
    const Framebuffer vga = Blank(640, 480);
    EXPECT_EQ(Describe(ChangedBands(vga, shown, {})), "0,0-639,479 ");
    const Framebuffer hercules = Blank(720, 348);
    EXPECT_EQ(Describe(ChangedBands(hercules, shown, {5, 5, 6, 6})), "0,0-719,347 ");
    EXPECT_EQ(shown.Width, 720);
    EXPECT_EQ(shown.Pixels, hercules.Pixels);
    EXPECT_EQ(ChangedBands(Framebuffer{}, shown, {}).Count, 0);
}

TEST(ShownFrame, BandColoursComeRowByRow) {
    Framebuffer frame = Blank(4, 3);
    for (size_t i = 0; i < frame.Pixels.size(); ++i) frame.Pixels[i] = static_cast<uint8_t>(i);
    uint32_t colours[256];
    for (uint32_t i = 0; i < 256; ++i) colours[i] = 100 + i;
    std::vector<uint32_t> out(99, 0);
    BandColours(frame, colours, {1, 1, 2, 2}, out);
    EXPECT_EQ(out, (std::vector<uint32_t>{105, 106, 109, 110}));
}

}  // namespace
}  // namespace platform
