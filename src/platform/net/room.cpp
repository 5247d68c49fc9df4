#include "platform/net/room.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/keyscript.h"
#include "platform/pacer.h"
#include "platform/pckeys.h"

namespace platform::net {

namespace {

using std::chrono::steady_clock;

uint8_t ColourValue(uint8_t pixel, int planes) {
    return planes == 1 ? (pixel ? 1 : 0) : pixel & 15;
}

// Paced as the window is, by the real clock.
class RoomBackend final : public Backend, private RealClock {
  public:
    explicit RoomBackend(int socket) : socket_(socket), pacer_(Now()) {}

    bool OpenDisplay(const Framebuffer& framebuffer) override {
        planes_ = framebuffer.Planes;
        shown_ = {};
        open_ = true;
        return true;
    }
    void CloseDisplay() override { open_ = false; }
    void Present(const Framebuffer& framebuffer) override;
    void Wait(uint32_t ms, WaitKind kind) override;
    void Pump() override;
    // Tones carry the emulated time, so the browsers play them as long as the program asked.
    void Speaker(uint16_t hz) override {
        Message tone = MessageOf(Type::Tone);
        tone.Hz = hz;
        tone.At = Milliseconds();
        Send(tone);
        sounding_ = hz != 0;
    }

  private:
    RealTime Now() override {
        return std::chrono::duration_cast<RealTime>(steady_clock::now().time_since_epoch());
    }
    void SleepUntil(RealTime until, bool untilInput) override {
        Sleep(steady_clock::time_point(until), untilInput);
    }
    void Send(const Message& message);
    void SendScreen();
    bool Sleep(steady_clock::time_point deadline, bool untilInput);
    bool Receive();
    void Handle(const Message& message);

    int socket_;
    Pacer pacer_;
    bool sounding_ = false;
    steady_clock::time_point lastRead_;
    bool open_ = false;
    int planes_ = 4;
    ShownFrame shown_;  // the frame as the browsers were last sent it
    FrameReader reader_;
    std::vector<std::vector<uint8_t>> messages_;
};

// The server is gone when the socket ends or fails: the room has nobody to play for.
void RoomBackend::Send(const Message& message) {
    const std::vector<uint8_t> bytes = Frame(EncodeMessage(message));
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Halt(BreakExitCode);
        sent += static_cast<size_t>(n);
    }
}

void RoomBackend::SendScreen() {
    if (open_ && shown_.Width > 0) Send(ScreenMessage(shown_, planes_));
}

// The first present after the display opened sends the whole screen (with its colours), the
// others the bands that differ from what was sent.
void RoomBackend::Present(const Framebuffer& framebuffer) {
    if (shown_.Width == 0) {
        ShowWhole(framebuffer, shown_);
        SendScreen();
        pacer_.Active(Now());
        return;
    }
    const Bands bands = ChangedBands(framebuffer, shown_, ChangedArea(framebuffer));
    for (int b = 0; b < bands.Count; ++b) Send(BandMessage(framebuffer, bands.Rects[b]));
    if (bands.Count) pacer_.Active(Now());
}

void RoomBackend::Handle(const Message& message) {
    pacer_.Active(Now());
    switch (message.Kind) {
        case Type::Key: {
            const uint8_t bits = message.Mods;
            const KeyMods mods{(bits & 1) != 0, (bits & 2) != 0,  (bits & 4) != 0,
                               (bits & 8) != 0, (bits & 16) != 0, (bits & 32) != 0};
            if (const auto stroke =
                    TypedKey(KeyFromCode(message.Code), mods, static_cast<char32_t>(message.Char)))
                LiveKey(stroke->Char, stroke->Scan);
            break;
        }
        case Type::Motion:
            LiveMotion(message.DX, message.DY);
            break;
        case Type::Buttons:
            LiveButtons(message.Bits);
            break;
        case Type::Drag:
            LiveDrag(message.DX, message.DY);
            break;
        case Type::Refresh:
            SendScreen();
            break;
        default:
            break;
    }
}

// Takes in what the server has sent; true when anything came.
bool RoomBackend::Receive() {
    lastRead_ = steady_clock::now();
    bool any = false;
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0 || !ReadFrames(reader_, {buffer, static_cast<size_t>(n)}, messages_))
            Halt(BreakExitCode);
        any = true;
    }
    for (const std::vector<uint8_t>& bytes : messages_)
        if (const auto message = ParseMessage(bytes)) Handle(*message);
    messages_.clear();
    return any;
}

// Input comes in while the program sleeps; between sleeps the socket is read once a batch.
void RoomBackend::Pump() {
    if (steady_clock::now() - lastRead_ >= PollBatch) Receive();
    FeedDrag();
    PumpKeyScript(Milliseconds());
}

void RoomBackend::Wait(uint32_t ms, WaitKind kind) {
    pacer_.Wait(*this, ms, kind, sounding_);
}

// Sleeps until the deadline, taking in input as it comes; with untilInput it returns as soon
// as some came. True when input ended the sleep.
bool RoomBackend::Sleep(steady_clock::time_point deadline, bool untilInput) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - steady_clock::now())
                .count();
        if (left <= 0) return false;
        pollfd connection{socket_, POLLIN, 0};
        const timespec timeout{static_cast<time_t>(left / 1000000),
                               static_cast<long>(left % 1000000 * 1000)};
        if (ppoll(&connection, 1, &timeout, nullptr) > 0 && Receive() && untilInput) return true;
    }
}

}  // namespace

Message ScreenMessage(const ShownFrame& shown, int planes) {
    Message screen = MessageOf(Type::Screen);
    screen.Width = static_cast<uint16_t>(shown.Width);
    screen.Height = static_cast<uint16_t>(shown.Height);
    for (int i = 0; i < 16; ++i)
        screen.Colours[i] = planes == 1 ? (i ? MonoColour : Rgb{0, 0, 0}) : Palette[i];
    screen.Pixels.resize(shown.Pixels.size());
    std::transform(shown.Pixels.begin(), shown.Pixels.end(), screen.Pixels.begin(),
                   [planes](uint8_t pixel) { return ColourValue(pixel, planes); });
    return screen;
}

Message BandMessage(const Framebuffer& frame, const PixelRect& band) {
    Message message = MessageOf(Type::Band);
    message.X = static_cast<uint16_t>(band.X1);
    message.Y = static_cast<uint16_t>(band.Y1);
    message.Width = static_cast<uint16_t>(band.X2 - band.X1 + 1);
    message.Height = static_cast<uint16_t>(band.Y2 - band.Y1 + 1);
    message.Pixels.reserve(static_cast<size_t>(message.Width) * message.Height);
    for (int y = band.Y1; y <= band.Y2; ++y) {
        const uint8_t* row = frame.Pixels.data() + static_cast<size_t>(y) * frame.Width;
        for (int x = band.X1; x <= band.X2; ++x)
            message.Pixels.push_back(ColourValue(row[x], frame.Planes));
    }
    return message;
}

void UseRoom(int socket) {
    SetBackend(std::make_unique<RoomBackend>(socket));
}

}  // namespace platform::net
