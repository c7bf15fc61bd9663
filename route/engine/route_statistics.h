// The smaller route operations behind the reports and the network timing
// options: statistics per road level, route points and their stops, and the
// recalculation of segment travel times and node turn times.
#pragma once

#include <array>
#include <cstdint>

#include "netdb/db/net_db.h"
#include "netdb/tables/records.h"

namespace tebin {

class CPath;

// One row of the statistics per road level.
struct LevelStatistics {
  uint32_t metres = 0;
  uint32_t seconds = 0;
  uint32_t cost = 0;  // distance and driver cost, tolls not counted
};

// Fourteen rows, road levels 0..13, of the calculated route with the
// vehicle of the calculation: cost = trunc(metres x CostPerKm x 0.001 +
// seconds x DriverCostPerHour x 0.00027777778).
std::array<LevelStatistics, kRoadLevels> RouteStatistics(const CPath& path);

// The working stop of itinerary point p: for one-to-many and many-to-one
// routes the start of the shown alternative when p is 0, else its end; for
// the others the start of leg p, or the end of the last leg after it.
uint16_t GetRoutePointStop(const CPath& path, uint16_t point);

// The catalog element of the stop of point p: false for an address stop.
// The caller reads the element by its id (never by counting ids: ids are
// reused after deletions).
bool GetRoutePointElement(const CPath& path, uint16_t point, uint16_t* catalog, uint32_t* element);

// Travel times of every existing segment from its geometry (the network's
// timing parameters).
void RecomputeSegmentTimes(CNetDB& db);
// Turn times of every segment's end nodes from the node signs and turn
// sectors; only networks that keep turn times per node (kind 0).
void RecomputeTurnTimes(CNetDB& db);
void SetSegmentTurnTimes(CNetDB& db, uint32_t segment);

// The five turn times at each end of a segment after its road signs
// changed (the segment data dialog): row k of an end is scaled by the time
// of sector k for the new sign over that for the old sign; row 4, which has
// no sector of its own, uses the fallback sector 3. Two traffic lights less
// than 60 m apart count as no sign. A zero old time cannot be scaled: the
// turn takes the sector's time for the new sign. Results stay in 0..255.
void RescaleTurnTimes(const std::array<TurnSector, kTurnSectors>& sectors, int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2,
                      uint8_t new_sign_start, uint8_t new_sign_end, uint8_t old_sign_start, uint8_t old_sign_end,
                      uint8_t times[10]);

}  // namespace tebin
