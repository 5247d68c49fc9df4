// The room backend: the game as one room of the game server. Its screen, speaker and input go
// through a socket to the server (descriptor RoomDescriptor, set up by the server when it starts
// the room), which passes them to and from the browsers in the room; it runs on the real clock,
// as in the window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graph.h"
#include "platform/net/protocol.h"
#include "platform/shown.h"

namespace platform::net {

// The descriptor of the room's socket in the room's process.
constexpr int RoomDescriptor = 3;

// Installs the room backend on the socket.
void UseRoom(int socket);

// The whole screen as shown, in the colours of the frame's mode, as a Screen message.
Message ScreenMessage(const ShownFrame& shown, int planes);
// A band of the frame as a Band message: its pixels as colour values 0..15.
Message BandMessage(const Framebuffer& frame, const PixelRect& band);

}  // namespace platform::net
