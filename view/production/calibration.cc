#include "view/production/calibration.h"

#include "rastermap/map/tebin_map.h"

namespace tebin {

bool TwoPointCalibration::OnClick(CTebinMap* map, MapPoint at, const AskPoint& ask) {
  if (!active() || !map) return true;
  const std::optional<GeoPoint> typed = ask();
  if (!typed) return true;
  const int i = state_ - 1;
  map_points_[i] = at;
  geo_points_[i] = *typed;
  if (state_ == kFirstPoint) {
    state_ = kSecondPoint;
    return true;
  }
  state_ = kOff;
  // Without a current projection the map refuses the pairs with its own
  // message, whatever the type.
  const int16_t current = map->GetSetHeader().current_projection;
  const bool known = current >= 0 && static_cast<size_t>(current) < map->projections().size();
  const int type = known ? map->projections()[static_cast<size_t>(current)].type : kProjLinear;
  return map->CalibrateProjection(map_points_[0], map_points_[1], geo_points_[0], geo_points_[1], type);
}

}  // namespace tebin
