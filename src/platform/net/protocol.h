// The game server's wire format: small binary messages between a browser and the server, and
// between the server and a room's process. A message is a type byte and its fields, numbers
// little-endian; over WebSocket each message is one binary frame, over the room's socket each
// is preceded by its length (32 bits). HACKING.md describes every message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/graph.h"

namespace platform::net {

// The version a browser names in its Hello; the server refuses any other.
constexpr uint16_t ProtocolVersion = 1;

enum class Type : uint8_t {
    // From a browser (all but the Hello go on to the room).
    Hello = 0x01,    // Version
    Key = 0x02,      // Mods, Char, Code: a key press as the page reads it
    Motion = 0x03,   // DX, DY: mouse motion in mickeys
    Buttons = 0x04,  // Bits: the mouse's buttons from now on
    Drag = 0x05,     // DX, DY: a touch screen's drag in mickeys, given to the mouse step by step
    // From the server to a room.
    Refresh = 0x08,  // send the whole screen again
    // From a room, passed on to its browsers.
    Screen = 0x10,  // Width, Height, Colours, Pixels: the whole screen
    Band = 0x11,    // X, Y, Width, Height, Pixels: a changed band of rows
    Tone = 0x12,    // Hz, At: the speaker from emulated time At on (Hz 0: silent)
    // From the server to a browser.
    Welcome = 0x20,   // Version: the browser is in the room
    Presence = 0x21,  // Connected, Change: how many are in the room, and who just came or went
    Refused = 0x22,   // Reason: the browser is not let in, and the connection ends
    End = 0x23,       // Code: the game in the room has ended with this exit code
};

enum class Reason : uint8_t {
    NoRoom = 1,      // no room has this address (or it has ended)
    RoomFull = 2,    // the room has as many browsers as it may
    OldVersion = 3,  // the browser speaks another version of the protocol
};

constexpr size_t MaxCodeLength = 32;  // a KeyboardEvent.code ("NumpadEnter" is the longest)
constexpr int MaxScreenWidth = 1024;
constexpr int MaxScreenHeight = 768;
// The largest message: a whole screen of the largest mode, a byte a pixel at worst.
constexpr size_t MaxMessage = 1 + 4 + 16 * 3 + MaxScreenWidth * MaxScreenHeight;
// The largest message a browser sends (a key press with the longest code).
constexpr size_t MaxBrowserMessage = 1 + 1 + 4 + 1 + MaxCodeLength;

// One message; the fields its type names are used, the others keep their start values.
struct Message {
    Type Kind = Type::Hello;
    uint16_t Version = 0;
    uint8_t Mods = 0;   // Key: 1 Shift, 2 Ctrl, 4 left Alt, 8 AltGr, 16 NumLock, 32 CapsLock
    uint32_t Char = 0;  // Key: the character's code point, 0 for none
    std::string Code;   // Key: letters and digits only
    int16_t DX = 0, DY = 0;
    uint8_t Bits = 0;  // Buttons: 1 left, 2 right, 4 middle
    uint16_t X = 0, Y = 0, Width = 0, Height = 0;
    std::array<Rgb, 16> Colours{};  // Screen: the colour of each pixel value
    std::vector<uint8_t> Pixels;    // Screen, Band: colours 0..15, row by row (sent as runs)
    uint16_t Hz = 0;
    uint32_t At = 0;
    uint8_t Connected = 0;
    int8_t Change = 0;  // Presence: 1 someone came, -1 someone left, 0 neither
    Reason Why = Reason::NoRoom;
    uint8_t ExitCode = 0;
};

inline Message MessageOf(Type kind) {
    Message message;
    message.Kind = kind;
    return message;
}

// The message the bytes hold, or nothing when they are not exactly one well-formed message
// (unknown type, a field out of range, bytes missing or left over).
std::optional<Message> ParseMessage(std::span<const uint8_t> bytes);
// The bytes of a message (as ParseMessage reads them back).
std::vector<uint8_t> EncodeMessage(const Message& message);

// Whether a browser may send a message of this type.
bool FromBrowser(Type type);

// Takes the room socket's byte stream in pieces and gives back the messages in it.
struct FrameReader {
    std::vector<uint8_t> Pending;  // bytes of the message not yet complete
};
// Appends bytes; the complete messages go to out (each without its length). False when a
// length is beyond MaxMessage: the stream is not to be trusted further.
bool ReadFrames(FrameReader& reader, std::span<const uint8_t> bytes,
                std::vector<std::vector<uint8_t>>& out);
// The message preceded by its length, for the room's socket.
std::vector<uint8_t> Frame(std::span<const uint8_t> message);

}  // namespace platform::net
