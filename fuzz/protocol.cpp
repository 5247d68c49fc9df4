// The game server's messages of any content: the parser either refuses them or gives a message
// whose bytes parse to the same message again; the room socket's stream, cut anywhere, gives
// the same messages as whole.
#include "platform/net/protocol.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::net;
    const std::span<const uint8_t> bytes(data, size);
    if (const auto message = ParseMessage(bytes)) {
        // Runs of pixels may be cut anywhere: the encoding of the message is its own.
        const std::vector<uint8_t> encoded = EncodeMessage(*message);
        const auto again = ParseMessage(encoded);
        Check(again && EncodeMessage(*again) == encoded && again->Pixels == message->Pixels);
        Check(encoded.size() <= bytes.size());
    }

    // The bytes as a stream of frames, read whole and in two pieces cut where the first byte
    // says.
    FrameReader whole, halves;
    std::vector<std::vector<uint8_t>> fromWhole, fromHalves;
    const bool wholeGood = ReadFrames(whole, bytes, fromWhole);
    const size_t cut = size ? data[0] % (size + 1) : 0;
    const bool halvesGood = ReadFrames(halves, bytes.first(cut), fromHalves) &&
                            ReadFrames(halves, bytes.subspan(cut), fromHalves);
    Check(wholeGood == halvesGood);
    if (wholeGood) {
        Check(fromWhole == fromHalves && whole.Pending == halves.Pending);
        for (const auto& message : fromWhole) Check(message.size() <= MaxMessage);
    }
    return 0;
}
