/*
 * Pins the Kamenický bytes that _k literals give for Czech letters, arrows and line pieces; ASCII
 * text, a backslash and an empty literal stay as they are.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

using platform::operator""_k;

TEST(Codepage, LiteralsBecomeKamenickyBytes) {
    EXPECT_EQ("Rubavec"_k, "Rubavec");
    EXPECT_EQ("áčďéěíĺňóřšťúůýž"_k,
              "\xA0\x87\x83\x82\x88\xA1\x8D\xA4\xA2\xA9\xA8\x9F\xA3\x96\x98\x91");
    EXPECT_EQ("ÁČĎÉĚÍĹŇÓŘŠŤÚŮÝŽ"_k,
              "\x8F\x80\x85\x90\x89\x8B\x8A\xA5\x95\x9E\x9B\x86\x97\xA6\x9D\x92");
    EXPECT_EQ("↑↓→←─┘"_k, "\x18\x19\x1A\x1B\xC4\xD9");
    EXPECT_EQ("a\\b"_k, "a\\b");
    EXPECT_EQ(""_k, "");
}
