// The help compiler and its dumper, run as the build runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

// Reads bytes unchanged, without newline translation. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before a tool is started on the file.
    std::ofstream(path, std::ios::binary) << text;
}

struct ToolRun {
    // Stays -1 when the tool could not be started. Otherwise it is the wait status from pclose,
    // not the plain exit code, so the tests compare it only with 0.
    int Status = -1;
    std::string Output;  // standard output and standard error
};

ToolRun RunHelpc(const std::string& args) {
    // The command goes through the shell, which splits args at blanks; paths passed in must not
    // contain any.
    const std::string command = std::string(RUBAVEC_BINARY_DIR) + "/tools/helpc " + args + " 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, n);
    run.Status = pclose(pipe);
    return run;
}

class HelpCompiler : public ::testing::Test {
  protected:
    fs::path dir = scratch::Folder();

    // The source is always written to help.txt, replacing the one before, which is why the
    // expected error messages begin with that name.
    ToolRun Compile(const std::string& source, const std::string& output = "out.hlp") {
        WriteAll(dir / "help.txt", source);
        return RunHelpc((dir / "help.txt").string() + " " + (dir / output).string());
    }
};

TEST_F(HelpCompiler, CommittedHelpFileIsTheCompiledSource) {
    const std::string built = ReadAll(fs::path(RUBAVEC_BINARY_DIR) / "RUBAVEC.HLP");
    // Without this check two unreadable files would both read as empty and count as equal.
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(built == ReadAll(fs::path(RUBAVEC_SOURCE_DIR) / "data/RUBAVEC.HLP"))
        << "data/RUBAVEC.HLP is stale: run cmake --build build --target help_file and copy "
           "build/RUBAVEC.HLP to data/";
}

TEST_F(HelpCompiler, LaysOutIndexHeadersAndTextCodes) {
    const std::string source =
        "# comment\n"
        "@topic 1 next=2   # contents\n"
        "{0E}Č\\[[a]]{{b}}||[Go|2]\n"
        "@@x\n"
        "@end\n"
        "\n"
        "@topic 2 prev=1\n"
        "\n"
        "@end\n";
    ASSERT_EQ(Compile(source).Status, 0) << Compile(source).Output;
    // The header holds prev and next as little-endian words, 0 for none, then a byte with the
    // number of links and a word for each target. In the text a colour is byte 1 and its value, a
    // link stands between zero bytes, lines are parted by a carriage return, and 0xFF ends the
    // page.
    const std::string page1 = std::string("\x00\x00\x02\x00\x01\x02\x00", 7) +
                              "\x01\x0E\x80\\[a]{b}|" + std::string("\x00", 1) + "Go" +
                              std::string("\x00", 1) + "\r@x\xFF";
    const std::string page2 = std::string("\x01\x00\x00\x00\x00", 5) + "\xFF";
    // Three little-endian entries of 4 bytes, the first unused by a topic. Each topic's entry is
    // its page's offset less 3: page 1 starts at 12, giving 9; it is 26 bytes long, so page 2
    // starts at 38, giving 35.
    const char index[] = {0, 0, 0, 0, 12 - 3, 0, 0, 0, static_cast<char>(12 + page1.size() - 3),
                          0, 0, 0};
    EXPECT_EQ(ReadAll(dir / "out.hlp"), std::string(index, 12) + page1 + page2);
}

TEST_F(HelpCompiler, DumpGivesTheSourceBack) {
    // A source in the dumper's own layout comes back unchanged.
    const std::string source =
        "@topic 1 next=2\n"
        "{0F}Obsah{71} ↑↓→← ─┘ \\ [[x]]\n"
        "  [Pravidla|2] [Zpět|1]\n"
        "@@end\n"
        "@end\n"
        "\n"
        "@topic 2 prev=1\n"
        "Šestka nasazuje.\n"
        "\n"
        "@end\n";
    ASSERT_EQ(Compile(source).Status, 0);
    const ToolRun dump = RunHelpc("--dump " + (dir / "out.hlp").string());
    EXPECT_EQ(dump.Status, 0);
    // Output includes standard error, so a stray warning from the dumper would fail this too.
    EXPECT_EQ(dump.Output, source);

    // The game's own help file survives dumping and compiling again.
    const fs::path committed = fs::path(RUBAVEC_SOURCE_DIR) / "data/RUBAVEC.HLP";
    ASSERT_EQ(RunHelpc("--dump " + committed.string() + " " + (dir / "dumped.txt").string()).Status,
              0);
    ASSERT_EQ(RunHelpc((dir / "dumped.txt").string() + " " + (dir / "again.hlp").string()).Status,
              0);
    EXPECT_TRUE(ReadAll(dir / "again.hlp") == ReadAll(committed));
}

TEST_F(HelpCompiler, RefusesWhatTheViewerCannotShow) {
    const std::string wide(49, 'x');
    std::string tall;
    for (int row = 0; row < 17; ++row) tall += "row\n";
    std::string manyLinks;
    for (int k = 0; k < 71; ++k) manyLinks += k == 36 ? "\n[x|1]" : "[x|1]";
    struct Case {
        std::string Source;
        std::string Message;
    };
    const Case cases[] = {
        {"@topic 1\n" + std::string(48, 'x') + "\n" + wide + "\n@end\n",
         ":3: line is 49 columns wide; the help window shows 48"},
        {"@topic 1\n" + tall + "@end\n", ":18: page has more than 16 lines"},
        {"@topic 1\n\n[Dál|2]\n@end\n", ":3: link to topic 2, which does not exist"},
        {"@topic 1 next=3\n@end\n", ":1: next=3: no such topic"},
        {"@topic 1\n" + manyLinks + "\n@end\n", ":3: more than 70 links on one page"},
        {"@topic 1\n@end\n@topic 16384\n@end\n", ":3: topic numbers run from 1 to 16383"},
        {"@topic 1\n@end\n@topic 3\n@end\n", ":3: topic 2 is missing"},
        {"@topic 1\n@end\n@topic 1\n@end\n", ":3: topic 1 is defined twice"},
        {"@topic 1\ncena 5 €\n@end\n", ":2: '€' (U+20AC) has no Kamenický code"},
        {"@topic 1\n☺\n@end\n", ":2: '☺' has the code 0x01"},
        {"@topic 1\nx\ty\n@end\n", ":2: control character U+0009"},
        {"@topic 1\n[Dál\n|1]\n@end\n", ":2: link not closed on its line"},
        {"@topic 1\n{7}x\n@end\n", ":2: a colour is {XY}"},
        {"@topic 1\na]b\n@end\n", ":2: ']' without its opening mark"},
        {"@topic 1\n@nope\n@end\n", ":2: unknown directive"},
        {"text\n@topic 1\n@end\n", ":1: expected @topic"},
        {"@topic 1\ntext\n", ":2: page of topic 1 has no @end"},
    };
    // Stands for an earlier good output, so that a refused compile which truncates or replaces the
    // file is noticed.
    WriteAll(dir / "out.hlp", "old");
    for (const Case& c : cases) {
        const ToolRun run = Compile(c.Source);
        EXPECT_NE(run.Status, 0) << c.Source;
        EXPECT_NE(run.Output.find("help.txt" + c.Message), std::string::npos)
            << "expected '" << c.Message << "' in:\n"
            << run.Output;
        EXPECT_EQ(ReadAll(dir / "out.hlp"), "old") << "a refused source must not touch the output";
    }
}

TEST_F(HelpCompiler, DumpRefusesFilesItCannotReadBack) {
    struct Case {
        std::string File;
        std::string Message;
    };
    // The lengths are given because the bytes contain zeros. In the first two files entry 5 leads
    // to a page at 5 + 3 = 8: one lacks the closing 0xFF, the other has a link mark although its
    // header counts 0 links. In the third, 0xF0 + 3 = 243 lies far beyond the 8 bytes.
    const Case cases[] = {
        {std::string("\0\0\0\0\x05\0\0\0\0\0\0\0\0x", 14), "no end-of-page byte"},
        {std::string("\0\0\0\0\x05\0\0\0\0\0\0\0\0[\0\xFF", 16), "more links in the text"},
        {std::string("\0\0\0\0\xF0\0\0\0", 8), "no topic index"},
    };
    for (const Case& c : cases) {
        WriteAll(dir / "bad.hlp", c.File);
        const ToolRun run = RunHelpc("--dump " + (dir / "bad.hlp").string());
        EXPECT_NE(run.Status, 0);
        EXPECT_NE(run.Output.find(c.Message), std::string::npos) << run.Output;
    }
}

}  // namespace
