#include <gtest/gtest.h>

#include <vector>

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

TEST(SdlTone, ChangesLaterThanTheBlockWaitAndLateOnesApplyAtOnce) {
    ToneTrack track;
    track.Changes = {{5, 440}, {1000, 0}};
    std::vector<int16_t> out(100);
    track.Render(out.data(), 100, 50);  // the first change is already past
    EXPECT_NE(out[0], 0);
    ASSERT_EQ(track.Changes.size(), 1u);
    EXPECT_EQ(track.Changes[0].Time, 1000u);
}

}  // namespace
}  // namespace platform::sdl
