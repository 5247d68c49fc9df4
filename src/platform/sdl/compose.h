// The Compose table Xlib's input method reads when the window opens. Xlib parses the system's
// table (half a megabyte of text) every time and keeps no cache of it for root; the program
// can point it at a copy holding only the sequences whose character the game can receive.
#pragma once

#include <string>
#include <string_view>

namespace platform::sdl {

// The lines of a Compose table that give one character with a Kamenický code (dead keys and
// Multi_key sequences for Czech letters among them); every other line is left out.
std::string GameComposeTable(std::string_view table);

// The Compose table in the file at path as Xlib reads it: each include line replaced by the
// table it names (%L: localeTable, %S: the system's locale folder, %H: home), a few levels deep.
std::string ExpandedComposeTable(const std::string& path, const std::string& localeTable,
                                 const std::string& home);

// The system's Compose file for a locale name ("cs_CZ.UTF-8") from Xlib's compose.dir in
// localeDirectory, or "" when that names none for it exactly.
std::string SystemComposeFile(const std::string& localeDirectory, std::string_view locale);

// When run as root with no Compose file named by the environment (XCOMPOSEFILE, ~/.XCompose),
// writes the game's copy of the locale's table into the user's cache folder (once for each
// system table) and names it in XCOMPOSEFILE. Anything missing or failing leaves Xlib to read
// its own table as before.
void UseGameComposeTable();

}  // namespace platform::sdl
