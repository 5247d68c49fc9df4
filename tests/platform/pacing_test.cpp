/*
 * Checks the platform layer's timing, tone log and display opening on the headless backend, whose
 * clock moves only as the calls under test wait, so times compare exactly. A test marks the shared
 * Display dirty, calls PollTick or Pause, then reads the present count and the time from Headless.
 * Display, Headless and Settings are global, so state that one test changes can reach the next.
 */
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/options.h"
#include "platform/speaker.h"

namespace {

using platform::headless::Headless;

class Pacing : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::headless::UseHeadless();
        platform::headless::Headless.LogTones = true;
        // A flag left set by an earlier test would make the first PollTick present, and the
        // present counts would be off by one.
        platform::Display.Dirty = false;
    }
};

TEST_F(Pacing, PollWithoutDrawingWaitsAboutAMillisecond) {
    for (int i = 0; i < 501; ++i) platform::PollTick();
    EXPECT_EQ(Headless.Now, 501u);
    EXPECT_EQ(Headless.Presents, 0u);
}

TEST_F(Pacing, ChangedFrameIsPresentedAtMostOncePerRefresh) {
    platform::Display.Dirty = true;
    platform::PollTick();  // the first frame shows at once
    EXPECT_EQ(Headless.Presents, 1u);
    EXPECT_EQ(Headless.Now, 0u);
    EXPECT_FALSE(platform::Display.Dirty);
    // Two clean polls take the clock to 2 ms, inside the first frame's refresh interval, so the
    // next present has to wait out the rest.
    platform::PollTick();
    platform::PollTick();
    platform::Display.Dirty = true;
    platform::PollTick();  // drawn 2 ms later: waits for the next refresh
    EXPECT_EQ(Headless.Presents, 2u);
    EXPECT_EQ(Headless.Now, platform::RefreshMs);
    for (int frame = 0; frame < 10; ++frame) {
        platform::Display.Dirty = true;
        platform::PollTick();
    }
    // Two presents before the loop and ten in it make 12; the first came at time 0, so only 11
    // intervals have passed.
    EXPECT_EQ(Headless.Presents, 12u);
    EXPECT_EQ(Headless.Now, 11 * platform::RefreshMs);
}

TEST_F(Pacing, PausePresentsThenWaits) {
    platform::Display.Dirty = true;
    platform::Pause(80);
    EXPECT_EQ(Headless.Presents, 1u);
    EXPECT_EQ(Headless.Now, 80u);
    // The first pause presented the only change, so this one just waits: 80 + 80 = 160.
    platform::Pause(80);
    EXPECT_EQ(Headless.Presents, 1u);
    EXPECT_EQ(platform::Milliseconds(), 160u);
}

TEST_F(Pacing, SpeakerTonesAreLoggedWithTheirTimeUnlessMuted) {
    platform::SoundOn(440);
    platform::Pause(10);
    platform::SoundOff();
    ASSERT_EQ(Headless.ToneLog.size(), 2u);
    EXPECT_EQ(Headless.ToneLog[0].Time, 0u);
    EXPECT_EQ(Headless.ToneLog[0].Hz, 440);
    EXPECT_EQ(Headless.ToneLog[1].Time, 10u);
    EXPECT_EQ(Headless.ToneLog[1].Hz, 0);

    platform::Settings.Mute = true;
    platform::SoundOn(880);
    platform::SoundOff();
    // Unmuted before the next part, which would otherwise pass because of Mute and not LogTones.
    platform::Settings.Mute = false;
    EXPECT_EQ(Headless.ToneLog.size(), 2u);

    Headless.LogTones = false;  // as in a run of the program, which would grow with every tone
    platform::SoundOn(880);
    platform::SoundOff();
    EXPECT_EQ(Headless.ToneLog.size(), 2u);
}

TEST_F(Pacing, DisplayOpensFailAsAskedThenSucceed) {
    Headless.FailOpens = 2;
    auto& backend = platform::CurrentBackend();
    EXPECT_FALSE(backend.OpenDisplay(platform::Display));
    EXPECT_FALSE(backend.OpenDisplay(platform::Display));
    EXPECT_TRUE(backend.OpenDisplay(platform::Display));
    EXPECT_TRUE(Headless.DisplayOpen);
}

}  // namespace
