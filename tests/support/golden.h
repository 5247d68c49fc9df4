// The one comparison of screens with golden pictures (tests/golden/NAME.png), and of two
// screens with each other.
//
// A golden picture must exist: a missing one fails and is never created silently. A mismatch
// fails naming how many pixels differ and the box they lie in, and writes NAME-ACTUAL.png (the
// screen) and NAME-DIFF.png (the differing pixels in red over the golden picture in grey)
// beside the golden picture; a later match removes them.
//
// RUBAVEC_UPDATE_GOLDEN=1 in the environment rewrites (or creates) each golden picture that
// differs from the screen; the comparison still fails and says what changed, so the update is
// seen, and the next run passes.
#pragma once

#include <filesystem>
#include <string>

#include "platform/graph.h"

namespace golden {

// Inclusive corners of a rectangle of pixels.
struct Box {
    int X1 = 0, Y1 = 0, X2 = -1, Y2 = -1;
};

// "" when the two screens hold the same pixels outside ignored, else their sizes or the count
// and the box of the differing pixels.
std::string Differences(const platform::Framebuffer& actual, const platform::Framebuffer& expected,
                        const Box& ignored = {});
// The same for two screenshots; a picture that cannot be read is a difference.
std::string CompareShots(const std::filesystem::path& actual, const std::filesystem::path& expected,
                         const Box& ignored = {});

// Compares a screen with the reference picture at reference, as described above; update
// rewrites the reference.
std::string CompareWithReference(const platform::Framebuffer& actual,
                                 const std::filesystem::path& reference, bool update);

// Compares a screen, or a screenshot, with tests/golden/NAME.png; the update switch is
// RUBAVEC_UPDATE_GOLDEN=1.
std::string CompareWithGolden(const platform::Framebuffer& actual, const std::string& name);
std::string CompareWithGolden(const std::filesystem::path& screenshot, const std::string& name);

}  // namespace golden
