/*
 * Checks the message text IOErrorText gives for I/O result codes, first on chosen codes, then for
 * length over the whole 16-bit range.
 */
#include "screen/ioerrors.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

using screen::IOErrorText;
using platform::operator""_k;

TEST(IOErrors, TextsByCode) {
    struct Case {
        uint16_t Code;
        std::string_view Text;
    };
    // Code 0 gives an empty text; 1, 107, 151 and 65535 share the general one.
    for (const Case& c :
         {Case{0, ""}, Case{2, "Soubor nenalezen."_k}, Case{3, "Cesta nenalezena."_k},
          Case{100, "Chyba při čtení."_k}, Case{103, "Soubor nelze otevřít"_k},
          Case{152, "Disk není v pořádku."_k}, Case{1, "I/O chyba."_k}, Case{151, "I/O chyba."_k},
          Case{107, "I/O chyba."_k}, Case{65535, "I/O chyba."_k}})
        EXPECT_EQ(IOErrorText(c.Code), c.Text) << "code " << c.Code;
}

// The help viewer appends a fixed suffix to the text in a 255-character string.
TEST(IOErrors, NoTextLongerThan34) {
    // The counter is an int because a uint16_t would wrap from 65535 to 0 and never end the loop.
    for (int code = 0; code <= 0xFFFF; ++code)
        EXPECT_LE(IOErrorText(static_cast<uint16_t>(code)).size(), 34u) << "code " << code;
}

}  // namespace
