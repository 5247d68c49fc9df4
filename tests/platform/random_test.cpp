/*
 * Pins the random generator to exact seeds and results, then checks that a fixed seed replays the
 * same sequence with an even spread. The seed is global and each draw advances it, so the order of
 * calls matters.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(Random, FollowsTheRunTimeGenerator) {
    platform::RandSeed = 0;
    EXPECT_EQ(platform::Random(100), 0);  // seed 1: 1 * 100 >> 32
    EXPECT_EQ(platform::RandSeed, 1u);
    EXPECT_EQ(platform::Random(100), 3);  // seed 134775814
    EXPECT_EQ(platform::RandSeed, 134775814u);
    platform::RandSeed = 0xFFFFFFFF;
    // 0xF7F77BFC is about 0.969 of 2^32, and 6 times that is 5.81, cut to 5.
    EXPECT_EQ(platform::Random(6), 5);  // seed wraps to 0xF7F77BFC
    EXPECT_EQ(platform::RandSeed, 0xF7F77BFCu);
    EXPECT_EQ(platform::Random(0), 0);
}

TEST(Random, FixedSeedRepeatsAndStaysInRange) {
    platform::SetFixedSeed(1234);
    std::array<uint16_t, 50> first{}, second{};
    // With a fixed seed set, Randomize goes back to the same start, which makes both runs equal.
    platform::Randomize();
    for (uint16_t& n : first) n = platform::Random(6);
    platform::Randomize();
    for (uint16_t& n : second) n = platform::Random(6);
    EXPECT_EQ(first, second);
    std::array<int, 6> seen{};
    for (int i = 0; i < 6000; ++i) ++seen[platform::Random(6)];
    // An even spread gives about 1000 of each value, so 800 leaves room for chance.
    for (const int count : seen) EXPECT_GT(count, 800);
    platform::SetFixedSeed(std::nullopt);
}

}  // namespace
