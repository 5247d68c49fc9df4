#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl/bus.h"
#include "support/scratch.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;

// The environment of each case, put back afterwards.
struct SavedVariable {
    std::string Name;
    bool Was = false;
    std::string Value;
    explicit SavedVariable(std::string name) : Name(std::move(name)) {
        const char* value = std::getenv(Name.c_str());
        Was = value != nullptr;
        if (Was) Value = value;
    }
    ~SavedVariable() {
        if (Was) {
            setenv(Name.c_str(), Value.c_str(), 1);
        } else {
            unsetenv(Name.c_str());
        }
    }
};

// The bus is named as disabled only when nothing could reach or start one: a named bus, a bus
// socket at the standard place, or a dbus-launch to run are left to libdbus as they are.
TEST(SdlBus, OnlyAHopelessBusLaunchIsSkipped) {
    if (access("/usr/bin/dbus-launch", X_OK) == 0) GTEST_SKIP() << "dbus-launch is installed";
    const SavedVariable address("DBUS_SESSION_BUS_ADDRESS"), runtime("XDG_RUNTIME_DIR"),
        path("PATH");
    const fs::path dir = scratch::Folder();
    fs::create_directories(dir / "run");
    fs::create_directories(dir / "bin");
    // A socket named bus, as a session bus daemon leaves it.
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un place = {};
    place.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "run" / "bus").string();
    ASSERT_LT(socketPath.size(), sizeof(place.sun_path));
    socketPath.copy(place.sun_path, socketPath.size());
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&place), sizeof(place)), 0);
    const fs::path launcher = dir / "bin" / "dbus-launch";
    std::ofstream(launcher) << "#!/bin/sh\n";
    fs::permissions(launcher, fs::perms::owner_all);

    struct Case {
        const char* Name;
        const char* Address;  // nullptr: unset
        bool BusSocket, Launcher;
        const char* Want;  // nullptr: left unset
    };
    for (const Case& c : {Case{"nothing at all", nullptr, false, false, "disabled:"},
                          Case{"an empty address", "", false, false, "disabled:"},
                          Case{"a named bus", "unix:path=/x", false, false, "unix:path=/x"},
                          Case{"a bus socket", nullptr, true, false, nullptr},
                          Case{"dbus-launch on PATH", nullptr, false, true, nullptr}}) {
        if (c.Address) {
            setenv("DBUS_SESSION_BUS_ADDRESS", c.Address, 1);
        } else {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        setenv("XDG_RUNTIME_DIR", (dir / (c.BusSocket ? "run" : "none")).c_str(), 1);
        setenv("PATH", c.Launcher ? (dir / "bin").c_str() : "/nonexistent", 1);
        SkipHopelessBusLaunch();
        const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (c.Want) {
            EXPECT_STREQ(now, c.Want) << c.Name;
        } else {
            EXPECT_EQ(now, nullptr) << c.Name;
        }
    }
    close(listening);
}

}  // namespace
}  // namespace platform::sdl
