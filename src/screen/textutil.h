// Small text operations shared by the screen and interaction code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

// Upper case by the Czech letter tables and the ASCII rule.
std::string UpperCz(std::string_view text);
// Upper case by the ASCII rule alone: a-z become A-Z, every other byte stays.
char UpperAscii(char c);
// count copies of text, cut to 255 characters.
std::string Replicate(std::string_view text, uint8_t count);
// The low 2 * bytes hexadecimal digits of value (bytes 1, 2 or 4), upper case; else empty.
std::string HexStr(uint32_t value, uint16_t bytes);
// Cells a markup text takes on one line.
uint8_t VisibleLength(std::string_view text);

}  // namespace screen
