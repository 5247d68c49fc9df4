// The Kamenický code page of every text inside the program, and its conversion to and from
// UTF-8. A literal written "Čekejte"_k is converted at compile time; a character that has no
// Kamenický code does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

namespace codepage_detail {

// Unicode code point of each Kamenický code, as constant data for compile-time conversion.
constexpr std::array<char32_t, 256> Table = {
    // 0x00: the glyphs of the PC's control codes
    0x0000,
    0x263A,
    0x263B,
    0x2665,
    0x2666,
    0x2663,
    0x2660,
    0x2022,
    0x25D8,
    0x25CB,
    0x25D9,
    0x2642,
    0x2640,
    0x266A,
    0x266B,
    0x263C,
    0x25BA,
    0x25C4,
    0x2195,
    0x203C,
    0x00B6,
    0x00A7,
    0x25AC,
    0x21A8,
    0x2191,
    0x2193,
    0x2192,
    0x2190,
    0x221F,
    0x2194,
    0x25B2,
    0x25BC,
    // 0x20: ASCII
    0x20,
    0x21,
    0x22,
    0x23,
    0x24,
    0x25,
    0x26,
    0x27,
    0x28,
    0x29,
    0x2A,
    0x2B,
    0x2C,
    0x2D,
    0x2E,
    0x2F,
    0x30,
    0x31,
    0x32,
    0x33,
    0x34,
    0x35,
    0x36,
    0x37,
    0x38,
    0x39,
    0x3A,
    0x3B,
    0x3C,
    0x3D,
    0x3E,
    0x3F,
    0x40,
    0x41,
    0x42,
    0x43,
    0x44,
    0x45,
    0x46,
    0x47,
    0x48,
    0x49,
    0x4A,
    0x4B,
    0x4C,
    0x4D,
    0x4E,
    0x4F,
    0x50,
    0x51,
    0x52,
    0x53,
    0x54,
    0x55,
    0x56,
    0x57,
    0x58,
    0x59,
    0x5A,
    0x5B,
    0x5C,
    0x5D,
    0x5E,
    0x5F,
    0x60,
    0x61,
    0x62,
    0x63,
    0x64,
    0x65,
    0x66,
    0x67,
    0x68,
    0x69,
    0x6A,
    0x6B,
    0x6C,
    0x6D,
    0x6E,
    0x6F,
    0x70,
    0x71,
    0x72,
    0x73,
    0x74,
    0x75,
    0x76,
    0x77,
    0x78,
    0x79,
    0x7A,
    0x7B,
    0x7C,
    0x7D,
    0x7E,
    0x2302,
    // 0x80: Czech and Slovak letters
    0x010C,
    0x00FC,
    0x00E9,
    0x010F,
    0x00E4,
    0x010E,
    0x0164,
    0x010D,
    0x011B,
    0x011A,
    0x0139,
    0x00CD,
    0x013E,
    0x013A,
    0x00C4,
    0x00C1,
    0x00C9,
    0x017E,
    0x017D,
    0x00F4,
    0x00F6,
    0x00D3,
    0x016F,
    0x00DA,
    0x00FD,
    0x00D6,
    0x00DC,
    0x0160,
    0x013D,
    0x00DD,
    0x0158,
    0x0165,
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x0148,
    0x0147,
    0x016E,
    0x00D4,
    0x0161,
    0x0159,
    0x0155,
    0x0154,
    0x00BC,
    0x00A7,
    0x00AB,
    0x00BB,
    // 0xB0: box drawing, Greek and mathematics as on the PC
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

// The Kamenický code of a code point, or -1. ASCII below 0x7F, control codes included,
// stands for itself.
constexpr int Encode(char32_t c) {
    if (c < 0x7F) return static_cast<int>(c);
    for (int i = 0x7F; i < 256; ++i)
        if (Table[i] == c) return i;
    for (int i = 1; i < 0x20; ++i)
        if (Table[i] == c) return i;
    return -1;
}

template <size_t N>
struct Utf8Literal {
    char Chars[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) Chars[i] = s[i];
    }
};

template <size_t N>
struct Converted {
    std::array<char, N> Bytes{};
    size_t Size = 0;
};

void NoKamenickyCode();  // not constexpr: reaching it stops compilation

template <size_t N>
consteval Converted<N> Convert(const Utf8Literal<N>& s) {
    Converted<N> out;
    size_t i = 0;
    const size_t length = N - 1;  // without the terminating zero
    while (i < length) {
        const auto byte = static_cast<unsigned char>(s.Chars[i]);
        char32_t c = 0;
        int more = 0;
        if (byte < 0x80) {
            c = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            c = byte & 0x1F;
            more = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            c = byte & 0x0F;
            more = 2;
        } else {
            c = byte & 0x07;
            more = 3;
        }
        ++i;
        for (int k = 0; k < more && i < length; ++k, ++i)
            c = (c << 6) | (static_cast<unsigned char>(s.Chars[i]) & 0x3F);
        const int code = Encode(c);
        if (code < 0) NoKamenickyCode();
        out.Bytes[out.Size++] = static_cast<char>(code);
    }
    return out;
}

template <Utf8Literal S>
inline constexpr Converted<sizeof(S.Chars)> Stored = Convert(S);

}  // namespace codepage_detail

// "text"_k: the Kamenický bytes of a UTF-8 literal, as a view of static data.
// clang 14 crashes on a std::string declared directly from such a literal
// (std::string s("..."_k)); name the view first: const std::string_view v = "..."_k;
template <codepage_detail::Utf8Literal S>
constexpr std::string_view operator""_k() {
    return {codepage_detail::Stored<S>.Bytes.data(), codepage_detail::Stored<S>.Size};
}

// Decodes the UTF-8 character at text[i] and moves i past it; a malformed sequence gives false
// and moves i past its first byte.
bool DecodeUtf8(std::string_view text, size_t& i, char32_t& c);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t c);

// Run-time conversions; a character with no code becomes '?'.
std::string ToUtf8(std::string_view kamenicky);
std::string FromUtf8(std::string_view utf8);

}  // namespace platform
