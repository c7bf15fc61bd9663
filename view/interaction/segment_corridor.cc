#include "view/interaction/segment_corridor.h"

#include <algorithm>
#include <cmath>

namespace tebin {

int CorridorHalfWidth(double reference_zoom, double drawing_zoom, float map_resolution) {
  int base = 8;
  if (map_resolution == kWideResolutionA) base = 16;
  else if (map_resolution == kWideResolutionB) base = 24;
  const double ratio = drawing_zoom == 0.0 ? 1.0 : std::fabs(reference_zoom / drawing_zoom);
  const double e = std::trunc(base * ratio);
  // A corridor wider than any window coordinate gains nothing.
  return static_cast<int>(std::min(e, 32000.0));
}

SegmentCorridor BuildSegmentCorridor(int x1, int y1, int x2, int y2, int e) {
  SegmentCorridor c;
  auto put = [&c](int x, int y) { c.corners[static_cast<size_t>(c.count++)] = WindowPoint{x, y}; };
  if (x1 == x2) {
    const int ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    put(x1 - e, ymax + e);
    put(x1 - e, ymin - e);
    put(x1 + e, ymin - e);
    put(x1 + e, ymax + e);
    return c;
  }
  const bool first_left = x1 < x2;
  const int xl = first_left ? x1 : x2, yl = first_left ? y1 : y2;
  const int xr = first_left ? x2 : x1, yr = first_left ? y2 : y1;
  if (yl > yr) {  // rises to the right on screen
    put(xl - e, yl + e);
    put(xl - e, yl - e);
    put(xr - e, yr - e);
    put(xr + e, yr - e);
    put(xr + e, yr + e);
    put(xl + e, yl + e);
  } else if (yl < yr) {
    put(xl - e, yl + e);
    put(xl - e, yl - e);
    put(xl + e, yl - e);
    put(xr + e, yr - e);
    put(xr + e, yr + e);
    put(xr - e, yr + e);
  } else {
    put(xl - e, yl + e);
    put(xl - e, yl - e);
    put(xr + e, yr - e);
    put(xr + e, yr + e);
  }
  return c;
}

}  // namespace tebin
