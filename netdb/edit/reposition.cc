#include "netdb/edit/reposition.h"

#include "netdb/db/net_db.h"
#include "netdb/db/result_codes.h"
#include "netdb/edit/topology.h"
#include "netdb/measure/measures.h"

namespace tebin {

namespace {
constexpr uint32_t kCountEvery = 500;
}  // namespace

int RepositionNetwork(CNetDB& db, const std::function<GeoPoint(GeoPoint)>& move,
                      const std::function<void(uint32_t)>& counted) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  uint32_t count = 0;
  const auto tick = [&] {
    if (++count % kCountEvery == 0 && counted) counted(count);
  };
  const uint32_t last_node = db.LastId(kNodeKind);
  for (uint32_t id = 1; id <= last_node; ++id) {
    if (!db.IsValidNodeId(id)) continue;
    const GeoPoint to = move(db.nodes().GetPosition(id));
    if (int rc = MoveNode(db, id, to.lon, to.lat); rc != DBERR_OK) return rc;
    tick();
  }
  const uint32_t last_point = db.LastId(kSegPointKind);
  for (uint32_t id = 1; id <= last_point; ++id) {
    if (!db.points().Exists(id)) continue;
    const GeoPoint to = move(GeoPoint{db.points().GetLongitude(id), db.points().GetLatitude(id)});
    db.points().SetLonLat(id, to.lon, to.lat);
    tick();
  }
  return DBERR_OK;
}

void RecomputeAfterReposition(CNetDB& db) {
  const uint32_t last_segment = db.LastId(kSegmentKind);
  for (uint32_t id = 1; id <= last_segment; ++id)
    if (db.IsValidSegmentId(id)) UpdateSegmentTimes(db, id);
  db.RecomputeTownCentres();
}

}  // namespace tebin
