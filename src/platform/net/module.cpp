// The entries of the shared object rubavec-net.so, by which the program runs the server and
// installs the room backend (netmodule.h).
#include "platform/net/room.h"
#include "platform/net/server.h"

extern "C" __attribute__((visibility("default"))) int RubavecServe() {
    return platform::net::ServeFromOptions();
}

extern "C" __attribute__((visibility("default"))) void RubavecUseRoom() {
    platform::net::UseRoom(platform::net::RoomDescriptor);
}
