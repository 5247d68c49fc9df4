// Input quoted in the program's messages (a file name, a token of a key script, an option):
// control characters and bytes that are no UTF-8 are shown escaped, so that nothing from the
// input can steer the terminal or the page, and a long text is cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Characters of the input shown in a message; a longer text ends in "...".
constexpr size_t MaxShownCharacters = 100;

// The text as a message shows it: \n, \r and \t, \xHH for the other control characters
// (C1 ones too) and for each byte that is not part of a UTF-8 character.
std::string Shown(std::string_view text);

}  // namespace platform
