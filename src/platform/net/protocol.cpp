/*
 * Turns a Message into bytes and back, and cuts a byte stream into messages by the length before
 * each. ParseMessage reads the type byte, lets ReadBody read and check the fields, and then
 * demands that nothing is missing or left over. EncodeMessage writes the same fields in the same
 * order, so its switch and ReadBody's have to change together. Frame and ReadFrames are the outer
 * layer, for the room's socket; what is left between calls of ReadFrames stays in the caller's
 * FrameReader.
 */
#include "platform/net/protocol.h"

namespace platform::net {

namespace {

// Reads fields from the front of a message; any read past its end fails the whole parse.
struct Reader {
    std::span<const uint8_t> Bytes;
    size_t At = 0;
    bool Ok = true;

    // Each step of At follows a successful Has, so At never passes the end and the subtraction
    // cannot wrap. Once Ok is false it stays so, even for a shorter read that would fit; callers
    // can therefore read several fields and check once.
    bool Has(size_t n) {
        if (Ok && Bytes.size() - At >= n) return true;
        Ok = false;
        return false;
    }
    uint8_t U8() { return Has(1) ? Bytes[At++] : 0; }
    uint16_t U16() {
        if (!Has(2)) return 0;
        const uint16_t value = static_cast<uint16_t>(Bytes[At] | Bytes[At + 1] << 8);
        At += 2;
        return value;
    }
    uint32_t U32() {
        // The low half is read in a statement of its own, since the operands of | may be evaluated
        // in either order.
        const uint32_t low = U16();
        return low | static_cast<uint32_t>(U16()) << 16;
    }
    void Take(std::vector<uint8_t>& out, size_t n) {
        if (!Has(n)) return;
        out.assign(Bytes.begin() + At, Bytes.begin() + At + n);
        At += n;
    }
    bool Done() const { return Ok && At == Bytes.size(); }
};

struct Writer {
    std::vector<uint8_t> Bytes;
    void U8(uint8_t value) { Bytes.push_back(value); }
    void U16(uint16_t value) {
        Bytes.push_back(static_cast<uint8_t>(value));
        Bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    // The low half goes first: 0x12345678 becomes 78 56 34 12.
    void U32(uint32_t value) {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
};

bool CodeCharacter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The pixels of a screen or band go as runs: a byte a run of up to 16 pixels of one colour,
// the colour in its low four bits and the run's length less one in its high four. A board's
// screen takes about a tenth of a byte a pixel.
bool ReadPixels(Reader& in, Message& m) {
    // Checked before the reserve, so a few bytes cannot ask for more than 1024 * 768 pixels.
    if (m.Width == 0 || m.Height == 0 || m.Width > MaxScreenWidth || m.Height > MaxScreenHeight)
        return false;
    const size_t total = static_cast<size_t>(m.Width) * m.Height;
    m.Pixels.reserve(total);
    while (m.Pixels.size() < total) {
        const uint8_t run = in.U8();
        const size_t length = (run >> 4) + 1u;
        // Past the end U8 gives 0, which would read as one pixel of colour 0; without the test of
        // Ok a short message would be filled up with those. A run may cross the end of a row, but
        // not of the picture.
        if (!in.Ok || m.Pixels.size() + length > total) return false;
        m.Pixels.insert(m.Pixels.end(), length, run & 15);
    }
    return true;
}

// 20 pixels of colour 7 become F7 (16 of them) and 37 (the other 4).
void WritePixels(Writer& out, const std::vector<uint8_t>& pixels) {
    for (size_t at = 0; at < pixels.size();) {
        size_t length = 1;
        while (length < 16 && at + length < pixels.size() && pixels[at + length] == pixels[at])
            ++length;
        out.U8(static_cast<uint8_t>((pixels[at] & 15) | (length - 1) << 4));
        at += length;
    }
}

// True means only that the fields are in range; bytes that were missing show in Ok, which
// ParseMessage checks through Done.
bool ReadBody(Reader& in, Message& m) {
    switch (m.Kind) {
        case Type::Hello:
        case Type::Welcome:
            m.Version = in.U16();
            return true;
        case Type::Key: {
            m.Mods = in.U8();
            m.Char = in.U32();
            const uint8_t length = in.U8();
            if (m.Mods > 63 || m.Char > 0x10FFFF || length == 0 || length > MaxCodeLength)
                return false;
            // The characters are taken straight from the span, past the checks of U8, so their
            // presence is tested first.
            if (!in.Has(length)) return false;
            m.Code.assign(reinterpret_cast<const char*>(in.Bytes.data() + in.At), length);
            in.At += length;
            for (char c : m.Code)
                if (!CodeCharacter(static_cast<uint8_t>(c))) return false;
            return true;
        }
        case Type::Motion:
        case Type::Drag:
            m.DX = static_cast<int16_t>(in.U16());
            m.DY = static_cast<int16_t>(in.U16());
            return true;
        case Type::Buttons:
            m.Bits = in.U8();
            return m.Bits <= 7;
        case Type::Refresh:
            return true;
        case Type::Screen:
            m.Width = in.U16();
            m.Height = in.U16();
            for (Rgb& colour : m.Colours) {
                colour.R = in.U8();
                colour.G = in.U8();
                colour.B = in.U8();
            }
            // A message cut off among the colours stops here, before room for the pixels is
            // reserved.
            return in.Ok && ReadPixels(in, m);
        case Type::Band:
            m.X = in.U16();
            m.Y = in.U16();
            m.Width = in.U16();
            m.Height = in.U16();
            // The sums are made as int and do not wrap at 16 bits: X 65535 and Width 2 give 65537,
            // which is refused.
            if (m.X + m.Width > MaxScreenWidth || m.Y + m.Height > MaxScreenHeight) return false;
            return in.Ok && ReadPixels(in, m);
        case Type::Tone:
            m.Hz = in.U16();
            m.At = in.U32();
            return true;
        case Type::Presence:
            m.Connected = in.U8();
            m.Change = static_cast<int8_t>(in.U8());
            return m.Change >= -1 && m.Change <= 1;
        case Type::Refused:
            m.Why = static_cast<Reason>(in.U8());
            return m.Why >= Reason::NoRoom && m.Why <= Reason::OldVersion;
        case Type::End:
            m.ExitCode = in.U8();
            return true;
    }
    // A type byte that names no message ends up here.
    return false;
}

}  // namespace

std::optional<Message> ParseMessage(std::span<const uint8_t> bytes) {
    Reader in{bytes};
    Message message;
    message.Kind = static_cast<Type>(in.U8());
    if (!in.Ok || !ReadBody(in, message) || !in.Done()) return std::nullopt;
    return message;
}

// Nothing is checked here: the caller keeps Code within MaxCodeLength and gives Width * Height
// pixels, or ParseMessage will refuse the result.
std::vector<uint8_t> EncodeMessage(const Message& m) {
    Writer out;
    out.U8(static_cast<uint8_t>(m.Kind));
    switch (m.Kind) {
        case Type::Hello:
        case Type::Welcome:
            out.U16(m.Version);
            break;
        case Type::Key:
            out.U8(m.Mods);
            out.U32(m.Char);
            out.U8(static_cast<uint8_t>(m.Code.size()));
            out.Bytes.insert(out.Bytes.end(), m.Code.begin(), m.Code.end());
            break;
        case Type::Motion:
        case Type::Drag:
            out.U16(static_cast<uint16_t>(m.DX));
            out.U16(static_cast<uint16_t>(m.DY));
            break;
        case Type::Buttons:
            out.U8(m.Bits);
            break;
        case Type::Refresh:
            break;
        case Type::Screen:
            out.U16(m.Width);
            out.U16(m.Height);
            for (const Rgb& colour : m.Colours) {
                out.U8(colour.R);
                out.U8(colour.G);
                out.U8(colour.B);
            }
            WritePixels(out, m.Pixels);
            break;
        case Type::Band:
            out.U16(m.X);
            out.U16(m.Y);
            out.U16(m.Width);
            out.U16(m.Height);
            WritePixels(out, m.Pixels);
            break;
        case Type::Tone:
            out.U16(m.Hz);
            out.U32(m.At);
            break;
        case Type::Presence:
            out.U8(m.Connected);
            out.U8(static_cast<uint8_t>(m.Change));
            break;
        case Type::Refused:
            out.U8(static_cast<uint8_t>(m.Why));
            break;
        case Type::End:
            out.U8(m.ExitCode);
            break;
    }
    // Bytes is a member of out, not a local of its own, so without the move it would be copied.
    return std::move(out.Bytes);
}

// ParseMessage accepts the types of every sender; this is what keeps a browser from passing a
// Refresh or a Screen to the room. A new type for browsers has to be added here too.
bool FromBrowser(Type type) {
    return type == Type::Hello || type == Type::Key || type == Type::Motion ||
           type == Type::Buttons || type == Type::Drag;
}

bool ReadFrames(FrameReader& reader, std::span<const uint8_t> bytes,
                std::vector<std::vector<uint8_t>>& out) {
    std::vector<uint8_t>& pending = reader.Pending;
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    size_t at = 0;
    // A piece may end anywhere, even inside a length: after 01 00 00 nothing is taken, and the
    // next bytes complete it.
    while (pending.size() - at >= 4) {
        const uint32_t length = pending[at] | pending[at + 1] << 8 | pending[at + 2] << 16 |
                                static_cast<uint32_t>(pending[at + 3]) << 24;
        // Tested before waiting for the body, or Pending would grow towards whatever length was
        // claimed. Messages completed earlier in this call are already in out, and Room::Read
        // still passes them on.
        if (length > MaxMessage) return false;
        if (pending.size() - at - 4 < length) break;
        out.emplace_back(pending.begin() + at + 4, pending.begin() + at + 4 + length);
        at += 4 + length;
    }
    // Erased once for all the messages taken, so the rest moves only once.
    pending.erase(pending.begin(), pending.begin() + at);
    return true;
}

// The message is copied, so the caller may drop its bytes at once. A Refresh becomes 01 00 00 00
// 08.
std::vector<uint8_t> Frame(std::span<const uint8_t> message) {
    Writer out;
    out.U32(static_cast<uint32_t>(message.size()));
    out.Bytes.insert(out.Bytes.end(), message.begin(), message.end());
    return std::move(out.Bytes);
}

}  // namespace platform::net
