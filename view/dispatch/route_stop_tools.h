// What the route stop tools (start, intermediate stop, end) of the tool
// dispatcher do to the route. The dispatcher finds where a click lands on the
// network and draws the markers; the route's stops, their order by the route
// type and whether the route is ready are the document's, behind this
// interface.
#pragma once

#include <cstdint>

namespace tebin {

enum class StopKind { kStart, kVia, kEnd };

// The network place a stop tool picked.
struct StopSite {
  uint16_t network = 0;
  uint32_t street = 0;
  uint16_t house_number = 0;
  uint32_t segment = 0;
  uint32_t zone = 0;
  uint32_t point = 0;
};

// What placing a stop did, for the markers.
struct StopPlacement {
  enum Result { kPlaced, kNoMemory, kRefused } result = kRefused;
  // The route holds the stop at `index`; a reachability end is taken
  // without being stored, and has no marker.
  bool stored = false;
  uint16_t index = 0;
  // The marker of a start or end the new stop replaced is to go.
  bool start_replaced = false;
  bool end_replaced = false;
  // The new intermediate stop renumbers the markers: draw them all again.
  bool redraw_stops = false;
  // A route on show was calculated for the stops as they were: it goes from
  // the map, which shows the stops now (draw them all again).
  bool route_dropped = false;
};

class RouteStopTools {
 public:
  virtual ~RouteStopTools() = default;
  // Adds the stop; the route's readiness follows, placed or refused.
  virtual StopPlacement PlaceStop(StopKind kind, const StopSite& site) = 0;
  // The class of the route's vehicle (0 pedestrian .. 3 lorry): a stop goes
  // on a segment that admits it, never on one the route cannot leave.
  virtual uint8_t VehicleClass() const { return 0; }
};

}  // namespace tebin
