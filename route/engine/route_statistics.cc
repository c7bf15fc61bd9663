#include "route/engine/route_statistics.h"

#include <algorithm>
#include <cmath>

#include "route/engine/path.h"
#include "foundation/geo/geometry.h"
#include "netdb/measure/measures.h"

namespace tebin {

namespace {
constexpr uint32_t kCloseLights = 60;  // metres
}

std::array<LevelStatistics, kRoadLevels> RouteStatistics(const CPath& path) {
  std::array<LevelStatistics, kRoadLevels> rows{};
  const Vehicle& v = path.CurrentVehicle();
  const float per_metre = static_cast<float>(v.CostPerKm) * 0.001f;
  const float per_second = static_cast<float>(v.DriverCostPerHour) * 0.00027777778f;
  for (int i = 0; i < kRoadLevels; ++i) {
    rows[i].metres = path.lengthByLevel()[i];
    rows[i].seconds = path.timeByLevel()[i];
    const float cost = static_cast<float>(rows[i].metres) * per_metre + static_cast<float>(rows[i].seconds) * per_second;
    rows[i].cost = cost >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(cost);
  }
  return rows;
}

uint16_t GetRoutePointStop(const CPath& path, uint16_t point) {
  uint16_t from = 0, to = 0;
  const int32_t type = path.computedType();
  if (type == ROUTE_ONE_TO_MANY || type == ROUTE_MANY_TO_ONE) {
    path.GetLegStops(path.shownAlternative(), &from, &to);
    return point == 0 ? from : to;
  }
  const uint16_t legs = path.GetLegCount();
  if (legs == 0) return 0;
  if (point + 1 <= legs) {
    path.GetLegStops(point, &from, &to);
    return from;
  }
  path.GetLegStops(static_cast<uint16_t>(legs - 1), &from, &to);
  return to;
}

bool GetRoutePointElement(const CPath& path, uint16_t point, uint16_t* catalog, uint32_t* element) {
  const uint16_t s = GetRoutePointStop(path, point);
  if (s >= path.workStops().size()) return false;
  const RouteStop& stop = path.workStops()[s];
  if (stop.catalogId == 0) return false;
  *catalog = stop.catalogId;
  *element = stop.elementId;
  return true;
}

void RecomputeSegmentTimes(CNetDB& db) {
  const uint32_t last = db.LastId(kSegmentKind);
  for (uint32_t s = 1; s <= last; ++s) {
    if (db.IsValidSegmentId(s)) UpdateSegmentTimes(db, s);
  }
}

void RecomputeTurnTimes(CNetDB& db) {
  if (db.header().Scala != 0) return;
  const uint32_t last = db.LastId(kSegmentKind);
  for (uint32_t s = 1; s <= last; ++s) {
    if (db.IsValidSegmentId(s)) SetSegmentTurnTimes(db, s);
  }
}

void SetSegmentTurnTimes(CNetDB& db, uint32_t segment) {
  const uint32_t ends[2] = {db.segments().GetNode1(segment), db.segments().GetNode2(segment)};
  int order[2][5] = {};
  int sectors[2][5] = {};
  int arriving[2] = {kNodeSlots, kNodeSlots};
  uint8_t signs[2] = {0, 0};
  for (int e = 0; e < 2; ++e) {
    arriving[e] = OrderTurnsAtNode(db, ends[e], segment, order[e], sectors[e]);
    signs[e] = arriving[e] < kNodeSlots ? db.nodes().GetSign(ends[e], arriving[e]) : 0;
  }
  if (signs[0] == SIGN_TRAFFIC_LIGHTS && signs[1] == SIGN_TRAFFIC_LIGHTS &&
      GetNodeDistance(db, ends[0], ends[1]) < kCloseLights) {
    signs[0] = signs[1] = SIGN_NONE;
  }
  const auto& table = db.timing().sectors;
  for (int e = 0; e < 2; ++e) {
    const int r = arriving[e];
    if (r >= kNodeSlots) continue;
    for (int i = 0; i < 5; ++i) {
      const int k = order[e][i];
      if (k < 0 || k >= kNodeSlots || k == r) continue;
      const int sector = std::clamp(sectors[e][i], 0, 3);
      const uint8_t time = db.nodes().GetSegment(ends[e], k) != 0 ? table[sector].TurnTime[signs[e] & 3] : 0;
      db.nodes().SetTurnTime(ends[e], r, k, time);
    }
  }
}

void RescaleTurnTimes(const std::array<TurnSector, kTurnSectors>& sectors, int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2,
                      uint8_t new_sign_start, uint8_t new_sign_end, uint8_t old_sign_start, uint8_t old_sign_end,
                      uint8_t times[10]) {
  const bool close_lights = new_sign_start == SIGN_TRAFFIC_LIGHTS && new_sign_end == SIGN_TRAFFIC_LIGHTS &&
                            GreatCircleDistance(lon1, lat1, lon2, lat2) < kCloseLights;
  const uint8_t olds[2] = {static_cast<uint8_t>(old_sign_start & 3), static_cast<uint8_t>(old_sign_end & 3)};
  const uint8_t news[2] = {static_cast<uint8_t>(close_lights ? 0 : new_sign_start & 3),
                           static_cast<uint8_t>(close_lights ? 0 : new_sign_end & 3)};
  for (int e = 0; e < 2; ++e) {
    for (int k = 0; k < 5; ++k) {
      const TurnSector& sector = sectors[k < 4 ? k : 3];
      const double old_time = sector.TurnTime[olds[e]];
      const double new_time = sector.TurnTime[news[e]];
      uint8_t& t = times[e * 5 + k];
      const double scaled = old_time == 0 ? new_time : std::trunc(t / old_time * new_time);
      t = static_cast<uint8_t>(std::clamp(scaled, 0.0, 255.0));
    }
  }
}

}  // namespace tebin
