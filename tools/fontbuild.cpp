// Builds the game's font file: 256 glyphs of 8x14 pixels in the Kamenický code page, 14 bytes
// a glyph (row 0 first, bit 7 the leftmost pixel), taken from the console fonts of the system.
//
//   fontbuild [--fonts=DIR] [--chart=FILE.png] OUTPUT
//
// The first source is a CP865 font without a Unicode table: its glyph positions are the code
// page's. The second gives the remaining Czech and Slovak letters through its Unicode table.
// A glyph that a table claims is used only when it is not blank and is not the glyph of
// another character, so a bare base letter or a stand-in box piece is never taken.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/graph.h"
#include "platform/png.h"

namespace {

constexpr int GlyphHeight = 14;
constexpr int GlyphCount = 256;
using Glyph = std::array<uint8_t, GlyphHeight>;

struct ConsoleFont {
    std::string Name;
    std::vector<Glyph> Glyphs;
    std::map<char32_t, std::vector<int>> Positions;  // glyph positions of each character
};

// CP865 from 0x80 to 0xAF; below and above it the page is the same as the Kamenický one.
constexpr char32_t Cp865Letters[48] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00A4,
};

char32_t Kamenicky(int code) {
    return platform::codepage_detail::Table[code];
}

char32_t Cp865(int code) {
    return code >= 0x80 && code < 0xB0 ? Cp865Letters[code - 0x80] : Kamenicky(code);
}

bool Blank(const Glyph& glyph) {
    for (uint8_t row : glyph)
        if (row != 0) return false;
    return true;
}

bool BlankCharacter(char32_t c) {
    return c == 0 || c == 0x20 || c == 0xA0;
}

std::optional<std::vector<uint8_t>> ReadGzip(const std::string& path, std::string& error) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::vector<uint8_t> data;
    std::array<uint8_t, 16384> chunk;
    int got = 0;
    while ((got = gzread(file, chunk.data(), chunk.size())) > 0)
        data.insert(data.end(), chunk.begin(), chunk.begin() + got);
    const bool failed = got < 0;
    gzclose(file);
    if (failed) {
        error = "cannot decompress " + path;
        return std::nullopt;
    }
    return data;
}

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// Decodes one UTF-8 character at d[at]; returns its length, 0 when malformed or cut off.
size_t DecodeUtf8(const std::vector<uint8_t>& d, size_t at, size_t end, char32_t& c) {
    const uint8_t lead = d[at];
    const size_t length = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC0 ? 2
                                         : 0;
    if (length == 0 || at + length > end) return 0;
    c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((d[at + k] & 0xC0) != 0x80) return 0;
        c = c << 6 | (d[at + k] & 0x3F);
    }
    return length;
}

// Reads the glyphs and the Unicode table of a PSF1 or PSF2 font of 8x14 glyphs.
bool ParsePsf(const std::vector<uint8_t>& d, ConsoleFont& font, std::string& error) {
    size_t glyphsAt = 0, count = 0, bytesPerGlyph = 0, height = 0, width = 8;
    bool psf2 = false, table = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        count = (d[2] & 1) ? 512 : 256;
        table = (d[2] & 6) != 0;
        height = bytesPerGlyph = d[3];
        glyphsAt = 4;
    } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572) {
        psf2 = true;
        glyphsAt = Le32(d, 8);
        table = (Le32(d, 12) & 1) != 0;
        count = Le32(d, 16);
        bytesPerGlyph = Le32(d, 20);
        height = Le32(d, 24);
        width = Le32(d, 28);
    } else {
        error = font.Name + ": not a PSF font";
        return false;
    }
    if (width != 8 || height != GlyphHeight || bytesPerGlyph != GlyphHeight) {
        error = font.Name + ": glyphs are not 8x14";
        return false;
    }
    if (count > 65536 || glyphsAt > d.size() || count * bytesPerGlyph > d.size() - glyphsAt) {
        error = font.Name + ": file is cut short";
        return false;
    }
    font.Glyphs.resize(count);
    for (size_t g = 0; g < count; ++g)
        for (int row = 0; row < GlyphHeight; ++row)
            font.Glyphs[g][row] = d[glyphsAt + g * bytesPerGlyph + row];
    if (!table) return true;

    // Each glyph's entry lists its characters, then sequences (which are not used here), and
    // ends with a terminator: 16-bit values 0xFFFE/0xFFFF in PSF1, bytes 0xFE/0xFF in PSF2.
    size_t at = glyphsAt + count * bytesPerGlyph;
    for (size_t g = 0; g < count; ++g) {
        bool sequence = false;
        for (;;) {
            if (at >= d.size() || (!psf2 && at + 1 >= d.size())) {
                error = font.Name + ": Unicode table is cut short";
                return false;
            }
            char32_t c = 0;
            if (psf2) {
                if (d[at] == 0xFF || d[at] == 0xFE) {
                    sequence = d[at++] == 0xFE;
                    if (!sequence) break;
                    continue;
                }
                const size_t length = DecodeUtf8(d, at, d.size(), c);
                if (length == 0) {
                    error = font.Name + ": bad UTF-8 in the Unicode table";
                    return false;
                }
                at += length;
            } else {
                c = d[at] | d[at + 1] << 8;
                at += 2;
                if (c == 0xFFFF) break;
                if (c == 0xFFFE) {
                    sequence = true;
                    continue;
                }
            }
            if (!sequence) font.Positions[c].push_back(static_cast<int>(g));
        }
    }
    return true;
}

std::optional<ConsoleFont> LoadFont(const std::string& dir, const std::string& name,
                                    std::string& error) {
    ConsoleFont font;
    font.Name = name;
    const auto data = ReadGzip(dir + "/" + name, error);
    if (!data || !ParsePsf(*data, font, error)) return std::nullopt;
    return font;
}

// The CP865 font has no table: its positions are those of the code page.
void AssignCp865(ConsoleFont& font) {
    for (int code = 0; code < GlyphCount && code < static_cast<int>(font.Glyphs.size()); ++code)
        font.Positions[Cp865(code)].push_back(code);
}

struct Builder {
    std::array<std::optional<Glyph>, GlyphCount> Chosen;
    std::array<std::string, GlyphCount> From;
};

// The glyph the font gives a character by its table, before any check.
std::optional<Glyph> Claimed(const ConsoleFont& font, char32_t c) {
    const auto found = font.Positions.find(c);
    if (found == font.Positions.end()) return std::nullopt;
    return font.Glyphs[found->second.front()];
}

// A glyph may stand for the code when it shows something and no other character of the page,
// as chosen so far or as this font draws it, has the same picture.
bool Acceptable(const Builder& out, const ConsoleFont& font, int code, const Glyph& glyph) {
    if (Blank(glyph)) return BlankCharacter(Kamenicky(code));
    for (int other = 0; other < GlyphCount; ++other) {
        if (other == code || Kamenicky(other) == Kamenicky(code)) continue;
        if (out.Chosen[other] == glyph) return false;
        if (Claimed(font, Kamenicky(other)) == glyph) return false;
    }
    return true;
}

void TakeFrom(Builder& out, const ConsoleFont& font) {
    for (int code = 0; code < GlyphCount; ++code) {
        if (out.Chosen[code]) continue;
        const auto found = font.Positions.find(Kamenicky(code));
        if (found == font.Positions.end()) continue;
        for (int position : found->second) {
            const Glyph& glyph = font.Glyphs[position];
            if (!Acceptable(out, font, code, glyph)) {
                std::fprintf(stderr, "fontbuild: %s: glyph %d for U+%04X rejected\n",
                             font.Name.c_str(), position, static_cast<unsigned>(Kamenicky(code)));
                continue;
            }
            out.Chosen[code] = glyph;
            out.From[code] = font.Name;
            break;
        }
    }
}

// Writes beside the target first, so that a failed write leaves the old file as it was.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) == 0 && written && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

// Draws the glyphs of text at (x, y) of the framebuffer, scale pixels per font pixel.
void DrawText(platform::Framebuffer& fb, const std::vector<uint8_t>& table, int x, int y, int scale,
              std::string_view text, uint8_t colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const int code = static_cast<uint8_t>(text[i]);
        for (int row = 0; row < GlyphHeight; ++row)
            for (int bit = 0; bit < 8; ++bit)
                if (table[code * GlyphHeight + row] & (0x80 >> bit))
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            fb.Pixels[(y + row * scale + sy) * fb.Width + x +
                                      (static_cast<int>(i) * 8 + bit) * scale + sx] = colour;
    }
}

// The 16x16 chart of all glyphs, cells touching as on the text screen, on a checkerboard so
// that each cell can be told apart, and a few lines of sample text below it.
bool WriteChart(const std::string& path, const std::vector<uint8_t>& table) {
    using platform::operator""_k;
    constexpr int scale = 3;
    const std::string_view samples[] = {
        "Příliš žluťoučký kůň úpěl ďábelské ódy."_k, "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY."_k,
        "Ľubica, Ĺ ĺ ľ ŕ Ŕ ä ô Ô « » § ¼"_k,         "┌──┬──┐╔══╦══╗ ░▒▓█▄▀▌▐ ↑↓→← ○"_k,
        "│  │  │║  ║  ║ ╒═╕ ╓─╖ αßΓπΣσµτ"_k,         "├──┼──┤╠══╬══╣ ╞═╡ ╟─╢ ±≥≤÷≈°√²"_k,
        "└──┴──┘╚══╩══╝ ╘═╛ ╙─╜ ☺☻♥♦♣♠•◘"_k,
    };
    platform::Framebuffer fb;
    fb.Width = 16 * 8 * scale + 2 * 8 * scale + 42 * 8 * 2;
    fb.Height = 16 * GlyphHeight * scale;
    fb.Pixels.assign(static_cast<size_t>(fb.Width) * fb.Height, 0);
    for (int code = 0; code < GlyphCount; ++code) {
        const int cx = (code % 16) * 8 * scale, cy = (code / 16) * GlyphHeight * scale;
        const uint8_t back = ((code % 16) + (code / 16)) % 2 ? 1 : 8;
        for (int y = 0; y < GlyphHeight * scale; ++y)
            for (int x = 0; x < 8 * scale; ++x) fb.Pixels[(cy + y) * fb.Width + cx + x] = back;
        const char ch = static_cast<char>(code);
        DrawText(fb, table, cx, cy, scale, std::string_view(&ch, 1), 15);
    }
    const int textX = 18 * 8 * scale;
    for (size_t line = 0; line < std::size(samples); ++line)
        DrawText(fb, table, textX, static_cast<int>(line) * GlyphHeight * 2, 2, samples[line], 14);
    return platform::SavePng(fb, path);
}

int Usage() {
    std::fprintf(stderr, "usage: fontbuild [--fonts=DIR] [--chart=FILE.png] OUTPUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = "/usr/share/consolefonts", chart, output;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--fonts=")) {
            dir = arg.substr(8);
        } else if (arg.starts_with("--chart=")) {
            chart = arg.substr(8);
        } else if (arg.starts_with("--") || !output.empty()) {
            return Usage();
        } else {
            output = arg;
        }
    }
    if (output.empty()) return Usage();

    std::string error;
    auto cp865 = LoadFont(dir, "cp865-8x14.psf.gz", error);
    auto uni = cp865 ? LoadFont(dir, "Uni1-VGA14.psf.gz", error) : std::nullopt;
    if (!cp865 || !uni) {
        std::fprintf(stderr, "fontbuild: %s\n", error.c_str());
        return 1;
    }
    AssignCp865(*cp865);

    Builder out;
    TakeFrom(out, *cp865);
    TakeFrom(out, *uni);

    std::vector<uint8_t> table;
    int missing = 0;
    for (int code = 0; code < GlyphCount; ++code) {
        if (!out.Chosen[code]) {
            std::fprintf(stderr, "fontbuild: no glyph for code 0x%02X (U+%04X)\n", code,
                         static_cast<unsigned>(Kamenicky(code)));
            ++missing;
            continue;
        }
        table.insert(table.end(), out.Chosen[code]->begin(), out.Chosen[code]->end());
    }
    if (missing > 0) return 1;

    std::map<std::string, int> counts;
    for (const std::string& from : out.From) ++counts[from];
    for (const auto& [name, count] : counts)
        std::printf("%3d glyphs from %s\n", count, name.c_str());

    if (!WriteFile(output, table)) {
        std::fprintf(stderr, "fontbuild: cannot write %s\n", output.c_str());
        return 1;
    }
    if (!chart.empty() && !WriteChart(chart, table)) {
        std::fprintf(stderr, "fontbuild: cannot write %s\n", chart.c_str());
        return 1;
    }
    return 0;
}
