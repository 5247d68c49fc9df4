#include "game/ellipse.h"

#include <algorithm>
#include <array>
#include <span>

namespace game {

// Entry 30 is exactly half of 65535 and rounds up; entry 90 stays within 16 bits.
const std::array<uint16_t, 91> SineTable = {
    0,     1144,  2287,  3430,  4571,  5712,  6850,  7987,  9121,  10252, 11380, 12505, 13625,
    14742, 15854, 16962, 18064, 19161, 20251, 21336, 22414, 23486, 24550, 25607, 26655, 27696,
    28729, 29752, 30767, 31772, 32768, 33753, 34728, 35693, 36647, 37589, 38521, 39440, 40347,
    41243, 42125, 42995, 43851, 44695, 45524, 46340, 47142, 47929, 48702, 49460, 50203, 50930,
    51642, 52339, 53019, 53683, 54331, 54962, 55577, 56174, 56755, 57318, 57864, 58392, 58902,
    59395, 59869, 60325, 60763, 61182, 61583, 61965, 62327, 62671, 62996, 63302, 63588, 63855,
    64103, 64331, 64539, 64728, 64897, 65047, 65176, 65286, 65375, 65445, 65495, 65525, 65535,
};

std::vector<platform::PointType> PointBuffer;

int16_t ScaledSin(uint16_t angle, uint16_t r) {
    const uint16_t quadrant = angle / 90, m = angle % 90;
    const uint16_t index = (quadrant & 1) ? 90 - m : m;
    const uint16_t v = static_cast<uint16_t>((uint32_t{SineTable[index]} * r) >> 16);
    return static_cast<int16_t>((quadrant & 2) ? -v : v);
}

int16_t ScaledCos(uint16_t angle, uint16_t r) {
    return ScaledSin(angle + 90, r);
}

namespace {

// The corners of the arc into out (at least two points), returning how many were written.
uint16_t ArcPoints(std::span<platform::PointType> out, int16_t xc, int16_t yc, int16_t startAngle,
                   int16_t endAngle, uint16_t rx, uint16_t ry) {
    int start = startAngle, end = endAngle;
    while (start < 0) start += 360;
    while (end < 0) end += 360;
    if (end < start) end += 360;
    if (end == start) return 0;
    const uint16_t sum = static_cast<uint16_t>(rx + ry);
    const int step = sum >= 120 ? std::max(1, 1400 / sum) : 15;

    uint16_t count = 0;
    auto append = [&](int a) {
        const auto angle = static_cast<uint16_t>(a);
        out[count++] = {static_cast<int16_t>(xc + ScaledCos(angle, rx)),
                        static_cast<int16_t>(yc - ScaledSin(angle, ry))};
    };
    // The last slot is kept for the end point, so a long arc cannot overrun the buffer.
    for (int a = start; a < end && count < out.size() - 1; a += step) append(a);
    append(end);
    return count;
}

}  // namespace

uint16_t ArcPolygon(int16_t xc, int16_t yc, int16_t startAngle, int16_t endAngle, uint16_t rx,
                    uint16_t ry) {
    PointBuffer.resize(PointBufferPoints);
    return ArcPoints(PointBuffer, xc, yc, startAngle, endAngle, rx, ry);
}

void FilledEllipse(int16_t xc, int16_t yc, uint16_t rx, uint16_t ry) {
    // The corners on the stack: the point buffer is left as it was.
    std::array<platform::PointType, PointBufferPoints> corners;
    const uint16_t count = ArcPoints(corners, xc, yc, 0, 360, rx, ry);
    platform::FillPoly(count, corners.data());
    // FillPoly has already copied the closed outline in the same colour and line style, so
    // the open one copied over it again changes no pixel; only exclusive-or needs it drawn.
    if (platform::GetWriteMode() == platform::XorPut) platform::DrawPoly(count, corners.data());
}

}  // namespace game
