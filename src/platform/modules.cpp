/*
 * Finds a function in a shared object, trying the program's own directory first and then the
 * installed library directory, and collects the reason for each failure.
 */
#include "platform/modules.h"

#include <dlfcn.h>

#include "platform/datadir.h"

namespace platform {

namespace {

#ifdef RUBAVEC_MODULES_FROM_BIN
constexpr const char* ModulesFromProgram = RUBAVEC_MODULES_FROM_BIN;
#else
constexpr const char* ModulesFromProgram = "../lib/rubavec";
#endif

}  // namespace

void* LoadModuleEntry(const std::string& library, const char* entry, std::string& reasons) {
    const std::string program = ProgramDirectory();
    const std::string directory = program.empty() ? "." : program;
    for (const std::string& place :
         {directory + "/" + library, directory + "/" + ModulesFromProgram + "/" + library}) {
        // RTLD_NOW makes an unresolved function fail here, with a reason, instead of at its first
        // call.
        void* object = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!object) {
            reasons += std::string("\n  ") + dlerror();
            continue;
        }
        // The object stays open, since the address points into it.
        if (void* address = dlsym(object, entry)) return address;
        reasons += "\n  " + place + ": no " + entry;
        dlclose(object);
    }
    return nullptr;
}

}  // namespace platform
