#include "screen/font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "screen_fixture.h"

namespace {

using namespace screen;
namespace fs = std::filesystem;

class FontFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // One folder per test: ctest runs the tests of this suite at the same time.
        directory = fs::path(RUBAVEC_BINARY_DIR) /
                    ("font_test_" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(directory);
        fs::create_directories(directory);
        game::ResetAll();
        Font.FontSelector = 100;
    }
    void TearDown() override {
        Font = FontState{};
        fs::remove_all(directory);
    }

    // Writes a font file of size bytes, byte i being i mod 251 + 1.
    void WriteFont(size_t size) {
        std::ofstream file(directory / "FONTCS.EGA", std::ios::binary);
        for (size_t i = 0; i < size; ++i) file.put(static_cast<char>(i % 251 + 1));
    }

    // The directory as the program names it: ending in a backslash.
    std::string DosDirectory() const { return directory.string() + "\\"; }

    fs::path directory;
};

TEST_F(FontFile, LoadsAsMuchAsTheFileHolds) {
    struct Case {
        size_t FileSize;
        size_t Filled;  // bytes of the table taken from the file; the rest stays blank
    };
    for (const Case& c : {Case{3584, 3584}, Case{5000, 3584}, Case{100, 100}, Case{0, 0}}) {
        WriteFont(c.FileSize);
        ASSERT_EQ(ReadFont(DosDirectory()), 0) << c.FileSize;
        ASSERT_EQ(FontTable.size(), FontBytes);
        for (size_t i = 0; i < FontBytes; ++i)
            ASSERT_EQ(FontTable[i], i < c.Filled ? i % 251 + 1 : 0) << c.FileSize << " at " << i;
    }
}

TEST_F(FontFile, ErrorsAreIOResultCodes) {
    EXPECT_EQ(ReadFont(DosDirectory()), 2);  // no file in the directory
    EXPECT_EQ(ReadFont(DosDirectory() + "missing\\"), 3);
    fs::create_directories(directory / "FONTCS.EGA");
    EXPECT_NE(ReadFont(DosDirectory()), 0);  // a directory of that name
}

TEST_F(FontFile, EmptyDirectoryIsTheCurrentOne) {
    WriteFont(3584);
    const fs::path previous = fs::current_path();
    fs::current_path(directory);
    const uint16_t code = ReadFont("");
    fs::current_path(previous);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(FontTable[1], 2);
}

// A missing font ends the program with exit code 1 and the Czech message, before graphics.
TEST_F(FontFile, MissingFontEndsTheProgram) {
    EXPECT_EXIT(
        {
            std::cout.rdbuf(std::cerr.rdbuf());
            LoadFont(DosDirectory());
        },
        ::testing::ExitedWithCode(1), "Chyba p.i nahr.n. fontu: Soubor nenalezen\\.");
}

TEST_F(FontFile, OnlyTheBitmapFontIsLoaded) {
    WriteFont(3584);
    Font.FontSelector = 1;
    LoadFont(DosDirectory());
    EXPECT_TRUE(FontTable.empty());
    Font.FontSelector = 100;
    LoadFont(DosDirectory());
    EXPECT_EQ(FontTable.size(), FontBytes);
    ReleaseFont();
    EXPECT_TRUE(FontTable.empty());
}

TEST(TextGrid, FromTheScreenSize) {
    struct Case {
        int16_t Driver;
        uint8_t Columns, Rows;
    };
    for (const Case& c : {Case{platform::VGA, 80, 34}, Case{platform::EGA, 80, 25},
                          Case{platform::HercMono, 90, 24}, Case{platform::CGA, 80, 14}}) {
        platform::headless::UseHeadless();
        int16_t driver = c.Driver, mode = 0;
        platform::InitGraph(driver, mode, "");
        ASSERT_EQ(platform::GraphResult(), platform::grOk) << c.Driver;
        SetUpTextGrid();
        EXPECT_EQ(ScreenColumns, c.Columns) << c.Driver;
        EXPECT_EQ(ScreenRows, c.Rows) << c.Driver;
        platform::CloseGraph();
    }
    Font = FontState{};
}

}  // namespace
