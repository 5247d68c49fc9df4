/*
 * Compares a screen with an expected picture pixel by pixel and reports the outcome as a string,
 * where an empty one means a match. Both CompareWithGolden overloads lead to CompareWithReference,
 * which loads the reference, lets Differences judge, deletes the pictures of an earlier mismatch,
 * and then either rewrites the reference or saves new pictures beside it. No state is kept between
 * calls except those files.
 */
#include "support/golden.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/png.h"

namespace golden {

namespace fs = std::filesystem;

namespace {

constexpr uint8_t Unchanged = 8;  // dark grey: a lit pixel the same in both
constexpr uint8_t Changed = 12;   // light red: a pixel that differs

// Both corners belong to the box, so a default Box, with X2 and Y2 at -1, holds no pixel and
// ignores nothing.
bool Inside(const Box& box, int x, int y) {
    return x >= box.X1 && x <= box.X2 && y >= box.Y1 && y <= box.Y2;
}

std::string Size(const platform::Framebuffer& screen) {
    return std::to_string(screen.Width) + "x" + std::to_string(screen.Height);
}

// reference with its extension replaced by -SUFFIX.png.
fs::path Beside(const fs::path& reference, const std::string& suffix) {
    // Only the last extension is dropped: menu.png with ACTUAL becomes menu-ACTUAL.png in the same
    // directory.
    return reference.parent_path() / (reference.stem().string() + "-" + suffix + ".png");
}

// The golden picture in grey with the differing pixels in red; both the same size.
platform::Framebuffer DifferencePicture(const platform::Framebuffer& actual,
                                        const platform::Framebuffer& expected) {
    platform::Framebuffer picture;
    picture.Width = expected.Width;
    picture.Height = expected.Height;
    picture.Planes = 4;
    picture.Pixels.resize(expected.Pixels.size());
    // One index serves both screens, so the caller must have checked that their sizes agree.
    for (size_t i = 0; i < picture.Pixels.size(); ++i) {
        if (actual.Pixels[i] != expected.Pixels[i])
            picture.Pixels[i] = Changed;
        else
            picture.Pixels[i] = expected.Pixels[i] != 0 ? Unchanged : 0;
    }
    return picture;
}

void RemoveLeftovers(const fs::path& reference) {
    std::error_code ignored;
    // The error_code overload keeps a failed deletion from throwing.
    fs::remove(Beside(reference, "ACTUAL"), ignored);
    fs::remove(Beside(reference, "DIFF"), ignored);
}

bool UpdateWanted() {
    const char* update = std::getenv("RUBAVEC_UPDATE_GOLDEN");
    // Only the exact value 1 switches updating on; unset, empty or "true" leaves it off.
    return update != nullptr && std::string(update) == "1";
}

fs::path GoldenPath(const std::string& name) {
    return fs::path(RUBAVEC_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
}

}  // namespace

std::string Differences(const platform::Framebuffer& actual, const platform::Framebuffer& expected,
                        const Box& ignored) {
    // Checked first because the loop below reads both pixel vectors with the same index.
    if (actual.Width != expected.Width || actual.Height != expected.Height ||
        actual.Pixels.size() != expected.Pixels.size())
        return "the screen is " + Size(actual) + ", expected " + Size(expected);
    size_t count = 0;
    // Starts inside out, so the first differing pixel sets all four sides. Differences at (5, 7)
    // and (3, 9) end as (3, 7)..(5, 9).
    Box box{actual.Width, actual.Height, -1, -1};
    for (int y = 0; y < actual.Height; ++y) {
        for (int x = 0; x < actual.Width; ++x) {
            const size_t i = static_cast<size_t>(y) * actual.Width + x;
            // A pixel in the ignored box neither counts nor widens the reported box.
            if (actual.Pixels[i] == expected.Pixels[i] || Inside(ignored, x, y)) continue;
            ++count;
            box = {std::min(box.X1, x), std::min(box.Y1, y), std::max(box.X2, x),
                   std::max(box.Y2, y)};
        }
    }
    if (count == 0) return "";
    return std::to_string(count) + (count == 1 ? " pixel differs" : " pixels differ") +
           " within (" + std::to_string(box.X1) + ", " + std::to_string(box.Y1) + ")..(" +
           std::to_string(box.X2) + ", " + std::to_string(box.Y2) + ")";
}

std::string CompareShots(const fs::path& actual, const fs::path& expected, const Box& ignored) {
    platform::Framebuffer a, b;
    if (!platform::LoadPng(actual.string(), a)) return "no picture " + actual.string();
    if (!platform::LoadPng(expected.string(), b)) return "no picture " + expected.string();
    const std::string differences = Differences(a, b, ignored);
    if (differences.empty()) return "";
    return actual.filename().string() + " against " + expected.filename().string() + ": " +
           differences;
}

std::string CompareWithReference(const platform::Framebuffer& actual, const fs::path& reference,
                                 bool update) {
    const std::string name = reference.stem().string();
    // Kept apart from differences because it later picks "created" or "rewritten" and decides on
    // the closing hint.
    const bool exists = fs::exists(reference);
    platform::Framebuffer expected;
    std::string differences;
    if (!exists)
        differences = "no golden picture " + reference.string();
    else if (!platform::LoadPng(reference.string(), expected))
        differences = "golden picture " + reference.string() + " cannot be read";
    else
        differences = Differences(actual, expected);
    // Done before the returns below, so neither a match nor an update leaves old pictures behind;
    // a plain mismatch writes fresh ones.
    RemoveLeftovers(reference);
    if (differences.empty()) return "";

    if (update) {
        if (!platform::SavePng(actual, reference.string()))
            return name + ": " + differences + "; cannot write " + reference.string();
        // Not empty even after a successful write, which is what makes the updating run fail.
        return name + (exists ? " rewritten: " : " created: ") + differences;
    }
    const fs::path shot = Beside(reference, "ACTUAL"), diff = Beside(reference, "DIFF");
    std::string report = name + ": " + differences + "; the screen is in " + shot.string();
    // A failed write is only added to the report, so the differences found are still told.
    if (!platform::SavePng(actual, shot.string())) report += " (cannot be written)";
    // DifferencePicture needs equal sizes; otherwise the report names the screen's picture alone.
    const bool sameSize = actual.Width == expected.Width && actual.Height == expected.Height &&
                          actual.Pixels.size() == expected.Pixels.size();
    // The difference picture is mentioned only once it has been written.
    if (sameSize && platform::SavePng(DifferencePicture(actual, expected), diff.string()))
        report += ", the differences in " + diff.string();
    if (!exists) report += "; RUBAVEC_UPDATE_GOLDEN=1 creates it";
    return report;
}

std::string CompareWithGolden(const platform::Framebuffer& actual, const std::string& name) {
    return CompareWithReference(actual, GoldenPath(name), UpdateWanted());
}

std::string CompareWithGolden(const fs::path& screenshot, const std::string& name) {
    platform::Framebuffer actual;
    // Returns before the golden picture is touched, so an unreadable screenshot can never replace
    // it, even when updating.
    if (!platform::LoadPng(screenshot.string(), actual))
        return name + ": no screenshot " + screenshot.string();
    return CompareWithGolden(actual, name);
}

}  // namespace golden
