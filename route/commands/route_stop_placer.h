// The route stop tools of the map on a route: a stop goes in by the route
// type's rules and the view state's readiness follows.
#pragma once

#include "view/dispatch/route_stop_tools.h"

namespace tebin {

class CPath;
struct RouteViewState;

class RouteStopPlacer : public RouteStopTools {
 public:
  // Both must outlive the placer.
  RouteStopPlacer(CPath* path, RouteViewState* state) : path_(path), state_(state) {}

  StopPlacement PlaceStop(StopKind kind, const StopSite& site) override;

 private:
  CPath* path_;
  RouteViewState* state_;
};

}  // namespace tebin
