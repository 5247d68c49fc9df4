// Where the program and its files are: the data files in the current directory, as the
// original expected, or else in the data directory of an installed copy, found from the
// program's own directory.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// When the current directory lacks one of the files and the installed data directory (beside
// the executable's folder) holds them all, changes to that directory. The folder the program
// was started in is kept for UserPath. Returns whether the directory was changed.
bool EnterDataDirectory(std::initializer_list<std::string_view> files);
// Back in the folder the program was started in, if it had changed (part of ResetMachine).
void LeaveDataDirectory();

// The directory of the running program, from the link the kernel keeps for it; "" when it
// cannot be told.
std::string ProgramDirectory();

// A file name given by the user (an option, a key script), as seen from the folder the
// program was started in, whatever directory it has changed to since.
std::string UserPath(const std::string& name);
// The folder the program was started in.
std::string StartedIn();

// Whether a file can be written at a path later: the path is not a folder, and its folder
// exists and may be written to. Creates nothing; when it cannot, error says why.
bool CanWriteLater(const std::string& path, std::string& error);

}  // namespace platform
