// A map view for fleet tests: map points are GeoPoint units divided by
// `units_per_point` from an origin, y growing downwards; windows show map
// points one to one, shifted by `window_offset`.
#pragma once

#include <vector>

#include "fleet/engine/fleet_vehicle.h"

namespace tebin::testing {

class FakeView : public FleetView {
 public:
  GeoPoint origin{0, 0};  // map point (0, 0): west edge, north edge
  int32_t units_per_point = 1;
  int32_t zoom = 10000;
  IntPoint window_offset{0, 0};
  std::vector<GeoPoint> followed;

  IntPoint GeoToMap(GeoPoint p) const override {
    return {(p.lon - origin.lon) / units_per_point, (origin.lat - p.lat) / units_per_point};
  }
  IntPoint MapToWindow(IntPoint p) const override { return {p.x - window_offset.x, p.y - window_offset.y}; }
  int32_t Zoom() const override { return zoom; }
  void FollowPosition(GeoPoint p) override { followed.push_back(p); }
  // The position that map point (x, y) shows.
  GeoPoint Geo(int32_t x, int32_t y) const {
    return {origin.lon + x * units_per_point, origin.lat - y * units_per_point};
  }
};

}  // namespace tebin::testing
