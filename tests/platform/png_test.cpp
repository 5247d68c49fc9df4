/*
 * Checks that a framebuffer saved as PNG loads back with the same size, planes and colour indices,
 * and that damaged or missing files are refused. The round trip draws through the graphics calls
 * into the shared Display, saves it and loads the file into a separate framebuffer. The refusal
 * tests build small framebuffers by hand and need no graphics mode.
 */
#include "platform/png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "support/scratch.h"

namespace {

std::string TempPath(const std::string& name) {
    return (scratch::Folder() / name).string();
}

// Detect leaves the choice of driver to InitGraph, so the adapter has to be set before it. The
// function returns void because ASSERT_EQ needs that; a failure ends this helper, not the calling
// test.
void StartGraphics(int16_t driver) {
    platform::headless::UseHeadless();
    platform::SetDetectedAdapter(driver);
    int16_t detect = platform::Detect, mode = 0;
    platform::InitGraph(detect, mode, "");
    ASSERT_EQ(platform::GraphResult(), platform::grOk);
}

TEST(Png, RoundTripKeepsEveryColourIndex) {
    for (const int16_t driver : {platform::VGA, platform::HercMono}) {
        StartGraphics(driver);
        for (uint16_t colour = 0; colour < 16; ++colour) {
            platform::SetFillStyle(platform::SolidFill, colour);
            // Sixteen bars of 20 pixels side by side: colour 0 covers x 0 to 19, colour 15 covers
            // 300 to 319.
            platform::Bar(colour * 20, 0, colour * 20 + 19, 40);
        }
        platform::SetColor(14);
        platform::Line(0, 100, 300, 200);
        const std::string path = TempPath("round.png");
        ASSERT_TRUE(platform::SavePng(platform::Display, path));
        platform::Framebuffer loaded;
        ASSERT_TRUE(platform::LoadPng(path, loaded));
        EXPECT_EQ(loaded.Width, platform::Display.Width);
        EXPECT_EQ(loaded.Height, platform::Display.Height);
        EXPECT_EQ(loaded.Planes, platform::Display.Planes);
        EXPECT_EQ(loaded.Pixels, platform::Display.Pixels) << "driver " << driver;
        std::filesystem::remove(path);
    }
    // The loop ends on HercMono, and the setting would outlast this test.
    platform::SetDetectedAdapter(platform::VGA);
}

TEST(Png, BadFilesAreRefusedAndLeaveTheFramebuffer) {
    const std::string path = TempPath("bad.png");
    platform::Framebuffer framebuffer{.Width = 2, .Height = 1, .Planes = 4, .Pixels = {1, 2}};
    // The last content is 8 signature bytes, 4 of chunk length and the 4 letters IHDR, cut before
    // the header's data. The length 16 is given because the string holds zero bytes.
    for (const std::string& content : {std::string(), std::string("not a png at all"),
                                       std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)}) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before LoadPng opens it.
        std::ofstream(path, std::ios::binary) << content;
        EXPECT_FALSE(platform::LoadPng(path, framebuffer));
    }
    EXPECT_FALSE(platform::LoadPng(TempPath("missing.png"), framebuffer));
    EXPECT_EQ(framebuffer.Pixels, (std::vector<uint8_t>{1, 2}));
    EXPECT_FALSE(platform::SavePng(framebuffer, "/nonexistent-dir/x.png"));
    std::filesystem::remove(path);
}

TEST(Png, TruncatedImageIsRefused) {
    platform::Framebuffer small{
        .Width = 64, .Height = 64, .Planes = 4, .Pixels = std::vector<uint8_t>(64 * 64)};
    // A row adds 64 * 7 = 448, a multiple of 16, so without i / 64 all rows would be alike; with
    // it pixel 64 is 449 % 16 = 1 where pixel 0 is 0.
    for (size_t i = 0; i < small.Pixels.size(); ++i) small.Pixels[i] = (i * 7 + i / 64) % 16;
    const std::string path = TempPath("cut.png");
    ASSERT_TRUE(platform::SavePng(small, path));
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size / 2);
    platform::Framebuffer loaded;
    EXPECT_FALSE(platform::LoadPng(path, loaded));
    // Rows decoded before the cut must not reach the caller's framebuffer either.
    EXPECT_TRUE(loaded.Pixels.empty());
    std::filesystem::remove(path);
}

}  // namespace
