/*
 * Looks up an entry of the shared object by name, casts its address to the function type expected
 * here and calls it; NetEntry reports a null address, which becomes the caller's failure value.
 */
#include "platform/netmodule.h"

#include <iostream>
#include <string>

#include "platform/modules.h"

namespace platform {

namespace {

void* NetEntry(const char* entry) {
    std::string reasons;
    void* address = LoadModuleEntry(NetLibraryName, entry, reasons);
    if (!address) std::cerr << "rubavec: the game server could not be loaded:" << reasons << "\n";
    return address;
}

}  // namespace

int ServeFromModule() {
    auto* serve = reinterpret_cast<int (*)()>(NetEntry(ServeEntryName));
    return serve ? serve() : 1;
}

bool UseRoomFromModule() {
    auto* use = reinterpret_cast<void (*)()>(NetEntry(RoomEntryName));
    if (!use) return false;
    use();
    return true;
}

}  // namespace platform
