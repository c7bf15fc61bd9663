// CPolygon: one closed ring of geographic points with its bounding box and a
// point-in-polygon test. Used for picking thematic polygons; no drawing, no
// storage.
#pragma once

#include <vector>

#include "foundation/geo/geo_point.h"

namespace tebin {

class CPolygon {
 public:
  CPolygon() = default;

  // Appends a point and widens the box. Returns 1, or 0 when memory ran out
  // (the point is then not added and the box is unchanged).
  int AddPoint(int32_t lon, int32_t lat);
  // Replaces the points by a copy of `points` and recomputes the box.
  void SetPoints(const std::vector<GeoPoint>& points);
  // Box from the points; the empty rectangle for no points.
  void UpdateBounds();

  // True when (x, y) lies inside the ring or on its boundary. A ring with
  // fewer than three points contains nothing but points on its edges.
  bool Contains(int32_t x, int32_t y) const;

  const std::vector<GeoPoint>& points() const { return points_; }
  const GeoRect& box() const { return box_; }

 private:
  std::vector<GeoPoint> points_;
  GeoRect box_;
};

}  // namespace tebin
