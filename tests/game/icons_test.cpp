// The program's icons, drawn from the title figure by tools/iconbuild.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened reads as
// empty.
std::vector<char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Icons, RegenerateByteForByte) {
    const fs::path committed = fs::path(RUBAVEC_SOURCE_DIR) / "packaging" / "icons";
    const fs::path scratch = scratch::Folder();
    const std::string command =
        std::string(RUBAVEC_BINARY_DIR) + "/tools/iconbuild " + scratch.string();
    // Without a successful run there is nothing to compare, so the test stops here.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::vector<std::string> names;
    // The folder must hold nothing but the tool's output, because every entry is counted and
    // compared.
    for (const auto& entry : fs::directory_iterator(scratch))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), 9u);  // eight sizes and the scalable one
    for (const std::string& name : names) {
        // A missing icon stops the test, while differing ones are all reported.
        ASSERT_TRUE(fs::exists(committed / name)) << name << " is not committed";
        EXPECT_EQ(ReadAll(scratch / name), ReadAll(committed / name))
            << name << " differs: run build/tools/iconbuild packaging/icons";
    }
}

}  // namespace
