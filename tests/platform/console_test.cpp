#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/codepage.h"
#include "support/scratch.h"

namespace {

using platform::operator""_k;

TEST(Console, ConvertsBothWaysWithUnknownCharactersAsQuestionMarks) {
    // Control codes stay control codes on the console (the arrows' glyphs are drawn only on
    // the graphics screen).
    const std::string_view czech = "Zadejte novou cestu nebo přerušení ─┘\r\n↑"_k;
    EXPECT_EQ(platform::ToUtf8(czech), "Zadejte novou cestu nebo přerušení ─┘\r\n\x18");
    EXPECT_EQ(platform::FromUtf8("Žluťoučký kůň ↑─┘"), "Žluťoučký kůň ↑─┘"_k);
    EXPECT_EQ(platform::FromUtf8("a€b\xC3"), "a?b?");  // no code, and a cut sequence
    for (int code = 0x20; code < 0x100; ++code) {
        const std::string byte(1, static_cast<char>(code));
        EXPECT_EQ(platform::FromUtf8(platform::ToUtf8(byte)), byte) << code;
    }
}

// The console writes through whatever std::cout wrote to before; a string stream stands in
// for the terminal.
TEST(Console, WritesUtf8AndCapturesKamenicky) {
    std::ostringstream terminal;
    std::streambuf* const original = std::cout.rdbuf(terminal.rdbuf());
    platform::InitConsole();
    platform::InitConsole();  // a second call changes nothing
    platform::Captured.Enabled = true;
    platform::Captured.Text.clear();
    std::cout << " Chyba BGI: " << -3 << "\r\n"
              << "Přerušení"_k;
    std::cout.flush();
    EXPECT_EQ(terminal.str(), " Chyba BGI: -3\nPřerušení");  // the terminal gets its own line end
    EXPECT_EQ(platform::Captured.Text, " Chyba BGI: -3\r\n" + std::string("Přerušení"_k));
    platform::Captured = {};
    std::cout << "x";
    EXPECT_TRUE(platform::Captured.Text.empty());
    std::cout.rdbuf(original);
}

TEST(Console, ReadsScriptedLinesAsKamenickyUntilTheyRunOut) {
    platform::SetConsoleInput({"C:\\BGI\r\n", "cesta/žluť", ""});
    std::string line;
    ASSERT_TRUE(platform::ReadConsoleLine(line));
    EXPECT_EQ(line, "C:\\BGI");
    ASSERT_TRUE(platform::ReadConsoleLine(line));
    EXPECT_EQ(line, "cesta/žluť"_k);
    ASSERT_TRUE(platform::ReadConsoleLine(line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(platform::ReadConsoleLine(line));
    EXPECT_FALSE(platform::ReadConsoleLine(line));
}

// A typed line holds at most 255 characters and the rest of it is skipped; input that never
// ends a line (rubavec < /dev/zero) is the end of input, not a line read for ever.
TEST(ConsoleDeathTest, LinesFromStandardInputAreBounded) {
    const std::string file = (scratch::Folder() / "console_input.txt").string();
    std::ofstream(file, std::ios::binary) << std::string(300, 'x') << "\n"
                                          << std::string(200, 'z') << "ž\nnext";
    const auto read = [](const std::string& input) {
        if (!std::freopen(input.c_str(), "rb", stdin)) std::_Exit(1);
        platform::ReadConsoleFromStdin();
        std::string line, lines;
        while (platform::ReadConsoleLine(line)) lines += std::to_string(line.size()) + " ";
        std::cerr << "[" << lines << "]";
        std::_Exit(0);
    };
    EXPECT_EXIT(read(file), testing::ExitedWithCode(0), "\\[255 201 4 \\]");
    EXPECT_EXIT(read("/dev/zero"), testing::ExitedWithCode(0), "\\[\\]");
    std::remove(file.c_str());
}

}  // namespace
