#include "netdb/spatial/segment_info.h"

#include "netdb/measure/measures.h"

namespace tebin {

namespace {

// Sign and the five ordered turn times of the segment at one end node.
void ReadEnd(CNetDB& db, uint32_t node, uint32_t segment, uint32_t* sign, uint8_t times[5]) {
  int order[5];
  const int slot = OrderTurnsAtNode(db, node, segment, order);
  if (slot >= kNodeSlots) return;
  *sign = db.nodes().GetSign(node, slot);
  for (int k = 0; k < 5; ++k) times[k] = db.nodes().GetTurnTime(node, slot, order[k]);
}

}  // namespace

int GetSegmentInfo(CNetDB& db, uint32_t segment, SegmentInfo* info) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  if (!db.IsValidSegmentId(segment)) return DBERR_USED_BY_SEGMENT;
  *info = SegmentInfo{};
  const uint64_t failures = db.read_failure_count();
  ZoneChain chain;
  db.ResolveZones(0, segment, 6, &chain);
  if (const int rc = db.GetSegment(segment, &info->segment); rc != DBERR_OK) return rc;
  db.GetNode(info->segment.node1, &info->node1);
  db.GetNode(info->segment.node2, &info->node2);
  // A reader refuses ids without a record and leaves the empty record.
  if (info->segment.street_id != 0) db.GetStreet(info->segment.street_id, &info->street);
  if (chain.borough != 0) db.GetBorough(chain.borough, &info->borough);
  if (chain.town != 0) db.GetTown(chain.town, &info->town);
  if (chain.shire != 0) db.GetShire(chain.shire, &info->shire);
  if (chain.county != 0) db.GetCounty(chain.county, &info->county);
  if (chain.state != 0) db.GetState(chain.state, &info->state);
  if (chain.nation != 0) db.GetNation(chain.nation, &info->nation);
  if (db.IsValidNodeId(info->segment.node1)) ReadEnd(db, info->segment.node1, segment, &info->sign1, info->times1);
  if (db.IsValidNodeId(info->segment.node2)) ReadEnd(db, info->segment.node2, segment, &info->sign2, info->times2);
  // Whatever part could not be read, the whole is not what the network holds.
  return db.read_failure_count() == failures ? DBERR_OK : DBERR_READ;
}

}  // namespace tebin
