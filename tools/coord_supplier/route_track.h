// A track of positions one second apart along a route computed by the route
// engine: the route's polyline (nodes and segment shape points) walked at
// the times the route gives its nodes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fleet/engine/gps_track.h"
#include "foundation/geo/geo_point.h"

namespace tebin {

class CNetDB;

// Position at each whole second from departure to arrival of the route from
// node `from` to node `to` of `db` (the car, Wednesday noon). Empty with
// *error when there is no route.
std::vector<TrackPoint> RouteTrack(CNetDB* db, uint32_t from, uint32_t to, std::string* error);

// Samples a timed polyline every second: `times[i]` (seconds, not
// decreasing) is when `points[i]` is passed. Positions between two points
// are interpolated linearly.
std::vector<TrackPoint> SampleEverySecond(const std::vector<GeoPoint>& points, const std::vector<double>& times);

}  // namespace tebin
