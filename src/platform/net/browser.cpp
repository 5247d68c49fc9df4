// A browser's connection to a room.
#include <algorithm>

#include "platform/net/server_internal.h"

namespace platform::net {

// The encoded bytes are held once and shared: Room::Presence and Room::Ended put the same Bytes in
// the queue of each browser, so a message to everybody is encoded a single time. They are const
// because several queues may hold them at once.
Bytes Shared(const Message& message) {
    return std::make_shared<const std::vector<uint8_t>>(EncodeMessage(message));
}

Browser::Browser(beast::tcp_stream&& stream, Rooms& rooms, std::string roomId)
    : ws_(std::move(stream)),
      rooms_(rooms),
      roomId_(std::move(roomId)),
      helloTimer_(rooms.Context),
      tokens_(rooms.Limits.InputBurst),
      refilled_(std::chrono::steady_clock::now()) {}

void Browser::Start(http::request<http::string_body> request) {
    // The websocket stream keeps its own timeouts, set just below; the timer of the TCP stream
    // under it must be off, or the two would work against each other.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = rooms_.Limits.HelloTime;
    timeout.idle_timeout = rooms_.Limits.IdleTime;
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    // A longer message makes the read fail, and Read then leaves, so buffer_ never has to hold
    // more than one message of this size.
    ws_.read_message_max(MaxBrowserMessage);
    ws_.binary(true);
    // A browser that says nothing after the handshake is not kept waiting for.
    helloTimer_.expires_after(rooms_.Limits.HelloTime);
    // Cancelling the timer gives an error here and does nothing. The test of room_ covers a timer
    // that had already run out when Join cancelled it.
    helloTimer_.async_wait([self = shared_from_this()](beast::error_code error) {
        if (!error && !self->room_) self->Close(websocket::close_code::policy_error);
    });
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
        if (error) return self->Leave();
        self->Read();
    });
}

// One read at a time: the next starts only when OnMessage has emptied buffer_. The captured
// pointer keeps the browser alive while a read is pending.
void Browser::Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, size_t) {
        if (error) return self->Leave();
        self->OnMessage();
        if (!self->closed_) self->Read();
    });
}

// The first message must be a Hello; after it only input, within the rate. Anything else
// ends this connection alone.
void Browser::OnMessage() {
    const auto data = buffer_.cdata();
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data.data()), data.size());
    // A text frame counts as no message, and so ends the connection like a malformed one.
    const std::optional<Message> message =
        ws_.got_binary() ? ParseMessage(bytes) : std::optional<Message>();
    if (closing_) {
        // Whatever comes after the end was said is left unread.
    } else if (!message || !FromBrowser(message->Kind)) {
        Close(websocket::close_code::policy_error);
    } else if (!room_) {
        if (message->Kind == Type::Hello) {
            Join(*message);
        } else {
            Close(websocket::close_code::policy_error);
        }
    } else if (message->Kind == Type::Hello || !WithinRate()) {
        // A second Hello is refused before WithinRate is asked, so it takes no token.
        Close(websocket::close_code::policy_error);
    } else {
        room_->Input(bytes);
    }
    // The bytes are a view into buffer_, so they are consumed last. Room::Input has copied them
    // into a frame by then.
    buffer_.consume(buffer_.size());
}

void Browser::Join(const Message& hello) {
    const auto refuse = [&](Reason why) {
        Message refused = MessageOf(Type::Refused);
        refused.Why = why;
        Send(Shared(refused));
        Close(websocket::close_code::normal);
    };
    if (hello.Version != ProtocolVersion) return refuse(Reason::OldVersion);
    std::shared_ptr<Room> room = rooms_.Find(roomId_);
    if (!room) return refuse(Reason::NoRoom);
    if (!room->HasPlace()) return refuse(Reason::RoomFull);
    Message welcome = MessageOf(Type::Welcome);
    welcome.Version = ProtocolVersion;
    // Welcome is queued before the room is joined, because Room::Join sends Presence to the
    // newcomer too and that must come second.
    Send(Shared(welcome));
    room_ = std::move(room);
    room_->Join(shared_from_this());
    helloTimer_.cancel();
}

// A bucket of InputBurst messages, filled at InputPerSecond.
bool Browser::WithinRate() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - refilled_).count();
    refilled_ = now;
    // Were InputPerSecond 50, a tenth of a second would add 5 tokens; however long the pause, no
    // more than InputBurst gather.
    tokens_ = std::min(rooms_.Limits.InputBurst, tokens_ + seconds * rooms_.Limits.InputPerSecond);
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
}

void Browser::Send(const Bytes& bytes) {
    if (closing_ || closed_) return;
    if (queued_ + bytes->size() > rooms_.Limits.MaxQueued) {
        // Too far behind: it is let go, and finds the game as it is when it comes back.
        queue_.clear();
        queued_ = 0;
        Close(websocket::close_code::try_again_later);
        return;
    }
    queue_.push_back(bytes);
    queued_ += bytes->size();
    if (!writing_) Write();
}

// The first code given stands, and Send takes nothing after it. Leave is not called from here: the
// room calls Send while it walks its browsers, and Leave would erase from that set.
void Browser::Close(websocket::close_code code) {
    if (closing_ || closed_) return;
    closing_ = true;
    closeCode_ = code;
    if (!writing_) Write();
}

// One write at a time, in order; the close follows the last of them.
void Browser::Write() {
    if (closed_) return;
    if (queue_.empty()) {
        if (!closing_) return;
        writing_ = true;
        ws_.async_close(closeCode_, [self = shared_from_this()](beast::error_code) {
            self->writing_ = false;
            self->Leave();
            beast::error_code ignored;
            beast::get_lowest_layer(self->ws_).socket().close(ignored);
        });
        return;
    }
    writing_ = true;
    ws_.async_write(asio::buffer(*queue_.front()),
                    [self = shared_from_this()](beast::error_code error, size_t) {
                        self->writing_ = false;
                        if (error || self->closed_) return self->Leave();
                        self->queued_ -= self->queue_.front()->size();
                        self->queue_.pop_front();
                        self->Write();
                    });
}

void Browser::Leave() {
    if (closed_) return;
    // Set first, so that a second call, from another handler that fails later, does nothing.
    closed_ = true;
    helloTimer_.cancel();
    queue_.clear();
    queued_ = 0;
    if (room_) room_->Leave(shared_from_this());
    // Room and browser hold each other; letting go here, after the room has dropped this browser,
    // breaks the circle.
    room_.reset();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
}

}  // namespace platform::net
