// The desktop's session bus, which SDL asks to keep the screen saver off.
#pragma once

namespace platform::sdl {

// When the environment names no session bus (DBUS_SESSION_BUS_ADDRESS), there is none at the
// standard place ($XDG_RUNTIME_DIR/bus) and dbus-launch is not installed (in /usr/bin or on
// PATH), names the bus as disabled for this process: libdbus would otherwise fork to run
// dbus-launch, which can only fail, a few milliseconds later. Otherwise changes nothing.
void SkipHopelessBusLaunch();

}  // namespace platform::sdl
