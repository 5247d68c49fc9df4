// Czech texts of the I/O result codes.
#pragma once

#include <cstdint>
#include <string>

namespace screen {

// The message for an I/O result code; empty for 0, "I/O chyba." for a code without a text.
std::string IOErrorText(uint16_t code);

}  // namespace screen
