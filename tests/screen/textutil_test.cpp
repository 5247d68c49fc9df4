#include "screen/textutil.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

using namespace screen;
using platform::operator""_k;

TEST(TextUtil, UpperCz) {
    EXPECT_EQ(UpperCz("áčďéěíĺňóřšťúůýž"_k), "ÁČĎÉĚÍĹŇÓŘŠŤÚŮÝŽ"_k);
    EXPECT_EQ(UpperCz("abc xyz"), "ABC XYZ");
    // Digits, capitals, box glyphs and letters outside the tables stay as they are.
    EXPECT_EQ(UpperCz("09AZ@[`{ ─┘ÁäöüľÖ"_k), "09AZ@[`{ ─┘ÁäöüľÖ"_k);
    EXPECT_EQ(UpperCz(""), "");
}

TEST(TextUtil, UpperAsciiLeavesAllButAToZ) {
    // Hotkeys and escapes are matched this way: Czech letters never change.
    const std::string_view from = "az09AZ@[`{ áťŽ"_k, to = "AZ09AZ@[`{ áťŽ"_k;
    for (size_t i = 0; i < from.size(); ++i) EXPECT_EQ(UpperAscii(from[i]), to[i]) << i;
}

TEST(TextUtil, Replicate) {
    EXPECT_EQ(Replicate(" ", 0), "");
    EXPECT_EQ(Replicate("ab", 3), "ababab");
    EXPECT_EQ(Replicate("─"_k, 255).size(), 255u);
    const std::string cut = Replicate("abc", 100);
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_EQ(cut.substr(252), "abc");
}

TEST(TextUtil, HexStr) {
    struct Case {
        uint32_t Value;
        uint16_t Bytes;
        std::string_view Digits;
    };
    for (const Case& c : {Case{0x4F, 1, "4F"}, Case{0x07, 1, "07"}, Case{0x1234, 1, "34"},
                          Case{0x1234, 2, "1234"}, Case{0xabcdef01, 4, "ABCDEF01"},
                          Case{0x1234, 3, ""}, Case{0x1234, 0, ""}, Case{0x1234, 8, ""}})
        EXPECT_EQ(HexStr(c.Value, c.Bytes), c.Digits) << c.Value << " " << c.Bytes;
}

TEST(TextUtil, VisibleLength) {
    struct Case {
        std::string_view Text;
        int Length;
    };
    for (const Case& c : {
             Case{"\\a74 ESC\\a70-Exit", 9},
             Case{"\\sAno\\s", 3},
             Case{"a\\\\b", 3},
             Case{"\\C0105Konec\\e", 5},
             Case{"abc\\!def", 3},
             Case{"\\\\a07", 4},  // an escaped backslash does not start an escape
             Case{"x\\ny", 4},    // escapes the writer draws nothing for still count
             Case{"\\A7", 0},     // a colour escape cut short takes what is there
             Case{"", 0},
         })
        EXPECT_EQ(VisibleLength(c.Text), c.Length) << c.Text;
}

}  // namespace
