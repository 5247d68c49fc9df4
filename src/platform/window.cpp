#include "platform/window.h"

#include <dlfcn.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

namespace {

#ifdef RUBAVEC_WINDOW_FROM_BIN
constexpr const char* WindowFromProgram = RUBAVEC_WINDOW_FROM_BIN;
#else
constexpr const char* WindowFromProgram = "../lib/rubavec";
#endif

// The directory of the running program, from the link the kernel keeps for it.
std::string ProgramDirectory() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return ".";
    const std::string program(path.data(), static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? "." : program.substr(0, slash);
}

}  // namespace

void UseWindow() {
    const std::string directory = ProgramDirectory();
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
