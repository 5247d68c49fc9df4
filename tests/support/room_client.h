// A game server started for a test or a measurement, and a browser's side of its protocol
// without a browser: a WebSocket client that says Hello, sends input and reads what the room
// sends back, every step with a time limit.
#pragma once

#include <sys/types.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/protocol.h"

namespace roomtest {

using namespace std::chrono_literals;
using platform::net::Message;
using platform::net::Type;

// rubavec --serve=127.0.0.1:0 with the options, run in the data folder; ended with the object.
class ServerProcess {
  public:
    explicit ServerProcess(const std::vector<std::string>& options = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Running() const { return Port > 0; }
    pid_t Pid = -1;
    int Port = 0;
};

// The server's children: the rooms' processes.
std::vector<pid_t> RoomProcesses(const ServerProcess& server);

struct HttpReply {
    int Status = 0;
    std::string Location;
    std::string Body;
};
// One HTTP request to 127.0.0.1:port (a form body makes it a POST).
HttpReply Request(int port, const std::string& target, const std::string& form = "",
                  const std::string& origin = "");
// A new room's id ("" when the server refused one).
std::string NewRoom(int port, const std::string& adapter = "vga", bool sound = true);

class Client {
  public:
    // Connects to the room's WebSocket with the Origin given ("" for the server's own);
    // false when the handshake is refused.
    bool Connect(int port, const std::string& roomId, std::string origin = "");
    // Connects and says Hello; true when the server welcomed it.
    bool Join(int port, const std::string& roomId);
    void Send(const Message& message);
    void SendBytes(const std::vector<uint8_t>& bytes, bool binary = true);
    // The next message, or nothing when none came in time or the connection ended.
    std::optional<Message> Receive(std::chrono::milliseconds limit = 5s);
    // Reads until a message of the type comes; nothing when none does in time.
    std::optional<Message> ReceiveType(Type type, std::chrono::milliseconds limit = 5s);
    // Reads for the time given, keeping the screen up to date; false when the connection ended.
    bool Drain(std::chrono::milliseconds time);
    // A key press as the page sends it ("Enter", character 13).
    void Key(const std::string& code, uint32_t character, uint8_t mods = 0);
    bool Closed() const { return closed_; }
    void Disconnect();

    // The screen as the messages so far have drawn it.
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    int Bands = 0;  // bands drawn since the last whole screen
    std::chrono::steady_clock::time_point LastChange;

  private:
    void StartRead();
    void Apply(const Message& message);

    boost::asio::io_context context_;
    std::optional<boost::beast::websocket::stream<boost::beast::tcp_stream>> ws_;
    boost::beast::flat_buffer buffer_;
    std::deque<Message> inbox_;
    bool closed_ = false;
};

// Reads until both have had the same messages since their last whole screen (the room sends
// every browser the same from then on); false when that does not happen within the limit.
bool InStep(Client& a, Client& b, std::chrono::milliseconds limit = 10s);

}  // namespace roomtest
