// The game server: serves the page and hosts rooms, each a game in a process of its own that
// the browsers in the room share (its screen and speaker go to all, their input to it).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::net {

struct ServerSettings {
    std::string Address = "127.0.0.1";
    std::string Port = "8080";
    std::string PageFolder;  // the page's files, read once at the start
    std::string Program;     // the program each room runs (this one)
    int MaxRooms = 50;
    int MaxBrowsers = 8;                 // in one room
    std::chrono::seconds RoomTime{600};  // how long a room lives after the last one left
    std::optional<uint32_t> Seed;        // the rooms' games seeded alike (--seed, for tests)
};

// Splits --serve's ADDRESS:PORT ("[::1]:8080" for IPv6); false when it is not one.
bool ParseListenAddress(const std::string& text, ServerSettings& settings);

// Runs the server until it is interrupted; the exit code. Says where it listens on standard
// output ("serving http://ADDRESS:PORT/"), or why it cannot on standard error.
int Serve(const ServerSettings& settings);

// The server as --serve and its companions set it up, in the data folder its rooms need, with
// the page's files from beside the program (a build) or the installed data folder.
int ServeFromOptions();

}  // namespace platform::net
