// The markup writer: texts with backslash escapes for colours (\Axy), cursor position
// (\Cccrr), clearing to the line end (\E), line ends (\N), menu items (\S...\S), the end of
// the text (\!) and a literal backslash (\\). Letters after the backslash in either case.
#pragma once

#include <string_view>

namespace screen {

// Characters of a text; longer texts are cut.
constexpr size_t MaxTextLength = 255;

// Writes text at the cursor of the current window and records its menu items there; the
// colours are those of the start of the call afterwards.
void WriteMarkup(std::string_view text);

}  // namespace screen
