/*
 * Checks the comparison of a screen with a stored reference picture, using tiny framebuffers and
 * PNG files in a scratch folder. A comparison returns an empty string for a match and a
 * description of the problem otherwise. Without the update switch the reference stays untouched
 * and the failing screen is saved beside it. With the switch the reference is written, yet that
 * run still returns a message, and only a repeat with the same screen comes back empty.
 */
#include "support/golden.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/png.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

platform::Framebuffer Screen(int width, int height, uint8_t colour = 1) {
    platform::Framebuffer screen;
    screen.Width = width;
    screen.Height = height;
    screen.Pixels.assign(static_cast<size_t>(width) * height, colour);
    return screen;
}

uint8_t& At(platform::Framebuffer& screen, int x, int y) {
    // Rows lie one after another: in a screen 20 wide, (3, 7) is index 7 * 20 + 3 = 143.
    return screen.Pixels[static_cast<size_t>(y) * screen.Width + x];
}

platform::Framebuffer Load(const fs::path& path) {
    platform::Framebuffer screen;
    // An ASSERT macro needs a function returning void, so a failed load is recorded and the caller
    // still gets a framebuffer.
    EXPECT_TRUE(platform::LoadPng(path.string(), screen)) << path;
    return screen;
}

class Golden : public testing::Test {
  protected:
    void SetUp() override { folder = scratch::Folder(); }

    fs::path folder;
    fs::path Reference() const { return folder / "pic.png"; }
    // This name and the next must match those CompareWithReference derives from the reference's
    // name, or the existence checks below prove nothing.
    fs::path Actual() const { return folder / "pic-ACTUAL.png"; }
    fs::path Diff() const { return folder / "pic-DIFF.png"; }
};

TEST_F(Golden, DifferencesNameTheCountAndTheBox) {
    const platform::Framebuffer expected = Screen(20, 10);
    platform::Framebuffer actual = expected;
    EXPECT_EQ(golden::Differences(actual, expected), "");
    At(actual, 3, 7) = 2;
    At(actual, 12, 2) = 2;
    At(actual, 5, 5) = 0;
    // The box takes the extremes of x and y separately, so its corner (3, 2) is not itself a
    // changed pixel.
    EXPECT_EQ(golden::Differences(actual, expected), "3 pixels differ within (3, 2)..(12, 7)");
    // The rectangle is left out of the comparison: it covers x 10 to 19 and so hides (12, 2).
    EXPECT_EQ(golden::Differences(actual, expected, {10, 0, 19, 9}),
              "2 pixels differ within (3, 5)..(5, 7)");
    EXPECT_EQ(golden::Differences(actual, expected, {0, 0, 19, 9}), "");
    EXPECT_EQ(golden::Differences(Screen(20, 11), expected), "the screen is 20x11, expected 20x10");
}

TEST_F(Golden, AMissingReferenceFailsAndIsNotCreated) {
    const std::string problem = golden::CompareWithReference(Screen(8, 4), Reference(), false);
    EXPECT_NE(problem.find("no golden picture"), std::string::npos) << problem;
    EXPECT_NE(problem.find("RUBAVEC_UPDATE_GOLDEN=1"), std::string::npos) << problem;
    EXPECT_FALSE(fs::exists(Reference()));
    EXPECT_EQ(Load(Actual()).Pixels, Screen(8, 4).Pixels);
}

TEST_F(Golden, AMismatchWritesTheScreenAndTheDifferencesUntilItMatchesAgain) {
    const platform::Framebuffer expected = Screen(8, 4);
    ASSERT_TRUE(platform::SavePng(expected, Reference().string()));
    platform::Framebuffer actual = expected;
    At(actual, 6, 1) = 4;

    const std::string problem = golden::CompareWithReference(actual, Reference(), false);
    EXPECT_NE(problem.find("1 pixel differs within (6, 1)..(6, 1)"), std::string::npos) << problem;
    EXPECT_NE(problem.find(Actual().string()), std::string::npos) << problem;
    EXPECT_NE(problem.find(Diff().string()), std::string::npos) << problem;
    EXPECT_EQ(Load(Reference()).Pixels, expected.Pixels);
    EXPECT_EQ(Load(Actual()).Pixels, actual.Pixels);
    // The difference picture: the changed pixel stands out from the unchanged ones.
    platform::Framebuffer diff = Load(Diff());
    // Pixel 0 did not change, so a plain screen of its colour must differ only at (6, 1). This
    // holds whatever colours the difference picture uses.
    EXPECT_EQ(golden::Differences(diff, Screen(8, 4, diff.Pixels[0])),
              "1 pixel differs within (6, 1)..(6, 1)");

    // A match also removes the two pictures left by the earlier failure.
    EXPECT_EQ(golden::CompareWithReference(expected, Reference(), false), "");
    EXPECT_FALSE(fs::exists(Actual()));
    EXPECT_FALSE(fs::exists(Diff()));
}

TEST_F(Golden, TheUpdateSwitchRewritesButStillReportsTheChange) {
    platform::Framebuffer screen = Screen(8, 4);
    std::string problem = golden::CompareWithReference(screen, Reference(), true);
    EXPECT_NE(problem.find("pic created"), std::string::npos) << problem;
    EXPECT_EQ(Load(Reference()).Pixels, screen.Pixels);

    At(screen, 0, 3) = 9;
    problem = golden::CompareWithReference(screen, Reference(), true);
    EXPECT_NE(problem.find("pic rewritten: 1 pixel differs within (0, 3)..(0, 3)"),
              std::string::npos)
        << problem;
    EXPECT_EQ(Load(Reference()).Pixels, screen.Pixels);
    EXPECT_FALSE(fs::exists(Actual()));
    EXPECT_EQ(golden::CompareWithReference(screen, Reference(), true), "");
}

TEST_F(Golden, AnUnreadableReferenceOrScreenshotFails) {
    { std::ofstream(Reference()) << "not a picture"; }
    // The stream was a temporary in its own block, so the text is already on disk here.
    EXPECT_NE(golden::CompareWithReference(Screen(8, 4), Reference(), false), "");
    // Comparing the file with itself still fails, because neither side can be decoded as a
    // picture.
    EXPECT_NE(golden::CompareShots(Reference(), Reference()), "");
    EXPECT_NE(golden::CompareWithGolden(folder / "absent.png", "board_vga"), "");
}

}  // namespace
