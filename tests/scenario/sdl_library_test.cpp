// The program without its window library beside it, as on a machine without SDL2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

TEST(WindowLibrary, HeadlessRunsWithoutItAndAWindowIsRefusedWithTheReason) {
    const fs::path folder = scratch::Folder();
    const fs::path program = folder / "rubavec";
    fs::copy_file(fs::path(RUBAVEC_BINARY_DIR) / "rubavec", program);

    scenario::Game headless;
    headless.Binary = program;
    headless.Keys = "Esc";
    const scenario::Run played = scenario::Play(headless);
    EXPECT_EQ(played.ExitCode, 3);
    EXPECT_EQ(played.Errors, "key script ended\n");
    EXPECT_EQ(scenario::CompareWithGolden(played.Screenshot, "scenario_menu_vga"), "");

    // No display to be had: the start-up asks for a driver directory and ends at the input's end.
    scenario::Game window = headless;
    window.Headless = false;
    const scenario::Run refused = scenario::Play(window);
    EXPECT_EQ(refused.ExitCode, 255);
    EXPECT_NE(refused.Errors.find("the window backend could not be loaded"), std::string::npos)
        << refused.Errors;
    EXPECT_NE(refused.Errors.find("rubavec-sdl.so"), std::string::npos) << refused.Errors;
    EXPECT_NE(refused.Output.find("Chyba BGI: -2"), std::string::npos) << refused.Output;
}

}  // namespace
