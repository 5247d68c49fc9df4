// Circles and ellipses as polygons, from a table of sines in whole degrees.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graph.h"

namespace game {

// sin(i degrees) x 65535, rounded to nearest, for i = 0..90.
extern const std::array<uint16_t, 91> SineTable;

// The room for one arc's corners, as ArcPolygon writes them.
constexpr size_t PointBufferPoints = 1250;  // 5000 bytes
extern std::vector<platform::PointType> PointBuffer;

// r x sin(angle) and r x cos(angle), magnitudes truncated toward zero.
int16_t ScaledSin(uint16_t angle, uint16_t r);
int16_t ScaledCos(uint16_t angle, uint16_t r);

// Writes the corners of the elliptic arc from startAngle to endAngle (degrees, counter-
// clockwise, screen y downward) into PointBuffer and returns how many it wrote.
uint16_t ArcPolygon(int16_t xc, int16_t yc, int16_t startAngle, int16_t endAngle, uint16_t rx,
                    uint16_t ry);

// An ellipse filled in the current fill style and outlined in the current line style.
void FilledEllipse(int16_t xc, int16_t yc, uint16_t rx, uint16_t ry);

}  // namespace game
