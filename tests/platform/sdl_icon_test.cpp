#include <gtest/gtest.h>

#include "platform/graph.h"
#include "platform/sdl/icon.h"

namespace platform::sdl {
namespace {

// The icon the window shows is the title figure in its red inside a white outline, on a clear
// background.
TEST(SdlIcon, WindowIconIsTheRedFigureOutlinedInWhite) {
    RgbaImage icon;
    ASSERT_TRUE(DecodePng(WindowIconPng, WindowIconPngSize, icon));
    ASSERT_EQ(icon.Width, 64);
    ASSERT_EQ(icon.Height, 64);
    const auto at = [&](int x, int y) { return &icon.Pixels[(y * icon.Width + x) * 4]; };
    EXPECT_EQ(at(0, 0)[3], 0);
    EXPECT_EQ(at(63, 63)[3], 0);
    for (const auto& [x, y] : {std::pair{32, 10}, {32, 33}, {32, 55}}) {  // head, neck, base
        const uint8_t* pixel = at(x, y);
        EXPECT_EQ(pixel[3], 255) << x << "," << y;
        EXPECT_EQ(pixel[0], Palette[4].R);
        EXPECT_EQ(pixel[1], Palette[4].G);
        EXPECT_EQ(pixel[2], Palette[4].B);
    }
    // Down the middle column: clear, then the outline, then the head's red.
    int y = 0;
    while (y < 64 && at(32, y)[3] == 0) ++y;
    while (y < 64 && at(32, y)[3] < 255) ++y;
    ASSERT_LT(y + 1, 64);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(at(32, y)[c], 255) << "outline at 32," << y;
    while (y < 64 && at(32, y)[0] == 255) ++y;
    EXPECT_EQ(at(32, y + 1)[0], Palette[4].R) << "head at 32," << y + 1;

    const unsigned char notPng[] = "GIF89a";
    EXPECT_FALSE(DecodePng(notPng, sizeof notPng, icon));
}

}  // namespace
}  // namespace platform::sdl
