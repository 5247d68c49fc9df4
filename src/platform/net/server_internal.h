// The server's parts, shared by its files: the browsers' connections (browser.cpp), the rooms
// and their processes (rooms.cpp), and HTTP with the listener (server.cpp). Everything runs on
// one thread, in one Asio context.
#pragma once

#include <sys/types.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/net/protocol.h"
#include "platform/net/server.h"

namespace platform::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;
Bytes Shared(const Message& message);

// What a browser may do before it is disconnected.
struct BrowserLimits {
    double InputPerSecond = 250;  // messages, on average
    double InputBurst = 500;      // at once
    size_t MaxQueued = 16 << 20;  // bytes waiting to be sent to a browser that reads too slowly
    std::chrono::seconds HelloTime{10};
    std::chrono::seconds IdleTime{30};  // no answer to pings for this long ends the connection
};

class Room;
class Rooms;

// One browser's WebSocket connection: its Hello, then input to the room and the room's screen
// and speaker back.
class Browser : public std::enable_shared_from_this<Browser> {
  public:
    Browser(beast::tcp_stream&& stream, Rooms& rooms, std::string roomId);
    void Start(http::request<http::string_body> request);
    // Queues a message; a browser that has too much waiting is disconnected.
    void Send(const Bytes& bytes);
    // Sends what is queued, then closes; nothing more is sent.
    void Close(websocket::close_code code);

    bool Awaiting = true;  // waits for a whole screen: bands before it are not sent

  private:
    void Read();
    void OnMessage();
    void Join(const Message& hello);
    bool WithinRate();
    void Write();
    void Leave();

    websocket::stream<beast::tcp_stream> ws_;
    Rooms& rooms_;
    std::string roomId_;
    std::shared_ptr<Room> room_;
    beast::flat_buffer buffer_;
    asio::steady_timer helloTimer_;
    std::deque<Bytes> queue_;
    size_t queued_ = 0;
    bool writing_ = false;
    bool closing_ = false;
    bool closed_ = false;
    websocket::close_code closeCode_ = websocket::close_code::normal;
    double tokens_;
    std::chrono::steady_clock::time_point refilled_;
};

// One room: its process, the socket to it and the browsers in it.
class Room : public std::enable_shared_from_this<Room> {
  public:
    Room(asio::io_context& context, Rooms& rooms, std::string id, pid_t pid, int socket);
    void Start();
    // A browser comes in: it gets the presence line and, soon after, the whole screen.
    bool HasPlace() const;
    void Join(const std::shared_ptr<Browser>& browser);
    void Leave(const std::shared_ptr<Browser>& browser);
    // A browser's input, in the order the server takes it in.
    void Input(std::span<const uint8_t> message);
    void End();  // stops the process; the room ends when it has
    void Release() { browsers_.clear(); }

    const std::string Id;

  private:
    void Read();
    void FromRoom(const std::vector<uint8_t>& message);
    void ToRoom(std::vector<uint8_t> frame);
    void Write();
    void Presence(int8_t change);
    void Emptied();
    void Reap(int tries);
    void Ended(int code);

    Rooms& rooms_;
    pid_t pid_;
    asio::local::stream_protocol::socket socket_;
    asio::steady_timer timer_;  // the empty room's time, then the wait for its process
    std::set<std::shared_ptr<Browser>> browsers_;
    std::vector<uint8_t> readBuffer_;
    FrameReader reader_;
    std::deque<std::vector<uint8_t>> toRoom_;
    size_t toRoomBytes_ = 0;
    bool writing_ = false;
    bool ended_ = false;
};

// Every room of the server, found by its address.
class Rooms {
  public:
    Rooms(asio::io_context& context, const ServerSettings& settings)
        : Context(context), Settings(settings) {}
    // The rooms let go of their browsers, which hold them in turn.
    ~Rooms() {
        for (auto& [id, room] : rooms_) room->Release();
    }
    // A new room of the address running the game on the adapter, with or without sound; null
    // at the limit or when its process cannot be started.
    std::shared_ptr<Room> Create(const std::string& id, const std::string& adapter, bool sound);
    std::shared_ptr<Room> Find(const std::string& id) const;
    void Remove(const std::string& id);
    bool Full() const { return static_cast<int>(rooms_.size()) >= Settings.MaxRooms; }
    // Ends every room, and the server's run once they have ended.
    void EndAll();

    asio::io_context& Context;
    const ServerSettings& Settings;
    BrowserLimits Limits;

  private:
    std::map<std::string, std::shared_ptr<Room>> rooms_;
    bool ending_ = false;
};

// A room's address: 128 random bits from the system's generator, in 22 URL-safe characters.
std::string NewRoomId();
bool IsRoomId(std::string_view text);

inline std::string_view View(beast::string_view text) {
    return {text.data(), text.size()};
}

// Whether an Origin header names the Host the request was sent to.
bool SameOrigin(std::string_view origin, std::string_view host);

}  // namespace platform::net
