/*
 * Looks for the window backend's shared object beside the program, then in the library directory,
 * and calls the entry from the first place that loads and has one. Failed tries gather their
 * reasons, which are printed when both places fail.
 */
#include "platform/window.h"

#include <dlfcn.h>

#include <iostream>
#include <string>

#include "platform/backend.h"
#include "platform/datadir.h"

namespace platform {

namespace {

#ifdef RUBAVEC_WINDOW_FROM_BIN
constexpr const char* WindowFromProgram = RUBAVEC_WINDOW_FROM_BIN;
#else
constexpr const char* WindowFromProgram = "../lib/rubavec";
#endif

}  // namespace

void UseWindow() {
    const std::string program = ProgramDirectory();
    // The directory in front gives each place a slash, so dlopen takes it as a path and does not
    // search the system's library directories.
    const std::string directory = program.empty() ? "." : program;
    std::string reasons;
    for (const std::string& place :
         {directory + "/" + WindowLibraryName,
          directory + "/" + WindowFromProgram + "/" + WindowLibraryName}) {
        void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            reasons += std::string("\n  ") + dlerror();
            continue;
        }
        auto* entry = reinterpret_cast<void (*)()>(dlsym(library, WindowEntryName));
        if (entry) {
            entry();
            return;  // the library stays loaded for the rest of the run
        }
        reasons += "\n  " + place + ": no " + WindowEntryName;
        dlclose(library);
    }
    std::cerr << "rubavec: the window backend could not be loaded; --headless runs without it:"
              << reasons << "\n";
    SetBackend(MakeStillBackend(false));
}

}  // namespace platform
