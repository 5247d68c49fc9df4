/*
 * Starts a server as a child process, learns its port from the first line it prints, and talks to
 * it over HTTP and WebSocket on the loopback address. A client keeps one asynchronous read
 * pending, but its handler runs only while Receive or Disconnect drives the io_context, so the
 * inbox and the closed flag need no lock. Messages wait in the inbox until Receive hands them out,
 * and only then are they drawn into the client's copy of the screen. The other waiting calls are
 * loops around Receive, each with its own deadline.
 */
#include "support/room_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/beast/http.hpp>
#include <fstream>

extern char** environ;

namespace roomtest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

// Port 0 in the address lets the system pick a free port, which is then read from the server's
// output. Any failure leaves Port at 0, so callers check Running() before using the server.
ServerProcess::ServerProcess(const std::vector<std::string>& options) {
    std::vector<std::string> args = {RUBAVEC_BINARY_DIR "/rubavec", "--serve=127.0.0.1:0"};
    args.insert(args.end(), options.begin(), options.end());
    // argv holds pointers into the strings of args, so args must not change from here until the
    // spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    // Close-on-exec keeps both pipe ends out of the server; the copy made on descriptor 1 does not
    // inherit the flag and survives.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addchdir_np(&actions, RUBAVEC_SOURCE_DIR "/data");
    const int error = posix_spawn(&Pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a server that exits before printing gives end of file at
    // once instead of a wait for the timeout.
    close(out[1]);
    if (error != 0) {
        Pid = -1;
        close(out[0]);
        return;
    }
    // "serving http://127.0.0.1:PORT/"
    std::string line;
    pollfd ready{out[0], POLLIN, 0};
    char c = 0;
    // The ten seconds apply to each byte, not to the whole line.
    while (line.find('\n') == std::string::npos && poll(&ready, 1, 10000) > 0 &&
           read(out[0], &c, 1) == 1)
        line += c;
    close(out[0]);
    const size_t colon = line.rfind(':');
    if (colon != std::string::npos) Port = std::atoi(line.c_str() + colon + 1);
}

ServerProcess::~ServerProcess() {
    // kill treats 0 and negative numbers as groups of processes, so a server that never started
    // must not reach it.
    if (Pid <= 0) return;
    kill(Pid, SIGTERM);
    int status = 0;
    waitpid(Pid, &status, 0);
}

std::vector<pid_t> RoomProcesses(const ServerProcess& server) {
    const std::string pid = std::to_string(server.Pid);
    // The kernel lists here the children created by the server's main thread; if the file cannot
    // be opened the result is empty.
    std::ifstream file("/proc/" + pid + "/task/" + pid + "/children");
    std::vector<pid_t> rooms;
    pid_t room;
    while (file >> room) rooms.push_back(room);
    return rooms;
}

HttpReply Request(int port, const std::string& target, const std::string& form,
                  const std::string& origin) {
    asio::io_context context;
    beast::tcp_stream stream(context);
    HttpReply reply;
    beast::error_code error;
    stream.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)}, error);
    // A reply with Status 0 means that the exchange itself failed.
    if (error) return reply;
    http::request<http::string_body> request{form.empty() ? http::verb::get : http::verb::post,
                                             target, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    if (!origin.empty()) request.set(http::field::origin, origin);
    if (!form.empty()) {
        request.set(http::field::content_type, "application/x-www-form-urlencoded");
        request.body() = form;
        // Sets Content-Length from the body, so it has to follow the assignment.
        request.prepare_payload();
    }
    http::write(stream, request, error);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    if (!error) http::read(stream, buffer, response, error);
    if (error) return reply;
    reply.Status = static_cast<int>(response.result_int());
    reply.Location = std::string(response[http::field::location]);
    reply.Body = response.body();
    return reply;
}

std::string NewRoom(int port, const std::string& adapter, bool sound) {
    const std::string form = "adapter=" + adapter + (sound ? "&sound=1" : "");
    HttpReply reply = Request(port, "/new", form);
    // The form goes again to the address the room is given, as a browser sends it.
    if (reply.Status == 307) reply = Request(port, reply.Location, form);
    // A room's address is "/r/" and its id, so "/r/abc" gives "abc"; fewer than four characters
    // leave no id.
    if (reply.Status != 303 || reply.Location.size() < 4) return "";
    return reply.Location.substr(3);
}

bool Client::Connect(int port, const std::string& roomId, std::string origin) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    if (origin.empty()) origin = "http://" + host;
    ws_.emplace(context_);
    beast::error_code error;
    beast::get_lowest_layer(*ws_).connect(
        {asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)}, error);
    if (error) return false;
    // As browsers do, small messages are sent at once.
    beast::get_lowest_layer(*ws_).socket().set_option(asio::ip::tcp::no_delay(true), error);
    ws_->set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& request) { request.set(http::field::origin, origin); }));
    ws_->binary(true);
    ws_->read_message_max(platform::net::MaxMessage);
    ws_->handshake(host, "/r/" + roomId, error);
    if (error) return false;
    StartRead();
    return true;
}

bool Client::Join(int port, const std::string& roomId) {
    if (!Connect(port, roomId)) return false;
    Message hello = platform::net::MessageOf(Type::Hello);
    hello.Version = platform::net::ProtocolVersion;
    Send(hello);
    const auto welcome = Receive();
    return welcome && welcome->Kind == Type::Welcome;
}

void Client::Send(const Message& message) {
    SendBytes(platform::net::EncodeMessage(message));
}

void Client::SendBytes(const std::vector<uint8_t>& bytes, bool binary) {
    if (closed_) return;
    beast::error_code error;
    ws_->binary(binary);
    ws_->write(asio::buffer(bytes), error);
    if (error) closed_ = true;
}

void Client::Key(const std::string& code, uint32_t character, uint8_t mods) {
    Message key = platform::net::MessageOf(Type::Key);
    key.Code = code;
    key.Char = character;
    key.Mods = mods;
    Send(key);
}

// One read is always under way; what it brings waits in the inbox.
void Client::StartRead() {
    // Each successful read starts the next one; an error ends the chain.
    ws_->async_read(buffer_, [this](beast::error_code error, size_t) {
        if (error) {
            closed_ = true;
            return;
        }
        const auto data = buffer_.cdata();
        // A message that does not parse is dropped without closing the connection.
        if (auto message = platform::net::ParseMessage(
                {static_cast<const uint8_t*>(data.data()), data.size()}))
            inbox_.push_back(std::move(*message));
        // The next read appends to the buffer, so the old message must be removed first.
        buffer_.consume(buffer_.size());
        StartRead();
    });
}

std::optional<Message> Client::Receive(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (inbox_.empty() && !closed_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return std::nullopt;
        // An io_context that ran out of work stays stopped, and run_one_for would return at once
        // without the restart.
        context_.restart();
        context_.run_one_for(until - now);
    }
    // Messages that arrived before the connection ended are still handed out.
    if (inbox_.empty()) return std::nullopt;
    Message message = std::move(inbox_.front());
    inbox_.pop_front();
    Apply(message);
    return message;
}

std::optional<Message> Client::ReceiveType(Type type, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        auto message = Receive(left);
        if (!message) return std::nullopt;
        // Messages of other types met on the way are drawn if they carry pixels, then discarded.
        if (message->Kind == type) return message;
    }
}

bool Client::Drain(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return !closed_ || !inbox_.empty();
        if (!Receive(left) && closed_) return false;
    }
}

void Client::Disconnect() {
    if (!ws_) return;
    boost::beast::error_code ignored;
    // Closing the socket cancels the pending read; the poll below then runs its handler, which
    // uses this object.
    beast::get_lowest_layer(*ws_).socket().close(ignored);
    context_.restart();
    context_.poll();
    closed_ = true;
}

void Client::Apply(const Message& message) {
    if (message.Kind == Type::Screen) {
        Width = message.Width;
        Height = message.Height;
        Pixels = message.Pixels;
        Bands = 0;
        LastChange = std::chrono::steady_clock::now();
    } else if (message.Kind == Type::Band && message.X + message.Width <= Width &&
               message.Y + message.Height <= Height) {
        // Rows are copied one by one because the band and the screen differ in width: with a 640
        // wide screen, row 2 of a band at X 8, Y 10 starts at pixel 12 * 640 + 8 = 7688.
        for (int row = 0; row < message.Height; ++row)
            std::copy_n(message.Pixels.begin() + row * message.Width, message.Width,
                        Pixels.begin() + (message.Y + row) * Width + message.X);
        ++Bands;
        LastChange = std::chrono::steady_clock::now();
    }
}

// Both have had every message the room sent the other since the last whole screen, so their
// screens are drawn from the same messages: the one behind reads on until it has caught up.
bool InStep(Client& a, Client& b, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (a.Bands == b.Bands) return true;
        // With counts 3 and 5 the first client reads. A new whole screen resets its client to 0,
        // which makes that one the client behind.
        Client& behind = a.Bands < b.Bands ? a : b;
        if (!behind.Receive(100ms) && behind.Closed()) return false;
    }
    return false;
}

}  // namespace roomtest
