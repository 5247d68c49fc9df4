/*
 * Makes outside text fit for a message: Shown decodes it character by character, copies the
 * printable ones and sends the bytes of the rest to AppendEscaped.
 */
#include "platform/messages.h"

#include "platform/codepage.h"

namespace platform {

namespace {

void AppendEscaped(std::string& out, std::string_view bytes) {
    constexpr char Hex[] = "0123456789abcdef";
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else {
            // Escapes go byte by byte: U+0085, two bytes in UTF-8, appears as \xc2\x85.
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        }
    }
}

}  // namespace

std::string Shown(std::string_view text) {
    std::string out;
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++shown) {
        // Tested with input still left, so a text of exactly MaxShownCharacters gets no dots.
        if (shown == MaxShownCharacters) return out + "...";
        const size_t from = i;
        char32_t c = 0;
        const bool decoded = DecodeUtf8(text, i, c);
        const std::string_view bytes = text.substr(from, i - from);
        if (decoded && c >= 0x20 && c != 0x7F && (c < 0x80 || c > 0x9F))
            out += bytes;
        else
            AppendEscaped(out, bytes);
    }
    return out;
}

}  // namespace platform
