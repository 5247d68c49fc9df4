/*
 * Stateless helpers on byte strings: case mapping, repetition, hexadecimal digits and the width of
 * markup. The width is counted on an upper-cased copy, so one search per escape finds both letter
 * cases. Texts repeated or measured are cut to MaxTextLength.
 */
#include "screen/textutil.h"

#include "screen/markup.h"

namespace screen {

namespace {

// Czech lower-case letters and their capitals at the same positions (Kamenický codes).
constexpr unsigned char CzechLower[16] = {0xA0, 0x87, 0x83, 0x82, 0x88, 0xA1, 0x8D, 0xA4,
                                          0xA2, 0xA9, 0xA8, 0x9F, 0xA3, 0x96, 0x98, 0x91};
constexpr unsigned char CzechUpper[16] = {0x8F, 0x80, 0x85, 0x90, 0x89, 0x8B, 0x8A, 0xA5,
                                          0x95, 0x9E, 0x9B, 0x86, 0x97, 0xA6, 0x9D, 0x92};

constexpr std::string_view HexDigits = "0123456789ABCDEF";

// Deletes every occurrence of the escape and the count characters after it, leftmost first.
void DeleteEscapes(std::string& text, std::string_view escape, size_t count) {
    // Each search restarts at the front, so an escape formed by closing a gap goes too; erase
    // stops at the text's end.
    for (size_t at = text.find(escape); at != std::string::npos; at = text.find(escape))
        text.erase(at, escape.size() + count);
}

}  // namespace

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCz(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        const auto byte = static_cast<unsigned char>(c);
        for (int i = 0; i < 16; ++i) {
            if (CzechLower[i] == byte) {
                c = static_cast<char>(CzechUpper[i]);
                break;
            }
        }
        // The Czech capitals are all above 0x7F, so a letter just replaced passes unchanged.
        c = UpperAscii(c);
    }
    return upper;
}

std::string Replicate(std::string_view text, uint8_t count) {
    std::string result;
    // Four characters 100 times stop after 64 copies, at 256, and are then cut to 255.
    for (int i = 0; i < count && result.size() < MaxTextLength; ++i) result += text;
    if (result.size() > MaxTextLength) result.resize(MaxTextLength);
    return result;
}

std::string HexStr(uint32_t value, uint16_t bytes) {
    if (bytes != 1 && bytes != 2 && bytes != 4) return {};
    std::string digits(2 * bytes, '0');
    // Filled from the right: 0x1A3 with bytes 1 gives 3, then A, so "A3".
    for (size_t i = digits.size(); i-- > 0; value >>= 4) digits[i] = HexDigits[value & 0x0F];
    return digits;
}

uint8_t VisibleLength(std::string_view text) {
    std::string copy = UpperCz(text.substr(0, MaxTextLength));
    if (const size_t end = copy.find("\\!"); end != std::string::npos) copy.resize(end);

    size_t backslashes = 0;
    // Pairs go before the colour escapes: \\A12 counts 1 + 3 cells, its A12 being plain text.
    for (size_t at = copy.find("\\\\"); at != std::string::npos; at = copy.find("\\\\")) {
        ++backslashes;
        copy.erase(at, 2);
    }
    DeleteEscapes(copy, "\\A", 2);
    DeleteEscapes(copy, "\\C", 4);
    DeleteEscapes(copy, "\\E", 0);
    DeleteEscapes(copy, "\\S", 0);
    // A pair counts one for two bytes removed, so the sum stays within 255.
    return static_cast<uint8_t>(backslashes + copy.size());
}

}  // namespace screen
