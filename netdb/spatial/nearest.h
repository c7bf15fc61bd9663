// Picking on the network: the nearest segment to a position, found through
// the node grid, with the point of the segment nearest to the position.
// The nearest node is CNetDB::FindNearestNode; the cells near a position
// and in a rectangle are CNetDB::GetCellsNear and CNetDB::GetCellsInRect.
#pragma once

#include <cstdint>

#include "netdb/db/net_db.h"

namespace tebin {

class SpatialCache;

// The segment nearest to (lon, lat) among those that have an end node
// within the network's search radius (in both coordinates) in the cells
// near the position. `min_level` > 0 looks only at nodes of that level or
// higher (and, in a compacted network, at segment ids up to the level's
// LevelLastSeg); `inside_towns` skips segments that lie in no town.
// *segment is 0 when nothing was found; `point` (may be null) receives the
// shape point where the nearest leg starts (0 for the first leg) and `snap`
// (may be null) the nearest point, both only when a segment was found; the
// network keeps that point as its last snap result (CNetDB::last_snap).
// `cache` (may be null) keeps the cells and segments read for the next
// search (spatial/spatial_cache.h). `min_capacity` > 0 looks only at
// segments that admit vehicles of that class (capacity bits). 0, or
// DBERR_NOT_OPEN.
int FindNearestSegment(CNetDB& db, int32_t lon, int32_t lat, uint32_t* segment, uint32_t* point, bool inside_towns,
                       int min_level, SnapResult* snap = nullptr, SpatialCache* cache = nullptr,
                       uint8_t min_capacity = 0);

// The foot of the perpendicular from (x, y) on the leg (x1, y1)-(x2, y2),
// or the nearer end when the foot falls outside the leg (the first end on
// a tie); returns the distance to it. Plane coordinates.
double NearestPointOnLeg(double x, double y, double x1, double y1, double x2, double y2, double* fx, double* fy);

}  // namespace tebin
