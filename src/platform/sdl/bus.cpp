/*
 * Judges from the environment and the file system whether a session bus can be reached or started,
 * and if not, changes this process's environment, so it has to run before libdbus looks for the
 * bus.
 */
#include "platform/sdl/bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace platform::sdl {

namespace {

bool IsExecutable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

bool DbusLaunchInstalled() {
    if (IsExecutable("/usr/bin/dbus-launch")) return true;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const size_t end = rest.find(':');
        const std::string_view folder = rest.substr(0, end);
        // The last entry has no colon, so the whole rest is removed and the loop ends.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!folder.empty() && IsExecutable(std::string(folder) + "/dbus-launch")) return true;
    }
    return false;
}

}  // namespace

void SkipHopelessBusLaunch() {
    const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (named && *named) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus = {};
    if (runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 &&
        S_ISSOCK(bus.st_mode))
        return;
    if (DbusLaunchInstalled()) return;
    // Overwriting matters when the variable exists but is empty, which counts as unset above.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace platform::sdl
