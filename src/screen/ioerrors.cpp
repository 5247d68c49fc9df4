/*
 * Looks an I/O result code up in a fixed table of Czech messages and returns a copy of its text,
 * or a general message for codes the table lacks.
 */
#include "screen/ioerrors.h"

#include <string_view>

#include "platform/codepage.h"

namespace screen {

using platform::operator""_k;

namespace {

struct ErrorText {
    uint16_t Code;
    std::string_view Text;
};

// Code 0 has an entry of its own so that success does not fall through to the general message.
constexpr ErrorText ErrorTexts[] = {
    {0, ""},
    {2, "Soubor nenalezen."_k},
    {3, "Cesta nenalezena."_k},
    {4, "Priliž mnoho otevřených souborů"_k},
    {5, "Soubor nelze přiřadit."_k},
    {6, "Špatná hlavička souboru."_k},
    {12, "Špatný přístupový kód k souboru"_k},
    {15, "Špatné drive."_k},
    {16, "Nelze přemístit aktuální directory"_k},
    {17, "Nelze přejmenovat překřížené drive"_k},
    {100, "Chyba při čtení."_k},
    {101, "Chyba při zápisu."_k},
    {102, "Soubor není přiřazen."_k},
    {103, "Soubor nelze otevřít"_k},
    {104, "Soubor není otevřen pro vstup."_k},
    {105, "Soubor není otevřen pro výstup."_k},
    {106, "Špatný numerický formát."_k},
    {150, "Disk je určen pouze pro čtení."_k},
    {152, "Disk není v pořádku."_k},
};

}  // namespace

std::string IOErrorText(uint16_t code) {
    // The codes have gaps, so entries are searched by Code, not indexed: 12 is the seventh entry.
    for (const ErrorText& entry : ErrorTexts)
        if (entry.Code == code) return std::string(entry.Text);
    return std::string("I/O chyba."_k);
}

}  // namespace screen
