#include "thematic/engine/polygon.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tebin {

int CPolygon::AddPoint(int32_t lon, int32_t lat) {
  try {
    points_.push_back(GeoPoint{lon, lat});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  box_.Include(GeoPoint{lon, lat});
  return 1;
}

void CPolygon::SetPoints(const std::vector<GeoPoint>& points) {
  points_ = points;
  UpdateBounds();
}

void CPolygon::UpdateBounds() {
  box_ = GeoRect::Empty();
  for (const GeoPoint& p : points_) box_.Include(p);
}

namespace {

// True when (x, y) lies on the segment a-b (exact integer arithmetic).
bool OnSegment(const GeoPoint& a, const GeoPoint& b, int64_t x, int64_t y) {
  const int64_t ax = a.lon, ay = a.lat, bx = b.lon, by = b.lat;
  if (x < std::min(ax, bx) || x > std::max(ax, bx) || y < std::min(ay, by) || y > std::max(ay, by)) {
    return false;
  }
  // Differences of 32-bit values need 33 bits, their products 66.
  return static_cast<__int128>(bx - ax) * (y - ay) == static_cast<__int128>(by - ay) * (x - ax);
}

}  // namespace

// Crossings of the horizontal line through y with the edges, sorted, then
// the point is inside when it falls into an even-numbered pair. An edge
// counts when y lies in the half-open span [min(y1, y2), max(y1, y2)): a
// corner on the line is then counted once for a ring passing through it and
// not at all (or twice) for a ring touching it, which keeps the pairs right.
// Points on an edge are inside.
bool CPolygon::Contains(int32_t x, int32_t y) const {
  if (!box_.Contains(GeoPoint{x, y})) return false;
  const size_t n = points_.size();
  if (n == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    if (OnSegment(points_[i], points_[(i + 1) % n], x, y)) return true;
  }
  std::vector<int64_t> crossings;
  for (size_t i = 0; i < n; ++i) {
    const GeoPoint& a = points_[i];
    const GeoPoint& b = points_[(i + 1) % n];
    const int32_t y1 = a.lat, y2 = b.lat;
    if (y1 == y2) continue;  // horizontal
    if (y < std::min(y1, y2) || y >= std::max(y1, y2)) continue;
    int64_t c;
    if (a.lon == b.lon) {
      c = a.lon;
    } else {
      const double s = (static_cast<double>(y1) - y2) / (static_cast<double>(a.lon) - b.lon);
      c = static_cast<int64_t>(std::trunc((y - (y1 - a.lon * s)) / s));
    }
    // After the crossings equal to it, as the pairs are looked up in order.
    crossings.insert(std::upper_bound(crossings.begin(), crossings.end(), c), c);
  }
  for (size_t k = 0; k + 1 < crossings.size(); ++k) {
    if (crossings[k] <= x && x <= crossings[k + 1]) return k % 2 == 0;
  }
  return false;
}

}  // namespace tebin
