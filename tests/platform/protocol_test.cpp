// The game server's messages: what each carries survives the wire, and malformed ones are
// refused whole.
#include "platform/net/protocol.h"

#include <gtest/gtest.h>

#include "platform/net/room.h"

namespace {

using namespace platform::net;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int value : values) bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

TEST(Protocol, MessagesAreTheirBytes) {
    Message key = MessageOf(Type::Key);
    key.Mods = 4;
    key.Char = 0x10D;  // č
    key.Code = "KeyC";
    Message band = MessageOf(Type::Band);
    band.X = 300;
    band.Y = 2;
    band.Width = 20;
    band.Height = 1;
    band.Pixels = std::vector<uint8_t>(17, 15);
    band.Pixels.insert(band.Pixels.end(), {0, 0, 3});
    Message tone = MessageOf(Type::Tone);
    tone.Hz = 440;
    tone.At = 70000;
    Message motion = MessageOf(Type::Motion);
    motion.DX = -2;
    motion.DY = 300;
    Message presence = MessageOf(Type::Presence);
    presence.Connected = 3;
    presence.Change = -1;
    struct Case {
        Message Sent;
        std::vector<uint8_t> Wire;
    };
    for (const Case& c : {
             Case{key, Bytes({0x02, 4, 0x0D, 0x01, 0, 0, 4, 'K', 'e', 'y', 'C'})},
             // Runs: sixteen of colour 15, one more, two of 0, one of 3.
             Case{band, Bytes({0x11, 0x2C, 0x01, 2, 0, 20, 0, 1, 0, 0xFF, 0x0F, 0x10, 0x03})},
             Case{tone, Bytes({0x12, 0xB8, 0x01, 0x70, 0x11, 0x01, 0x00})},
             Case{motion, Bytes({0x03, 0xFE, 0xFF, 0x2C, 0x01})},
             Case{presence, Bytes({0x21, 3, 0xFF})},
         }) {
        EXPECT_EQ(EncodeMessage(c.Sent), c.Wire);
        const auto back = ParseMessage(c.Wire);
        ASSERT_TRUE(back);
        EXPECT_EQ(EncodeMessage(*back), c.Wire);
        EXPECT_EQ(back->Code, c.Sent.Code);
        EXPECT_EQ(back->Pixels, c.Sent.Pixels);
        EXPECT_EQ(back->DY, c.Sent.DY);
    }
}

TEST(Protocol, MalformedMessagesAreRefused) {
    for (const std::vector<uint8_t>& bytes : {
             Bytes({}), Bytes({0x7F}),                           // unknown type
             Bytes({0x01, 1}),                                   // hello cut short
             Bytes({0x01, 1, 0, 0}),                             // a byte left over
             Bytes({0x02, 0, 13, 0, 0, 0, 0}),                   // a key without a code
             Bytes({0x02, 0, 13, 0, 0, 0, 2, 'a', '/'}),         // a code that is not a word
             Bytes({0x02, 64, 13, 0, 0, 0, 1, 'a'}),             // unknown modifier bits
             Bytes({0x02, 0, 0, 0, 0x11, 0, 1, 'a'}),            // beyond Unicode
             Bytes({0x04, 8}),                                   // a fourth button
             Bytes({0x11, 0, 0, 0, 0, 2, 0, 1, 0, 0x20}),        // a run longer than the band
             Bytes({0x11, 0, 0, 0, 0, 3, 0, 1, 0, 0x10}),        // a run short of the band
             Bytes({0x11, 0, 0, 0, 0, 0, 0, 1, 0}),              // an empty band
             Bytes({0x11, 0xFF, 0x03, 0, 0, 2, 0, 1, 0, 1, 1}),  // beyond the widest screen
             Bytes({0x21, 1, 2}),                                // presence changed by two
             Bytes({0x22, 9}),                                   // an unknown reason
         })
        EXPECT_FALSE(ParseMessage(bytes)) << testing::PrintToString(bytes);
}

TEST(Protocol, FramesComeWholeHoweverTheStreamIsCut) {
    std::vector<uint8_t> stream;
    for (const auto& message : {Bytes({0x04, 1}), Bytes({0x08}), Bytes({0x01, 1, 0})}) {
        const std::vector<uint8_t> frame = Frame(message);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        FrameReader reader;
        std::vector<std::vector<uint8_t>> got;
        ASSERT_TRUE(ReadFrames(reader, std::span(stream).first(cut), got));
        ASSERT_TRUE(ReadFrames(reader, std::span(stream).subspan(cut), got));
        ASSERT_EQ(got.size(), 3u) << cut;
        EXPECT_EQ(got[2], Bytes({0x01, 1, 0}));
        EXPECT_TRUE(reader.Pending.empty());
    }
    FrameReader reader;
    std::vector<std::vector<uint8_t>> got;
    EXPECT_FALSE(ReadFrames(reader, Bytes({0xFF, 0xFF, 0xFF, 0x7F}), got));
}

// Two-colour modes send lit pixels as 1, in the display's colour; sixteen-colour modes their
// palette.
TEST(Protocol, ScreensCarryTheirModesColours) {
    platform::Framebuffer frame;
    frame.Width = 3;
    frame.Height = 2;
    frame.Planes = 1;
    frame.Pixels = {0, 1, 15, 7, 0, 1};
    platform::ShownFrame shown{3, 2, frame.Pixels};
    const Message mono = ScreenMessage(shown, 1);
    EXPECT_EQ(mono.Pixels, Bytes({0, 1, 1, 1, 0, 1}));
    EXPECT_EQ(mono.Colours[1].R, platform::MonoColour.R);
    EXPECT_EQ(mono.Colours[0].R, 0);
    const Message colour = ScreenMessage(shown, 4);
    EXPECT_EQ(colour.Pixels, Bytes({0, 1, 15, 7, 0, 1}));
    EXPECT_EQ(colour.Colours[14].G, platform::Palette[14].G);
    const Message band = BandMessage(frame, {1, 1, 2, 1});
    EXPECT_EQ(band.Pixels, Bytes({0, 1}));
    EXPECT_EQ(band.X, 1);
    EXPECT_EQ(band.Width, 2);
}

}  // namespace
