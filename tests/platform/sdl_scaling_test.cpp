#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/scaling.h"

namespace platform::sdl {
namespace {

TEST(SdlScaling, TallPixelModesAreShownAtFourThree) {
    EXPECT_EQ(ShownHeight(640, 480), 480);
    EXPECT_EQ(ShownHeight(640, 350), 480);
    EXPECT_EQ(ShownHeight(720, 348), 540);
    EXPECT_EQ(ShownHeight(640, 200), 200);
}

TEST(SdlScaling, LargestWholeScaleThatFits) {
    struct Case {
        int width, height, areaW, areaH, scale;
    };
    for (const Case& c : {Case{640, 480, 1920, 1040, 2}, Case{640, 480, 2560, 1400, 2},
                          Case{640, 480, 3840, 2120, 4}, Case{720, 348, 1920, 1040, 1},
                          Case{720, 348, 1920, 1080, 2}, Case{640, 350, 1280, 960, 2},
                          Case{640, 480, 800, 400, 1}, Case{640, 480, 0, 0, 1}}) {
        EXPECT_EQ(FittingScale(c.width, c.height, c.areaW, c.areaH), c.scale)
            << c.width << "x" << c.height << " in " << c.areaW << "x" << c.areaH;
    }
}

TEST(SdlScaling, PictureIsCentredWithBars) {
    struct Case {
        int width, height, windowW, windowH;
        Rect picture;
    };
    for (const Case& c : {
             Case{640, 480, 640, 480, {0, 0, 640, 480}},
             Case{640, 480, 1920, 1080, {320, 60, 1280, 960}},  // fullscreen on a wide desktop
             Case{640, 350, 1300, 1000, {10, 20, 1280, 960}},
             Case{720, 348, 720, 600, {0, 30, 720, 540}},
             Case{640, 480, 320, 480, {0, 120, 320, 240}},  // too narrow: shrunk, aspect kept
             Case{640, 480, 1000, 300, {300, 0, 400, 300}},
         }) {
        const Rect r = PictureRect(c.width, c.height, c.windowW, c.windowH);
        EXPECT_EQ(r.X, c.picture.X);
        EXPECT_EQ(r.Y, c.picture.Y);
        EXPECT_EQ(r.W, c.picture.W);
        EXPECT_EQ(r.H, c.picture.H);
    }
}

// A framebuffer whose pixel (x, y) holds colour x + 4 * y; colour i is drawn as 100 + i.
Framebuffer Numbered(int width, int height) {
    Framebuffer frame;
    frame.Width = width;
    frame.Height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) frame.Pixels.push_back(static_cast<uint8_t>(x + 4 * y));
    return frame;
}

TEST(SdlScaling, WholeScaleRepeatsEachPixelAndLeavesTheBars) {
    const Framebuffer frame = Numbered(3, 2);
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = 100 + i;
    const int pitch = 10;
    std::vector<uint32_t> surface(pitch * 6, 7);
    ScaleFrame(frame, colours, surface.data(), pitch, Rect{1, 1, 6, 4});
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < pitch; ++x) {
            const bool inside = x >= 1 && x < 7 && y >= 1 && y < 5;
            const uint32_t want = inside ? 100 + (x - 1) / 2 + 4 * ((y - 1) / 2) : 7;
            EXPECT_EQ(surface[y * pitch + x], want) << x << "," << y;
        }
    }
}

TEST(SdlScaling, TallPixelsSpreadEvenlyOverTheRows) {
    // 350 rows shown 480 high: every source row appears once or twice, in order.
    Framebuffer frame;
    frame.Width = 1;
    frame.Height = 350;
    for (int y = 0; y < 350; ++y) frame.Pixels.push_back(static_cast<uint8_t>(y % 2));
    uint32_t colours[256] = {};
    colours[1] = 1;
    std::vector<uint32_t> surface(480);
    ScaleFrame(frame, colours, surface.data(), 1, Rect{0, 0, 1, 480});
    int runs = 1, longest = 1, run = 1;
    for (int y = 1; y < 480; ++y) {
        if (surface[y] == surface[y - 1]) {
            longest = std::max(longest, ++run);
        } else {
            ++runs;
            run = 1;
        }
    }
    EXPECT_EQ(runs, 350);
    EXPECT_LE(longest, 2);
}

}  // namespace
}  // namespace platform::sdl
