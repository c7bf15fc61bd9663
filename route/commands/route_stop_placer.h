// The route stop tools of the map on a route: a stop goes in by the route
// type's rules and the view state's readiness follows.
#pragma once

#include "view/dispatch/route_stop_tools.h"

namespace tebin {

class CPath;
struct RouteViewState;

class RouteStopPlacer : public RouteStopTools {
 public:
  // Both must outlive the placer; `vehicle_class` is that of the vehicle the
  // route parameters choose.
  RouteStopPlacer(CPath* path, RouteViewState* state, uint8_t vehicle_class = 0)
      : path_(path), state_(state), vehicle_class_(vehicle_class) {}

  StopPlacement PlaceStop(StopKind kind, const StopSite& site) override;
  uint8_t VehicleClass() const override { return vehicle_class_; }

 private:
  CPath* path_;
  RouteViewState* state_;
  uint8_t vehicle_class_ = 0;
};

}  // namespace tebin
