// The game server and the room backend, kept in a shared object of their own (rubavec-net.so)
// so that the game's other runs carry none of their network code: loaded by --serve and --room.
#pragma once

namespace platform {

// The shared object's file name, and the entries it exports.
constexpr const char* NetLibraryName = "rubavec-net.so";
constexpr const char* ServeEntryName = "RubavecServe";
constexpr const char* RoomEntryName = "RubavecUseRoom";

// Runs the game server as --serve and its companions set it up; its exit code, or 1 with the
// reason on standard error when the server cannot be loaded.
int ServeFromModule();

// Installs the room backend on the server's socket; false, with the reason on standard error,
// when it cannot be loaded.
bool UseRoomFromModule();

}  // namespace platform
