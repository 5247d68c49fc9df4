#include "screen/packing.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using screen::PackImage;
using screen::RunEscape;
using screen::UnpackImage;

// count copies of b followed by the tail.
std::vector<uint8_t> Bytes(size_t count, uint8_t b, std::initializer_list<uint8_t> tail) {
    std::vector<uint8_t> bytes(count, b);
    bytes.insert(bytes.end(), tail);
    return bytes;
}

TEST(Packing, CodesOfRunsAndEscapes) {
    struct Case {
        std::vector<uint8_t> Image;
        std::vector<uint8_t> Packed;
    };
    const std::vector<uint8_t> run300(300, 0xAA);
    for (const Case& c : {
             // A run longer than 255 is split.
             Case{run300, {44, 1, 27, 255, 0xAA, 27, 45, 0xAA}},
             // A lone 27 is always a code; other single bytes stand for themselves.
             Case{Bytes(20, 5, {27, 9}), {22, 0, 27, 20, 5, 27, 1, 27, 9}},
             Case{Bytes(12, 0, {1, 2}), {14, 0, 27, 12, 0, 1, 2}},
         }) {
        std::vector<uint8_t> image = c.Image;
        ASSERT_TRUE(PackImage(image));
        EXPECT_EQ(image, c.Packed);
        EXPECT_EQ(UnpackImage(image), c.Image);
    }
}

// Packing is used only when it saves at least 5 bytes.
TEST(Packing, GivesUpUnlessFiveBytesSaved) {
    // 9 bytes: header 2 + (27, 7, 1) = 5 bytes, saving 4.
    std::vector<uint8_t> almost(9, 1);
    EXPECT_FALSE(PackImage(almost));
    EXPECT_EQ(almost, std::vector<uint8_t>(9, 1));
    // 10 bytes: 5 packed, saving 5.
    std::vector<uint8_t> enough(10, 1);
    EXPECT_TRUE(PackImage(enough));
    EXPECT_EQ(enough.size(), 5u);

    // All bytes different and none 27: the packed form would be two bytes longer.
    std::vector<uint8_t> distinct(200);
    std::iota(distinct.begin(), distinct.end(), uint8_t{28});
    const std::vector<uint8_t> original = distinct;
    EXPECT_FALSE(PackImage(distinct));
    EXPECT_EQ(distinct, original);

    std::vector<uint8_t> empty;
    EXPECT_FALSE(PackImage(empty));
}

TEST(Packing, RoundTripKeepsEveryByte) {
    std::vector<uint8_t> image(20000);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = (i / 700) % 3 == 0 ? static_cast<uint8_t>(i * 7 % 251) : (i % 997 == 0 ? 27 : 0);
    image.back() = 27;
    const std::vector<uint8_t> original = image;
    ASSERT_TRUE(PackImage(image));
    EXPECT_LT(image.size(), original.size());
    EXPECT_EQ(UnpackImage(image), original);
}

// A damaged block never writes past its stated length nor reads past its end.
TEST(Packing, MalformedBlocksStayInBounds) {
    EXPECT_TRUE(UnpackImage(std::vector<uint8_t>{7}).empty());
    EXPECT_EQ(UnpackImage(std::vector<uint8_t>{3, 0, 27, 200, 9}), (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_EQ(UnpackImage(std::vector<uint8_t>{4, 0, 1, 2, 3, 4, 5, 6}),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(UnpackImage(std::vector<uint8_t>{4, 0, 1, 27, 2}),
              (std::vector<uint8_t>{1, 0, 0, 0}));
}

}  // namespace
