// The rooms: each a process of the program itself with the room backend, joined to the server
// by a socket pair.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>

#include "platform/net/room.h"
#include "platform/net/server_internal.h"

extern char** environ;

namespace platform::net {

namespace {

// Input waiting for a room that does not read it is dropped beyond this.
constexpr size_t MaxToRoom = 1 << 20;
// How long an ended room's process is waited for before it is killed.
constexpr std::chrono::milliseconds ReapEvery{20};
constexpr int ReapTries = 250;

// Starts the program as a room on the child's end of the socket pair: the socket as the room's
// descriptor, no console input, nothing else of the server's open. The adapter and the sound
// are the only things a browser chooses; the seed is the server's own (tests).
pid_t StartRoomProcess(const ServerSettings& settings, const std::string& adapter, bool sound,
                       int socket) {
    const std::string& program = settings.Program;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket, RoomDescriptor);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, RoomDescriptor + 1);
    std::vector<std::string> args = {program, "--room", "--adapter=" + adapter};
    if (!sound) args.push_back("--mute");
    if (settings.Seed) args.push_back("--seed=" + std::to_string(*settings.Seed));
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

}  // namespace

std::string NewRoomId() {
    static constexpr char Digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    uint8_t random[16];
    size_t got = 0;
    while (got < sizeof random) {
        const ssize_t n = getrandom(random + got, sizeof random - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
    }
    // 22 digits of 6 bits: the 128 bits and 4 zero bits.
    std::string id;
    uint32_t bits = 0;
    int count = 0;
    for (uint8_t byte : random) {
        bits = bits << 8 | byte;
        count += 8;
        while (count >= 6) {
            count -= 6;
            id += Digits[(bits >> count) & 63];
        }
    }
    id += Digits[(bits << (6 - count)) & 63];
    return id;
}

bool IsRoomId(std::string_view text) {
    if (text.size() != 22) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

std::shared_ptr<Room> Rooms::Create(const std::string& id, const std::string& adapter, bool sound) {
    if (Full()) return nullptr;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
    const pid_t pid = StartRoomProcess(Settings, adapter, sound, pair[1]);
    close(pair[1]);
    if (pid < 0) {
        close(pair[0]);
        std::cerr << "rubavec: cannot start a room's process\n";
        return nullptr;
    }
    auto room = std::make_shared<Room>(Context, *this, id, pid, pair[0]);
    rooms_[id] = room;
    room->Start();
    return room;
}

std::shared_ptr<Room> Rooms::Find(const std::string& id) const {
    const auto found = rooms_.find(id);
    return found == rooms_.end() ? nullptr : found->second;
}

void Rooms::Remove(const std::string& id) {
    rooms_.erase(id);
    if (ending_ && rooms_.empty()) Context.stop();
}

void Rooms::EndAll() {
    ending_ = true;
    if (rooms_.empty()) Context.stop();
    for (auto& [id, room] : rooms_) room->End();
}

Room::Room(asio::io_context& context, Rooms& rooms, std::string id, pid_t pid, int socket)
    : Id(std::move(id)),
      rooms_(rooms),
      pid_(pid),
      socket_(context, asio::local::stream_protocol(), socket),
      timer_(context),
      readBuffer_(64 * 1024) {}

void Room::Start() {
    Read();
    Emptied();  // nobody is in it yet
}

bool Room::HasPlace() const {
    return !ended_ && static_cast<int>(browsers_.size()) < rooms_.Settings.MaxBrowsers;
}

// The newcomer waits for the whole screen, which the room sends to everybody: those who have
// it already draw the same picture again.
void Room::Join(const std::shared_ptr<Browser>& browser) {
    timer_.cancel();
    browsers_.insert(browser);
    Presence(1);
    ToRoom(Frame(EncodeMessage(MessageOf(Type::Refresh))));
}

void Room::Leave(const std::shared_ptr<Browser>& browser) {
    if (!browsers_.erase(browser) || ended_) return;
    Presence(-1);
    if (browsers_.empty()) Emptied();
}

void Room::Presence(int8_t change) {
    Message presence = MessageOf(Type::Presence);
    presence.Connected = static_cast<uint8_t>(browsers_.size());
    presence.Change = change;
    const Bytes bytes = Shared(presence);
    for (const auto& browser : browsers_) browser->Send(bytes);
}

// A room with nobody in it lives for the room time, then ends.
void Room::Emptied() {
    timer_.expires_after(rooms_.Settings.RoomTime);
    timer_.async_wait([self = shared_from_this()](beast::error_code error) {
        if (!error && self->browsers_.empty()) self->End();
    });
}

void Room::End() {
    if (pid_ > 0) kill(pid_, SIGTERM);
}

void Room::Input(std::span<const uint8_t> message) {
    ToRoom(Frame(message));
}

void Room::ToRoom(std::vector<uint8_t> frame) {
    if (ended_ || toRoomBytes_ + frame.size() > MaxToRoom) return;
    toRoomBytes_ += frame.size();
    toRoom_.push_back(std::move(frame));
    if (!writing_) Write();
}

void Room::Write() {
    if (toRoom_.empty() || ended_) return;
    writing_ = true;
    asio::async_write(socket_, asio::buffer(toRoom_.front()),
                      [self = shared_from_this()](beast::error_code error, size_t) {
                          self->writing_ = false;
                          if (error || self->ended_) return;
                          self->toRoomBytes_ -= self->toRoom_.front().size();
                          self->toRoom_.pop_front();
                          self->Write();
                      });
}

// The room's screen, bands and tones go to its browsers; the end of its socket is the end of
// its process.
void Room::Read() {
    socket_.async_read_some(
        asio::buffer(readBuffer_), [self = shared_from_this()](beast::error_code error, size_t n) {
            std::vector<std::vector<uint8_t>> messages;
            const bool good =
                !error && ReadFrames(self->reader_, {self->readBuffer_.data(), n}, messages);
            for (const auto& message : messages) self->FromRoom(message);
            if (!good) {
                self->ended_ = true;
                self->timer_.cancel();
                beast::error_code ignored;
                self->socket_.close(ignored);
                return self->Reap(0);
            }
            self->Read();
        });
}

void Room::FromRoom(const std::vector<uint8_t>& message) {
    if (message.empty()) return;
    const auto type = static_cast<Type>(message[0]);
    if (type != Type::Screen && type != Type::Band && type != Type::Tone) return;
    const Bytes bytes = std::make_shared<const std::vector<uint8_t>>(message);
    for (const auto& browser : browsers_) {
        if (type == Type::Screen) browser->Awaiting = false;
        if (!browser->Awaiting) browser->Send(bytes);
    }
}

// Waits for the ended room's process without holding up the others, killing it if it will
// not end.
void Room::Reap(int tries) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) {
        pid_ = 0;
        return Ended(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    if (tries == ReapTries) kill(pid_, SIGKILL);
    timer_.expires_after(ReapEvery);
    timer_.async_wait(
        [self = shared_from_this(), tries](beast::error_code) { self->Reap(tries + 1); });
}

// Everybody is told how the game ended, and the room is no more.
void Room::Ended(int code) {
    Message end = MessageOf(Type::End);
    end.ExitCode = static_cast<uint8_t>(code);
    const Bytes bytes = Shared(end);
    const auto browsers = std::move(browsers_);
    for (const auto& browser : browsers) {
        browser->Send(bytes);
        browser->Close(websocket::close_code::normal);
    }
    rooms_.Remove(Id);
}

}  // namespace platform::net
