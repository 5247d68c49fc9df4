// The font file and the tool that builds it from the console fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

// One byte per row of 8 pixels, so a font of 256 glyphs takes 256 * 14 = 3584 bytes, the size the
// tests check.
constexpr int GlyphHeight = 14;
using Glyph = std::array<uint8_t, GlyphHeight>;

const std::string FontDir = "/usr/share/consolefonts";
const std::string Tool = std::string(RUBAVEC_BINARY_DIR) + "/tools/fontbuild";

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Glyphs lie one after another in code order: code 9 takes bytes 126 to 139. There is no range
// check, so callers first assert that the font has its full 3584 bytes.
Glyph GlyphOf(const std::vector<uint8_t>& font, int code) {
    Glyph glyph;
    for (int row = 0; row < GlyphHeight; ++row) glyph[row] = font[code * GlyphHeight + row];
    return glyph;
}

// Status is the tool's exit code, or -1 when it did not exit normally.
struct ToolRun {
    int Status;
    std::string Errors;
};

// Runs the tool with the arguments; standard error is kept.
ToolRun RunTool(const std::string& arguments, const fs::path& scratch) {
    // Each run overwrites this file, so Errors holds the messages of that run alone.
    const fs::path errors = scratch / "stderr.txt";
    const std::string command = Tool + " " + arguments + " >/dev/null 2>" + errors.string();
    const int status = std::system(command.c_str());
    const auto text = ReadAll(errors);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(text.begin(), text.end())};
}

// The fake fonts, the tool's output and its error text all go into the scratch folder, so the
// installed fonts and the data folder are not touched.
struct FontFile : ::testing::Test {
    fs::path Scratch;
    void SetUp() override { Scratch = scratch::Folder(); }
};

// A PSF1 font without a table whose glyph n shows n in row 5; glyphs 0, 0x20 and 0xFF are blank.
std::vector<uint8_t> FakeCp865() {
    // The header is the two magic bytes, a mode of 0 (256 glyphs, no Unicode table) and the glyph
    // height. The fourth byte is the one a later test changes to 16 to get glyphs of the wrong
    // size.
    std::vector<uint8_t> psf = {0x36, 0x04, 0x00, GlyphHeight};
    for (int n = 0; n < 256; ++n) {
        Glyph glyph{};
        if (n != 0 && n != 0x20 && n != 0xFF) {
            glyph[5] = static_cast<uint8_t>(n);
            glyph[6] = 1;
        }
        psf.insert(psf.end(), glyph.begin(), glyph.end());
    }
    return psf;
}

// Covers characters up to U+FFFF, which take at most three bytes. Č, U+010C, becomes C4 8C: 0x10C
// >> 6 is 4 and the low six bits are 0x0C.
void PutUtf8(std::vector<uint8_t>& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<uint8_t>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<uint8_t>(0xC0 | c >> 6));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<uint8_t>(0xE0 | c >> 12));
        out.push_back(static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
}

// A PSF2 font whose glyph j stands for Kamenický code j (row 7 marks it as this font's).
// Extra glyphs may be appended, each claiming one more character.
struct FakeUnicodeFont {
    // The two lists run in parallel: Claims[k] holds the characters that Glyphs[k] stands for, so
    // whoever appends to one must append to the other.
    std::vector<Glyph> Glyphs;
    std::vector<std::vector<char32_t>> Claims;
    FakeUnicodeFont() {
        for (int j = 0; j < 256; ++j) {
            Glyph glyph{};
            glyph[5] = static_cast<uint8_t>(j);
            glyph[7] = 0x80;
            Glyphs.push_back(glyph);
            Claims.push_back({platform::codepage_detail::Table[j]});
        }
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> psf;
        auto put32 = [&psf](uint32_t v) {
            // PSF2 stores its header words with the lowest byte first.
            for (int k = 0; k < 4; ++k) psf.push_back(static_cast<uint8_t>(v >> (8 * k)));
        };
        // The header words in order: magic, version, header size, flags (1 announces a Unicode
        // table), glyph count, bytes per glyph, height and width. The count is taken from Glyphs,
        // so appended glyphs are included.
        for (uint32_t v :
             {0x864AB572u, 0u, 32u, 1u, static_cast<uint32_t>(Glyphs.size()), 14u, 14u, 8u})
            put32(v);
        for (const Glyph& glyph : Glyphs) psf.insert(psf.end(), glyph.begin(), glyph.end());
        for (const auto& claims : Claims) {
            for (char32_t c : claims) PutUtf8(psf, c);
            // 0xFF ends the list of each glyph; it cannot be mistaken for a character because
            // UTF-8 never uses that byte.
            psf.push_back(0xFF);
        }
        return psf;
    }
};

}  // namespace

TEST_F(FontFile, RegeneratesFromTheConsoleFonts) {
    // The rebuild needs the very fonts the data file was made from, so the test is skipped on a
    // machine without them.
    if (!fs::exists(FontDir + "/cp865-8x14.psf.gz") || !fs::exists(FontDir + "/Uni1-VGA14.psf.gz"))
        GTEST_SKIP() << "console fonts not installed (packages console-data, console-setup-linux)";
    const fs::path built = Scratch / "FONTCS.EGA";
    const ToolRun run = RunTool(built.string(), Scratch);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    EXPECT_EQ(run.Errors, "");
    // Compared inside EXPECT_TRUE so that a failure prints the message below rather than the bytes
    // of both fonts.
    EXPECT_TRUE(ReadAll(built) == ReadAll(std::string(RUBAVEC_SOURCE_DIR) + "/data/FONTCS.EGA"))
        << "data/FONTCS.EGA differs from what tools/fontbuild makes";
}

// Only the blanks, and the two codes of §, share a picture.
TEST_F(FontFile, EveryGlyphIsItsOwn) {
    const auto font = ReadAll(std::string(RUBAVEC_SOURCE_DIR) + "/data/FONTCS.EGA");
    ASSERT_EQ(font.size(), 3584u);
    for (int a = 0; a < 256; ++a) {
        const bool blank = GlyphOf(font, a) == Glyph{};
        EXPECT_EQ(blank, a == 0 || a == 0x20 || a == 0xFF) << "code " << a;
        // Starting at a + 1 compares each pair once. A blank glyph skips the loop, since the three
        // blanks are equal by design.
        for (int b = a + 1; b < 256 && !blank; ++b) {
            if (platform::codepage_detail::Table[a] == platform::codepage_detail::Table[b])
                continue;
            EXPECT_NE(GlyphOf(font, a), GlyphOf(font, b)) << "codes " << a << " and " << b;
        }
    }
    // Code 9, the die's pip, is a ring: its middle row is lit at both sides and dark between.
    const Glyph ring = GlyphOf(font, 9);
    // The masks test the two leftmost, the two rightmost and the two middle pixels. A row of 0xC3
    // passes, while a solid 0xFF fails on its middle; one such row is enough.
    EXPECT_TRUE(std::any_of(ring.begin(), ring.end(), [](uint8_t row) {
        return (row & 0xC0) && (row & 0x03) && !(row & 0x18);
    }));
}

TEST_F(FontFile, BoxPiecesReachTheCellEdgesTheyJoin) {
    const auto font = ReadAll(std::string(RUBAVEC_SOURCE_DIR) + "/data/FONTCS.EGA");
    ASSERT_EQ(font.size(), 3584u);
    struct Case {
        uint8_t Code;
        bool Left, Right, Up, Down;
    };
    // The flags are left, right, up and down. 0xDA, a top left corner, joins its neighbours to the
    // right and below, so it must touch those two edges and leave the other two dark.
    for (const Case& c : {Case{0xC4, 1, 1, 0, 0}, Case{0xB3, 0, 0, 1, 1}, Case{0xDA, 0, 1, 0, 1},
                          Case{0xBF, 1, 0, 0, 1}, Case{0xC0, 0, 1, 1, 0}, Case{0xD9, 1, 0, 1, 0},
                          Case{0xC5, 1, 1, 1, 1}, Case{0xCD, 1, 1, 0, 0}, Case{0xBA, 0, 0, 1, 1},
                          Case{0xC9, 0, 1, 0, 1}, Case{0xBC, 1, 0, 1, 0}, Case{0xCE, 1, 1, 1, 1}}) {
        const Glyph glyph = GlyphOf(font, c.Code);
        bool left = false, right = false;
        for (uint8_t row : glyph) {
            // Bit 7 is the leftmost pixel and bit 0 the rightmost. A side counts as reached when
            // any row lights it, whereas up and down depend on the first and last row alone.
            left |= (row & 0x80) != 0;
            right |= (row & 0x01) != 0;
        }
        SCOPED_TRACE(testing::Message() << "code " << std::hex << int(c.Code));
        EXPECT_EQ(left, c.Left);
        EXPECT_EQ(right, c.Right);
        EXPECT_EQ(glyph[0] != 0, c.Up);
        EXPECT_EQ(glyph[GlyphHeight - 1] != 0, c.Down);
    }
}

TEST_F(FontFile, ClaimedGlyphsThatAreBlankOrBelongToAnotherCharacterAreRefused) {
    FakeUnicodeFont uni;
    uni.Glyphs[0x80] = Glyph{0, 0, 0, 0, 0, 'C', 1};   // Č drawn as the bare C of the first font
    uni.Glyphs[0x83] = Glyph{};                        // ď blank
    uni.Glyphs[0x89] = Glyph{0, 0, 0, 0, 0, 0xC4, 1};  // Ě as the first font's box piece
    Glyph goodE{};
    goodE[3] = 0x42;
    // Row 3 is empty in every other fake glyph, so this picture matches none of them and can be
    // accepted for Ě.
    uni.Glyphs.push_back(goodE);  // ... but a second glyph of Ě is sound
    uni.Claims.push_back({0x011A});
    // The fakes are written uncompressed under .gz names; the successful run further down depends
    // on the tool reading them as they are.
    WriteAll(Scratch / "cp865-8x14.psf.gz", FakeCp865());
    WriteAll(Scratch / "Uni1-VGA14.psf.gz", uni.Bytes());

    const fs::path out = Scratch / "FONTCS.EGA";
    const ToolRun run = RunTool("--fonts=" + Scratch.string() + " " + out.string(), Scratch);
    EXPECT_EQ(run.Status, 1);
    // Both bad codes must be named in one run, so the tool may not stop at the first. Code 0x89
    // must not appear, because the search goes on to the second glyph claiming the same character.
    EXPECT_NE(run.Errors.find("no glyph for code 0x80"), std::string::npos) << run.Errors;
    EXPECT_NE(run.Errors.find("no glyph for code 0x83"), std::string::npos) << run.Errors;
    EXPECT_EQ(run.Errors.find("code 0x89"), std::string::npos) << run.Errors;
    EXPECT_FALSE(fs::exists(out));

    // With sound glyphs the second font fills exactly the codes the first one lacks.
    WriteAll(Scratch / "Uni1-VGA14.psf.gz", FakeUnicodeFont().Bytes());
    ASSERT_EQ(RunTool("--fonts=" + Scratch.string() + " " + out.string(), Scratch).Status, 0);
    const auto font = ReadAll(out);
    ASSERT_EQ(font.size(), 3584u);
    EXPECT_EQ(GlyphOf(font, 'A')[5], 'A');
    // Row 7 tells the fonts apart: 0x80 in the second font's glyphs and 0 in the first's. Row 5
    // tells which glyph was taken.
    EXPECT_EQ(GlyphOf(font, 'A')[7], 0);      // first font
    EXPECT_EQ(GlyphOf(font, 0x81)[5], 0x81);  // ü is CP865's 0x81
    EXPECT_EQ(GlyphOf(font, 0x80)[7], 0x80);  // Č from the second font
    EXPECT_EQ(GlyphOf(font, 0xAD)[5], 0x15);  // § is the first font's control-code glyph
    EXPECT_EQ(GlyphOf(font, 0xAF)[7], 0x80);  // CP865 has ¤, not », at 0xAF
}

TEST_F(FontFile, BadSourceFontsGiveAMessageAndNoFile) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Message;
    };
    std::vector<uint8_t> cut = FakeCp865();
    // The full file has 4 + 256 * 14 = 3588 bytes, so 1000 ends it within glyph 71 with the header
    // intact.
    cut.resize(1000);
    std::vector<uint8_t> tall = FakeCp865();
    tall[3] = 16;
    std::vector<uint8_t> tableCut = FakeUnicodeFont().Bytes();
    // This takes off at least the 0xFF that ends the last glyph's list, while the header and all
    // glyph pictures stay whole.
    tableCut.resize(tableCut.size() - 3);
    const Case cases[] = {
        {"missing", {}, "cannot open"},
        {"not a font", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
        {"cut short", cut, "file is cut short"},
        {"8x16", tall, "glyphs are not 8x14"},
        {"table cut short", tableCut, "Unicode table is cut short"},
    };
    const fs::path out = Scratch / "FONTCS.EGA";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears what the previous case left. Empty Bytes means that nothing is written in its
        // place, which makes the first case a truly missing file.
        fs::remove(Scratch / "cp865-8x14.psf.gz");
        WriteAll(Scratch / "Uni1-VGA14.psf.gz", FakeUnicodeFont().Bytes());
        // Only the last case breaks the second font, and it then needs a sound first one. The
        // broken bytes are written last so that they replace the sound copy.
        const bool second = std::string(c.Name) == "table cut short";
        const fs::path broken = Scratch / (second ? "Uni1-VGA14.psf.gz" : "cp865-8x14.psf.gz");
        if (second) WriteAll(Scratch / "cp865-8x14.psf.gz", FakeCp865());
        if (!c.Bytes.empty()) WriteAll(broken, c.Bytes);
        const ToolRun run = RunTool("--fonts=" + Scratch.string() + " " + out.string(), Scratch);
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
        EXPECT_FALSE(fs::exists(out));
    }

    // An output that cannot be written is reported, and a file already there stays.
    WriteAll(Scratch / "cp865-8x14.psf.gz", FakeCp865());
    WriteAll(Scratch / "Uni1-VGA14.psf.gz", FakeUnicodeFont().Bytes());
    const ToolRun run = RunTool(
        "--fonts=" + Scratch.string() + " " + (Scratch / "missing-folder" / "F.EGA").string(),
        Scratch);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Errors.find("cannot write"), std::string::npos) << run.Errors;
    // The old output gets contents no font could have, so any change to it shows. A folder cannot
    // be opened for writing as a file, so the run fails while the old output is still in place.
    WriteAll(out, {1, 2, 3});
    fs::create_directory(Scratch / "FONTCS.EGA.new");  // in the way of the new file
    EXPECT_EQ(RunTool("--fonts=" + Scratch.string() + " " + out.string(), Scratch).Status, 1);
    EXPECT_EQ(ReadAll(out), (std::vector<uint8_t>{1, 2, 3}));
}
