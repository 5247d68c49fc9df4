// The emulated PC's settings, taken from the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct Options {
    std::string Adapter = "vga";
    int Scale = 0;          // 0: the largest that fits the desktop
    bool FitScale = false;  // --scale=fit: the picture fills the window, not whole scales only
    bool Fullscreen = false;
    std::string Mono = "white";
    bool Mute = false;
    bool Headless = false;
    std::string Keys;  // key script file
    std::optional<uint32_t> Seed;
    std::string Screenshot;            // PNG written at the end
    std::string Record;                // game record file
    std::string RecordKeys;            // key recording file
    std::string ShotFolder;            // a key script's shot: files may also go here
    std::optional<std::string> Serve;  // run the game server on ADDRESS:PORT ("" the default)
    int RoomTime = 600;                // seconds a server's room lives after the last one left
    int MaxRooms = 50;                 // rooms a server hosts at once
    bool Room = false;                 // run as one room of a game server, on the socket it gave
};
extern Options Settings;

// Parses the options into Settings (from their start values) and hands --seed to the random
// numbers. On --help, --version or a bad option it prints to standard output (help, version)
// or standard error (error) and returns the exit code to end with (0 or 2); otherwise nullopt.
std::optional<int> ParseOptions(int argc, char** argv);
std::string OptionsHelp();
// When two of --keys, --record, --record-keys and --screenshot name one file, the message that
// refuses them: the one written would spoil the other. "" when each has its own.
std::string FileNamedTwice(const Options& options);

}  // namespace platform
