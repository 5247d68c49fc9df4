#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/pacer.h"
#include "platform/sdl/tone.h"

namespace platform::sdl {
namespace {

// Indices where the wave changes sign.
std::vector<int> Edges(const std::vector<int16_t>& samples) {
    std::vector<int> edges;
    for (size_t i = 1; i < samples.size(); ++i)
        if ((samples[i] > 0) != (samples[i - 1] > 0)) edges.push_back(static_cast<int>(i));
    return edges;
}

TEST(SdlTone, ShortToneKeepsItsLengthWhenBothChangesArriveTogether) {
    ToneTrack track;
    track.Rate = 48000;
    // A 10 ms tone switched on and off between two callbacks.
    track.Changes = {{100, 1000}, {100 + 480, 0}};
    std::vector<int16_t> out(1024);
    track.Render(out.data(), 1024, 0);
    int sounding = 0;
    for (int i = 0; i < 1024; ++i) {
        if (out[i] != 0) ++sounding;
        EXPECT_EQ(out[i] != 0, i >= 100 && i < 580) << i;
    }
    EXPECT_EQ(sounding, 480);
    EXPECT_TRUE(track.Changes.empty());
    EXPECT_EQ(track.Hz, 0);
}

TEST(SdlTone, FrequencyChangeContinuesThePhase) {
    ToneTrack track;
    track.Rate = 48000;
    track.Amplitude = 1000;
    // 1000 Hz is 48 samples a period; the change lands three quarters in (36 samples), while
    // the wave is low. It stays low for the last quarter of the new 500 Hz period (24 more
    // samples) instead of starting a new period with an extra edge at the change.
    track.Changes = {{0, 1000}, {36, 500}};
    std::vector<int16_t> out(200);
    track.Render(out.data(), 200, 0);
    const std::vector<int> edges = Edges(out);
    ASSERT_GE(edges.size(), 3u);
    EXPECT_NEAR(edges[0], 24, 1);
    EXPECT_NEAR(edges[1], 60, 1);
    EXPECT_NEAR(edges[2], 108, 1);
    EXPECT_EQ(out[0], 1000);
}

// A tone after silence begins with a whole half period at the top, wherever the last one
// stopped, so no tone starts with a sliver of a period.
TEST(SdlTone, ToneAfterSilenceStartsAtTheTopOfAPeriod) {
    ToneTrack track;
    track.Changes = {{0, 1000}, {30, 0}, {100, 1000}};
    std::vector<int16_t> out(200);
    track.Render(out.data(), 200, 0);
    EXPECT_EQ(out[100], ToneAmplitude);
    const std::vector<int> edges = Edges(out);
    ASSERT_GE(edges.size(), 3u);
    EXPECT_EQ(edges[1], 100);
    EXPECT_NEAR(edges[2], 124, 1);  // half of 48 samples after the start
}

TEST(SdlTone, ChangesLaterThanTheBlockWaitAndLateOnesApplyAtOnce) {
    ToneTrack track;
    track.Rendered = 50;
    track.Changes = {{5, 440}, {1000, 0}};
    std::vector<int16_t> out(100);
    track.Render(out.data(), 100, 50);  // the first change is already past
    EXPECT_NE(out[0], 0);
    ASSERT_EQ(track.Changes.size(), 1u);
    EXPECT_EQ(track.Changes[0].Time, 1000u);
    EXPECT_EQ(track.Rendered, 150u);
}

// The program switches the speaker at times of its own clock and gets round to each change a
// little late or early in real time, while the device asks for blocks unevenly and its clock
// runs a little fast or slow. Every tone and every gap of a sequence keeps its length to the
// sample, and the first tone sounds the fixed latency after it was made.
TEST(SdlTone, TonesAndGapsKeepTheProgramsLengthsInTheStream) {
    struct Case {
        const char* Name;
        double DeviceSpeed;  // stream samples per real sample
        int Jitter;          // how unevenly blocks are asked for, in samples
    };
    const Case cases[] = {
        {"an even device", 1.0, 0},
        {"an uneven device", 1.0, 300},
        {"a slow device", 0.99, 200},
        {"a fast device", 1.01, 200},
    };
    constexpr int block = 480;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ToneTrack track;
        // A walk: ten 10 ms tones 80 ms apart. Program time in samples (48 a millisecond).
        struct Change {
            int64_t At;
            uint16_t Hz;
        };
        std::vector<Change> changes;
        const int64_t start = 4800;
        for (int step = 0; step < 10; ++step) {
            changes.push_back({start + step * 90 * 48, static_cast<uint16_t>(200 + step * 20)});
            changes.push_back({start + step * 90 * 48 + 480, 0});
        }
        std::vector<int16_t> stream;
        int64_t nextBlock = 0;
        int callbacks = 0;
        size_t made = 0;
        std::srand(7);
        int64_t lastAt = 0;
        while (made < changes.size() || stream.size() < 80000) {
            // The program makes its change up to MaxLag late or a poll batch early.
            constexpr int lagMs = MaxLag / std::chrono::milliseconds(1);
            constexpr int batchMs = PollBatch / std::chrono::milliseconds(1);
            const int lag = std::rand() % ((lagMs + batchMs) * 48) - batchMs * 48;
            const int64_t changeAt =
                made < changes.size() ? std::max(lastAt, changes[made].At + lag) : INT64_MAX;
            if (changeAt < nextBlock) {
                track.Switch(changes[made].At, changeAt, changes[made].Hz);
                lastAt = changeAt;
                ++made;
                continue;
            }
            std::vector<int16_t> out(block);
            track.Render(out.data(), block, nextBlock);
            stream.insert(stream.end(), out.begin(), out.end());
            ++callbacks;
            const int jitter = c.Jitter ? std::rand() % c.Jitter : 0;
            nextBlock = static_cast<int64_t>(callbacks * block / c.DeviceSpeed) + jitter;
        }
        std::vector<int> tones, gaps;
        int first = -1;
        for (size_t i = 0; i < stream.size();) {
            size_t j = i;
            while (j < stream.size() && (stream[j] != 0) == (stream[i] != 0)) ++j;
            if (stream[i] != 0) {
                if (first < 0) first = static_cast<int>(i);
                tones.push_back(static_cast<int>(j - i));
            } else if (i > 0 && j < stream.size()) {
                gaps.push_back(static_cast<int>(j - i));
            }
            i = j;
        }
        EXPECT_EQ(tones, std::vector<int>(10, 480));
        EXPECT_EQ(gaps, std::vector<int>(9, 80 * 48));
        // The first tone sounds the latency after its time on the program's clock.
        EXPECT_NEAR(first - start, track.LatencySamples(), block);
    }
}

// A change the stream has already passed (the program stalled, the device ran fast) is not
// lost: the track starts again from the fixed latency. After a long silence a drifted offset
// is set again too; after a short one it is kept, so the gap keeps its length.
TEST(SdlTone, OffsetIsSetAgainOnlyWhenLateOrAfterALongSilence) {
    ToneTrack track;
    std::vector<int16_t> out(480);
    track.Switch(0, 0, 440);
    const int64_t offset = track.Offset;
    EXPECT_EQ(track.Changes.back().Time, static_cast<uint64_t>(track.LatencySamples()));
    track.Switch(480, 480, 0);
    for (int i = 0; i < 10; ++i) track.Render(out.data(), 480, i * 480);
    // A short silence with the stream drifted by 5 ms: kept.
    track.Switch(480 + 4800, 480 + 4800 + 240, 440);
    EXPECT_EQ(track.Offset, offset);
    track.Switch(480 + 4800 + 480, 480 + 4800 + 480, 0);
    // A long silence: set again.
    track.Switch(480 + 48000, 480 + 48000 - 240, 440);
    EXPECT_NE(track.Offset, offset);
    // Late: the stream is far ahead of the program's clock.
    track.Changes.clear();
    track.Rendered = 10'000'000;
    track.Switch(50000, 50000, 0);
    EXPECT_GE(track.Changes.back().Time, track.Rendered);
}

}  // namespace
}  // namespace platform::sdl
