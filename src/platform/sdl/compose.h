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
// names the game's copy of the locale's table in XCOMPOSEFILE (PrepareComposeCopy), kept in
// the user's cache folder. Anything missing, unsafe or failing leaves Xlib to read its own
// table as before.
void UseGameComposeTable();

// The game's copy of the Compose table source (read with home for %H) in folder: the copy
// there when it is current, else one made anew. "" when the folder is not the running user's
// alone (a link, another user's, writable by the group or by everyone) or the copy cannot be
// made; the temporary file is made with O_EXCL and never through a link, then renamed.
std::string PrepareComposeCopy(const std::string& source, const std::string& folder,
                               const std::string& home);

// The copy's text: the stamps of the files it was made from, a line with a hash of the kept
// lines, then those lines.
std::string ComposeCopyText(const std::string& stamps, std::string_view kept);

// Whether the copy at path (a regular file, not a link) begins with the stamps of the files it
// was made from, none of which has changed since (a file that was missing still is), and its
// lines are those it was written with.
bool CopyIsCurrent(const std::string& copy);

}  // namespace platform::sdl
