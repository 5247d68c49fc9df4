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
// When stamps is given, a comment line naming each file read (with its device, inode, size and
// modification time, taken before reading it) is added to it, as CopyIsCurrent checks them.
std::string ExpandedComposeTable(const std::string& path, const std::string& localeTable,
                                 const std::string& home, std::string* stamps = nullptr);

// The system's Compose file for a locale name ("cs_CZ.UTF-8") from Xlib's compose.dir in
// localeDirectory, or "" when that names none for it exactly.
std::string SystemComposeFile(const std::string& localeDirectory, std::string_view locale);

// When run as root with no Compose file named by the environment (XCOMPOSEFILE, ~/.XCompose),
// writes the game's copy of the locale's table into the user's cache folder and names it in
// XCOMPOSEFILE. The copy is made again only when one of the files it was made from has changed
// (their sizes and modification times are kept in it), so that a start reads the copy alone.
// Anything missing or failing leaves Xlib to read its own table as before.
void UseGameComposeTable();

// Whether the copy at path begins with the stamps of the files it was made from and none of them
// has changed since (a file that was missing still is).
bool CopyIsCurrent(const std::string& copy);

}  // namespace platform::sdl
