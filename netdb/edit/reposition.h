// Moving the whole network: every node and shape point to a new position
// (as a new compensation of the maps asks), then the derived values that
// follow from positions: each segment's length and times, and the centres
// of the towns.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/geo/geo_point.h"

namespace tebin {

class CNetDB;

// Nodes first (through the node grid, so the cell lists follow), then shape
// points, each taking `move(position)`; `counted(n)` after every 500th
// position, n counting on from the nodes into the shape points. Returns 0
// or the code of the first node that could not be moved (what moved before
// it stays moved).
int RepositionNetwork(CNetDB& db, const std::function<GeoPoint(GeoPoint)>& move,
                      const std::function<void(uint32_t)>& counted);

// Every segment's times from its current length and positions
// (UpdateSegmentTimes), then the town centres.
void RecomputeAfterReposition(CNetDB& db);

}  // namespace tebin
