/*
 * Checks the integer sine table, the scaling built on it, the polygons made from both, and the
 * ellipse finally drawn. ArcPolygon leaves its corners in the shared PointBuffer and returns their
 * count, and the helper Arc copies them out for comparison. Most expected values follow from two
 * rules: products are cut towards zero, and the step angle shrinks as the radii grow.
 */
#include "game/ellipse.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/graphics_screen.h"

namespace game {
namespace {

TEST(Ellipse, SineTableEntries) {
    struct Case {
        int degree;
        uint16_t value;
    };
    // Entries are the sine times 65535, rounded: 45 degrees gives 46340.2 and so 46340, while 1
    // degree gives 1143.7 and so 1144.
    for (const Case& c : {Case{0, 0}, Case{1, 1144}, Case{30, 32768}, Case{45, 46340},
                          Case{60, 56755}, Case{89, 65525}, Case{90, 65535}}) {
        EXPECT_EQ(SineTable[c.degree], c.value) << c.degree;
    }
    for (int i = 1; i <= 90; ++i) EXPECT_GT(SineTable[i], SineTable[i - 1]);
}

TEST(Ellipse, ScaledSineAndCosine) {
    struct Case {
        bool cosine;
        uint16_t angle, r;
        int16_t value;
    };
    // A full sine falls just short of the radius: 65535 * 1000 / 65536 is cut to 999. Negative
    // results are cut towards zero as well, so radius 10 at 270 degrees gives -9. Large angles
    // wrap: 32767 is 91 turns and 7 degrees, and sin 7 * 100 is 12.
    for (const Case& c :
         {Case{false, 30, 100, 50}, Case{false, 45, 100, 70}, Case{false, 200, 100, -34},
          Case{false, 210, 100, -50}, Case{false, 90, 1000, 999}, Case{true, 180, 10, -9},
          Case{false, 360, 10, 0}, Case{true, 0, 10, 9}, Case{false, 90, 0, 0},
          Case{false, 270, 10, -9}, Case{true, 90, 10, 0}, Case{false, 32767, 100, 12}}) {
        EXPECT_EQ(c.cosine ? ScaledCos(c.angle, c.r) : ScaledSin(c.angle, c.r), c.value)
            << (c.cosine ? "cos " : "sin ") << c.angle << " r " << c.r;
    }
}

// The points are copied because the next call reuses PointBuffer, and some tests compare two arcs
// in one expression.
std::vector<std::pair<int, int>> Arc(int16_t start, int16_t end, uint16_t rx, uint16_t ry) {
    const uint16_t n = ArcPolygon(100, 100, start, end, rx, ry);
    std::vector<std::pair<int, int>> points;
    for (uint16_t i = 0; i < n; ++i) points.emplace_back(PointBuffer[i].X, PointBuffer[i].Y);
    return points;
}

TEST(Ellipse, CircleOfRadiusTen) {
    std::vector<std::pair<int, int>> expected = {
        {109, 100}, {109, 98}, {108, 95}, {107, 93}, {105, 92}, {102, 91}, {100, 91},
        {98, 91},   {95, 92},  {93, 93},  {92, 95},  {91, 98},  {91, 100}};
    // The 13 listed corners cover 0 to 180 degrees. The other 12 mirror them about y = 100,
    // starting at index 11 so that the leftmost corner is not repeated.
    for (int i = 11; i >= 0; --i)
        expected.emplace_back(expected[i].first, 200 - expected[i].second);
    EXPECT_EQ(Arc(0, 360, 10, 10), expected);
    EXPECT_EQ(expected.size(), 25u);
    EXPECT_EQ(expected.back(), expected.front());
}

TEST(Ellipse, StepFollowsTheRadii) {
    struct Case {
        uint16_t rx, ry;
        size_t points;
        int step;
    };
    // Radii adding up to 119 and 120 lie on either side of a change of step. With step 11 there
    // are 33 corners from 0 to 352 and then the end point at 360, which makes 34.
    for (const Case& c :
         {Case{60, 59, 25, 15}, Case{60, 60, 34, 11}, Case{100, 100, 53, 7}, Case{400, 300, 181, 2},
          Case{701, 700, 361, 1}, Case{5000, 5000, 361, 1}, Case{0, 0, 25, 15}}) {
        SCOPED_TRACE(::testing::Message() << c.rx << "+" << c.ry);
        const auto points = Arc(0, 360, c.rx, c.ry);
        EXPECT_EQ(points.size(), c.points);
        // The second corner lies at the step angle.
        EXPECT_EQ(points[1].first, 100 + ScaledCos(c.step, c.rx));
        EXPECT_EQ(points[1].second, 100 - ScaledSin(c.step, c.ry));
        EXPECT_EQ(points.back(), points.front());
    }
}

TEST(Ellipse, AnglesAreNormalised) {
    EXPECT_EQ(Arc(-90, 0, 30, 20), Arc(270, 360, 30, 20));
    // Ninety degrees in steps of 15 are six sides and so seven points.
    EXPECT_EQ(Arc(-90, 0, 30, 20).size(), 7u);
    EXPECT_EQ(Arc(-720, 90, 30, 20), Arc(0, 90, 30, 20));
    EXPECT_TRUE(Arc(45, 45, 30, 20).empty());
    EXPECT_TRUE(Arc(0, -360, 30, 20).empty());
    // A longer arc than the buffer holds stops at the buffer's end with its end point.
    const auto longest = Arc(0, 32767, 1, 1);
    EXPECT_EQ(longest.size(), PointBufferPoints);
    EXPECT_EQ(longest.back(), std::make_pair(100 + ScaledCos(32767, 1), 100 - ScaledSin(32767, 1)));
}

TEST(Ellipse, FilledEllipseFillsOutlinesAndReleasesItsBuffer) {
    drawtest::StartScreen(platform::VGA);
    platform::SetLineStyle(platform::SolidLn, 0, platform::ThickWidth);
    platform::SetFillStyle(platform::SolidFill, 15);
    platform::SetColor(1);
    FilledEllipse(90, 204, 15, 11);
    EXPECT_TRUE(PointBuffer.empty());
    // The capacity shows that the memory was given back and not merely marked empty.
    EXPECT_EQ(PointBuffer.capacity(), 0u);
    EXPECT_EQ(drawtest::At(90, 204), 15);
    EXPECT_EQ(drawtest::At(80, 200), 15);
    // Arc fills PointBuffer again, so this has to come after the checks that it is empty. Its
    // corners lie around (100, 100) and are moved to the ellipse's centre.
    for (const auto& [x, y] : Arc(0, 360, 15, 11)) {
        EXPECT_EQ(drawtest::At(x - 100 + 90, y - 100 + 204), 1);  // the rim
    }
    EXPECT_EQ(drawtest::At(90 + 17, 204), 0);  // outside the thick rim
    EXPECT_EQ(drawtest::At(90, 204 - 13), 0);
    platform::SetBackend(nullptr);
}

}  // namespace
}  // namespace game
