// The window backend, kept in a shared object of its own so that a run without a window never
// loads the window and sound libraries (and runs on a machine that has none).
#pragma once

namespace platform {

// The shared object's file name, and the entry it exports (installs its backend).
constexpr const char* WindowLibraryName = "rubavec-sdl.so";
constexpr const char* WindowEntryName = "RubavecUseWindow";

// Loads the window backend from beside the program, or from the library directory of the
// installed tree (lib/.../rubavec/ as seen from the program's bin/), and installs it. When it
// cannot be loaded the reason goes to standard error and a backend without a display is installed:
// the start-up then reports that no display could be opened.
void UseWindow();

}  // namespace platform
