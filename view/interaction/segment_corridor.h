// The corridor polygon around a stretch of road on screen: what the picked
// segment's highlight covers, so that invalidating it erases the highlight.
// Plain arithmetic on window points.
#pragma once

#include <array>

#include "view/viewport/map_transform.h"

namespace tebin {

// The two map resolutions whose sets draw wider symbols and corridors.
inline constexpr float kWideResolutionA = 1470000.0f;
inline constexpr float kWideResolutionB = 1382500.0f;

// Half-width in pixels: trunc(b x |reference / drawing|), b = 16 or 24 for
// the two wide resolutions (exact), else 8. A drawing zoom of 0 counts as
// the reference zoom.
int CorridorHalfWidth(double reference_zoom, double drawing_zoom, float map_resolution);

struct SegmentCorridor {
  std::array<WindowPoint, 6> corners{};
  int count = 0;  // 4 or 6
};

// Corners around the line (x1, y1) - (x2, y2) at half-width `e`: four for a
// vertical or horizontal line, six for a slanted one (the rectangle's two
// far corners cut along the line).
SegmentCorridor BuildSegmentCorridor(int x1, int y1, int x2, int y2, int e);

}  // namespace tebin
