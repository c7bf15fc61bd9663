// The two-point calibration of the map view: two clicks, each paired with a
// geographic point the user types, recompute the set's current projection.
#pragma once

#include <functional>
#include <optional>

#include "foundation/geo/geo_point.h"
#include "rastermap/map/map_types.h"

namespace tebin {

class CTebinMap;

class TwoPointCalibration {
 public:
  enum State : int { kOff = 0, kFirstPoint = 1, kSecondPoint = 2 };
  // The typed point of a click, or nothing when the user cancels.
  using AskPoint = std::function<std::optional<GeoPoint>()>;

  void Start() { state_ = kFirstPoint; }
  void Stop() { state_ = kOff; }
  int state() const { return state_; }
  bool active() const { return state_ != kOff; }

  // A click at map point `at`. A cancelled question keeps the state. After
  // the second pair the projection is recomputed and the state returns to
  // off; false when the map refused the pairs (its error text says why).
  bool OnClick(CTebinMap* map, MapPoint at, const AskPoint& ask);

 private:
  int state_ = kOff;
  MapPoint map_points_[2];
  GeoPoint geo_points_[2];
};

}  // namespace tebin
