/*
 * Converts strings between Kamenický bytes and UTF-8 through the table in codepage_detail. ToUtf8
 * looks each byte up and hands the code point to AppendUtf8; FromUtf8 goes the other way, with
 * DecodeUtf8 reading a code point and Encode searching for its byte. No state is kept between
 * calls, so a UTF-8 character split over two strings is not joined.
 */
#include "platform/codepage.h"

namespace platform {

// The range of c picks one to four bytes: U+010C takes two, C4 8C. Surrogates and values past
// U+10FFFF are not checked for here.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The caller must ensure i < text.size(), as the first byte is read unchecked.
bool DecodeUtf8(std::string_view text, size_t& i, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    int more = 0;
    if (lead < 0x80) {
        c = lead;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        more = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        c = lead & 0x07;
    } else {
        return false;
    }
    // Continuation bytes are read through j, so a failure leaves i just past the lead byte and
    // decoding resumes there.
    size_t j = i;
    for (int k = 0; k < more; ++k, ++j) {
        if (j >= text.size()) return false;
        const auto next = static_cast<unsigned char>(text[j]);
        if ((next & 0xC0) != 0x80) return false;
        c = (c << 6) | (next & 0x3F);
    }
    // Only the shortest form of a character is UTF-8: C0 AF is no slash. Neither are the
    // surrogates nor anything past U+10FFFF.
    constexpr char32_t Shortest[] = {0, 0x80, 0x800, 0x10000};
    if (c < Shortest[more] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    i = j;
    return true;
}

// Control codes stay control codes (line ends, tabs); every other byte becomes its glyph.
std::string ToUtf8(std::string_view kamenicky) {
    std::string out;
    out.reserve(kamenicky.size());
    for (const char ch : kamenicky) {
        const auto byte = static_cast<unsigned char>(ch);
        AppendUtf8(out, byte < 0x20 ? char32_t{byte} : codepage_detail::Table[byte]);
    }
    return out;
}

std::string FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        // A malformed sequence can give several question marks: E2 82 at the end of the text gives
        // two, one for each byte.
        const int code = DecodeUtf8(utf8, i, c) ? codepage_detail::Encode(c) : -1;
        out += code < 0 ? '?' : static_cast<char>(code);
    }
    return out;
}

}  // namespace platform
