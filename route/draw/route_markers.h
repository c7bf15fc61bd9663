// What the route drawing shows, worked out without drawing: the stop markers
// of a route being prepared or calculated (which stop, which picture, which
// number), the chronometer text, and the map positions of stops and segment
// shapes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "route/engine/route_stop.h"
#include "foundation/geo/geo_point.h"

namespace tebin {

class CNetDB;
class CPath;

enum StopMarkerType : uint8_t { kMarkerStart = 0, kMarkerVia = 1, kMarkerEnd = 2 };

struct StopMarker {
  uint16_t index = 0;  // the number written on it is index + 1
  uint8_t type = kMarkerStart;
  RouteStop stop;
  friend bool operator==(const StopMarker&, const StopMarker&) = default;
};

// Markers of the stops being set (no calculated route on show), by the
// route type being prepared.
std::vector<StopMarker> PlanStopMarkers(const CPath& path);
// Markers of the calculated route, by its computed type (working stops).
std::vector<StopMarker> PlanRouteMarkers(const CPath& path);

// "Cronometro: ..." for a trip of `seconds` over `metres` (strings 63071 and
// 63105), without the hours when there are none.
std::string FormatChronometer(uint32_t seconds, uint32_t metres);

// Fills the printf conversions of a string-table template in order with
// texts already formatted ("%%" stays a percent sign); conversions beyond
// the texts become empty. Never reads past the texts given.
std::string FillConversions(const std::string& pattern, const std::vector<std::string>& texts);

// Where a stop is drawn: its node, else its shape point (the first end node
// for the stretch that starts there). False when neither can be read.
bool StopPosition(CNetDB& db, const RouteStop& stop, GeoPoint* out);

}  // namespace tebin
