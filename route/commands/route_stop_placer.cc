#include "route/commands/route_stop_placer.h"

#include "route/commands/route_view_state.h"
#include "route/engine/path.h"

namespace tebin {

namespace {

constexpr uint16_t kNoStopIndex = 0xFFFF;

}  // namespace

StopPlacement RouteStopPlacer::PlaceStop(StopKind kind, const StopSite& site) {
  CPath& path = *path_;
  const bool had_start = path.hasStart();
  const bool had_end = path.hasEnd();

  RouteStop stop;
  stop.networkId = site.network;
  stop.streetId = site.street;
  stop.houseNumber = site.house_number;
  stop.segmentId = site.segment;
  stop.zone = site.zone;
  stop.pointId = site.point;

  uint16_t index = kNoStopIndex;
  const int result = kind == StopKind::kStart ? path.SetStart(stop, &index)
                     : kind == StopKind::kEnd ? path.SetEnd(stop, &index)
                                              : path.InsertStop(stop, &index);
  state_->routeReady = path.IsReady();
  StopPlacement placed;
  if (result == PATH_NO_MEMORY) placed.result = StopPlacement::kNoMemory;
  if (result != PATH_OK) return placed;

  placed.result = StopPlacement::kPlaced;
  // The route on show no longer goes through the stops: without this the
  // map kept drawing it, and its old start, over the stop just placed.
  if (state_->routeText) {
    state_->routeText = false;
    state_->highlightedLeg = RouteViewState::kNoLeg;
    placed.route_dropped = true;
  }
  placed.stored = index != kNoStopIndex;
  placed.index = index;
  const int32_t type = path.routeType();
  switch (kind) {
    case StopKind::kStart:
      // Many to one gathers starts; every other type has one.
      placed.start_replaced = had_start && type != ROUTE_MANY_TO_ONE;
      break;
    case StopKind::kEnd:
      placed.end_replaced = placed.stored && had_end && (type == ROUTE_POINT_TO_POINT || type == ROUTE_MANY_TO_ONE);
      break;
    case StopKind::kVia:
      placed.redraw_stops = type == ROUTE_POINT_TO_POINT && path.hasEnd();
      break;
  }
  return placed;
}

}  // namespace tebin
