#include <gtest/gtest.h>

#include <algorithm>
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

// --scale=fit fills the window as the page does: a whole scale where it fills nine tenths of
// the largest fit, else the largest fit, centred.
TEST(SdlScaling, FitFillsTheWindowOrTakesANearWholeScale) {
    struct Case {
        int width, height, windowW, windowH;
        Rect picture;
    };
    for (const Case& c : {
             Case{720, 348, 1920, 1040, {267, 0, 1386, 1040}},  // Hercules on a 1080-line desktop
             Case{640, 480, 1920, 1040, {320, 40, 1280, 960}},  // 2.17: scale 2 is near enough
             Case{640, 480, 1920, 1080, {240, 0, 1440, 1080}},  // 2.25: it is not
             Case{640, 480, 1000, 700, {33, 0, 933, 700}},
             Case{640, 350, 1280, 960, {0, 0, 1280, 960}},
             Case{640, 480, 320, 480, {0, 120, 320, 240}},  // too small: shrunk
         }) {
        const Rect r = FitPictureRect(c.width, c.height, c.windowW, c.windowH);
        EXPECT_EQ(r.X, c.picture.X) << c.width << " in " << c.windowW << "x" << c.windowH;
        EXPECT_EQ(r.Y, c.picture.Y);
        EXPECT_EQ(r.W, c.picture.W);
        EXPECT_EQ(r.H, c.picture.H);
    }
}

// Between whole scales a fitted picture is sharp bilinear: each framebuffer pixel shows in its
// own colour but for at most one window pixel at each edge, which mixes it with its neighbour;
// a plain picture mixes nothing.
TEST(SdlScaling, SharpBilinearBlendsOnlyTheEdges) {
    struct Case {
        int width, pictureW;
        bool smooth;
    };
    for (const Case& c : {Case{8, 21, true}, Case{8, 31, true}, Case{5, 7, true},
                          Case{8, 21, false}, Case{8, 24, true}}) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << " shown " << c.pictureW << " smooth " << c.smooth);
        Framebuffer frame;
        frame.Width = c.width;
        frame.Height = 1;
        for (int x = 0; x < c.width; ++x) frame.Pixels.push_back(static_cast<uint8_t>(x & 1));
        uint32_t colours[256] = {};
        colours[1] = 0x00FFFFFF;
        std::vector<uint32_t> row(size_t(c.pictureW));
        ScaleFrame(frame, colours, row.data(), c.pictureW, {0, 0, c.pictureW, 1},
                   {0, 0, c.pictureW, 1}, c.smooth);
        int mixed = 0;
        for (const uint32_t value : row) {
            if (value == 0 || value == 0x00FFFFFF) continue;
            EXPECT_EQ(value & 0xFF, (value >> 8) & 0xFF);  // a grey between the two
            ++mixed;
        }
        const bool whole = c.pictureW % c.width == 0;
        EXPECT_EQ(mixed == 0, !c.smooth || whole);
        EXPECT_LE(mixed, c.width - 1);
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
    // A part that starts and ends inside a pixel gets the same columns of it.
    std::vector<uint32_t> part(pitch * 6, 7);
    ScaleFrame(frame, colours, part.data(), pitch, Rect{1, 1, 6, 4}, Rect{2, 1, 4, 2});
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < pitch; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 3;
            EXPECT_EQ(part[y * pitch + x], inside ? surface[y * pitch + x] : 7) << x << "," << y;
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

// A picture shrunk below scale 1 (a window smaller than the frame) blends the pixels each
// window pixel covers: a one-pixel stroke anywhere still shows, and a solid colour stays as it
// is, where taking the nearest pixel would drop whole columns and rows of the letters.
TEST(SdlScaling, ShrunkPictureBlendsInsteadOfDroppingPixels) {
    struct Case {
        int width, height, pictureW, pictureH;
    };
    for (const Case& c : {Case{640, 8, 500, 8}, Case{640, 8, 320, 5}, Case{720, 4, 701, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " shown " << c.pictureW);
        uint32_t colours[256] = {};
        colours[1] = 0x00FFFFFF;
        colours[2] = 0x00204060;
        Framebuffer frame;
        frame.Width = c.width;
        frame.Height = c.height;
        const Rect picture{0, 0, c.pictureW, c.pictureH};
        std::vector<uint32_t> surface(size_t(c.pictureW) * c.pictureH);
        frame.Pixels.assign(size_t(c.width) * c.height, 2);
        ScaleFrame(frame, colours, surface.data(), c.pictureW, picture);
        EXPECT_EQ(surface, std::vector<uint32_t>(surface.size(), 0x00204060));
        // Whether a frame lit only where lit(x, y) holds still shows after scaling.
        const auto shows = [&](auto lit) {
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) frame.Pixels[size_t(y) * c.width + x] = lit(x, y);
            ScaleFrame(frame, colours, surface.data(), c.pictureW, picture);
            return std::any_of(surface.begin(), surface.end(),
                               [](uint32_t v) { return (v & 0xFF) >= 0x40; });
        };
        for (int column = 0; column < c.width; ++column)
            ASSERT_TRUE(shows([&](int x, int) { return x == column; }))
                << "column " << column << " vanished";
        for (int row = 0; row < c.height; ++row)
            ASSERT_TRUE(shows([&](int, int y) { return y == row; }))
                << "row " << row << " vanished";
    }
}

}  // namespace
}  // namespace platform::sdl

namespace platform::sdl {
namespace {

// Redrawing only the window area of a change gives the same window as redrawing everything,
// at whole and uneven scales, and when the picture is shrunk.
TEST(SdlScaling, RedrawingTheChangedAreaMatchesAFullRedraw) {
    struct Case {
        int width, height;
        Rect picture, change;
        bool smooth = false;
    };
    for (const Case& c : {Case{8, 6, {1, 2, 16, 12}, {3, 2, 2, 1}},
                          Case{10, 7, {0, 0, 10, 20}, {0, 6, 10, 1}},  // tall pixels
                          Case{12, 9, {0, 0, 7, 5}, {4, 3, 3, 2}},     // shrunk
                          Case{16, 7, {1, 1, 10, 10}, {5, 2, 3, 3}},   // narrower, taller
                          Case{9, 5, {2, 0, 27, 11}, {8, 0, 1, 5}},
                          Case{8, 6, {1, 2, 21, 17}, {3, 2, 2, 1}, true},  // sharp bilinear
                          Case{10, 7, {0, 0, 23, 20}, {0, 6, 10, 1}, true},
                          Case{9, 5, {2, 0, 27, 12}, {8, 0, 1, 5}, true},
                          Case{6, 4, {0, 0, 13, 9}, {0, 0, 1, 1}, true}}) {
        Framebuffer frame;
        frame.Width = c.width;
        frame.Height = c.height;
        frame.Pixels.assign(size_t(c.width) * c.height, 1);
        uint32_t colours[256];
        for (int i = 0; i < 256; ++i) colours[i] = 1000 + i;
        const int pitch = c.picture.X + c.picture.W + 3;
        const size_t size = size_t(pitch) * (c.picture.Y + c.picture.H + 2);
        std::vector<uint32_t> partly(size, 7), fully(size, 7);
        ScaleFrame(frame, colours, partly.data(), pitch, c.picture, c.picture, c.smooth);
        for (int y = c.change.Y; y < c.change.Y + c.change.H; ++y)
            for (int x = c.change.X; x < c.change.X + c.change.W; ++x)
                frame.Pixels[size_t(y) * c.width + x] = static_cast<uint8_t>(2 + x + y);
        ScaleFrame(frame, colours, partly.data(), pitch, c.picture,
                   WindowArea(c.change, c.width, c.height, c.picture, c.smooth), c.smooth);
        ScaleFrame(frame, colours, fully.data(), pitch, c.picture, c.picture, c.smooth);
        EXPECT_EQ(partly, fully) << c.width << "x" << c.height << " in " << c.picture.W << "x"
                                 << c.picture.H;
    }
}

}  // namespace
}  // namespace platform::sdl
