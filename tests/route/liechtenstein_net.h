// The road network of Liechtenstein for route tests: a private copy of the
// network of the built sample set (the data's update file applied to an
// empty extra-urban network with its nation, state, county and shire, as the
// data's README describes). Copied once per test program and kept open until
// the program ends.
#pragma once

#include <cstdint>

#include "netdb/db/net_db.h"
#include "route/engine/route_stop.h"

namespace tebin::testing {

// The open network, or null (with a test failure) when it cannot be opened.
CNetDB* LiechtensteinNetwork();

// A stop at a node, on the node's first segment.
RouteStop LiechtensteinStop(uint32_t node);

// The sample routes of the data's README (car routes between towns).
struct LiechtensteinRoute {
  uint32_t from, to;
  uint32_t distance;     // great-circle metres between the nodes
  uint32_t path_length;  // metres of the shortest car path
};
inline constexpr LiechtensteinRoute kLiechtensteinRoutes[] = {
    {718, 2333, 19359, 21654}, {527, 2596, 2746, 5074},  {1269, 26, 8825, 11451}, {3134, 1259, 1595, 2004},
    {2321, 2512, 3050, 3269},  {527, 1947, 7598, 12579}, {1259, 527, 9044, 11161}, {3078, 527, 3232, 3732},
};
// Balzers: lorries cannot reach it from the other towns.
inline constexpr uint32_t kBalzersNode = 718;

}  // namespace tebin::testing
