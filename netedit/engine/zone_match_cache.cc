#include "netedit/engine/zone_match_cache.h"

#include "netdb/db/net_db.h"
#include "netedit/engine/segment_matching.h"

namespace tebin {

void ZoneMatchCache::Attach(CNetDB* db, ElementNames* names, const CSegmentConditionList* list) {
  db_ = db;
  names_ = names;
  list_ = list;
  Invalidate();
}

void ZoneMatchCache::Invalidate() {
  segments_.clear();
  nodes_.clear();
}

bool ZoneMatchCache::Answer(std::vector<int8_t>* known, uint32_t id, bool segment) {
  if (db_ == nullptr || names_ == nullptr || list_ == nullptr || !db_->is_open()) return false;
  const uint32_t last = db_->LastId(segment ? kSegmentKind : kNodeKind);
  if (id == 0 || id > last) return false;
  if (known->size() != static_cast<size_t>(last) + 1) known->assign(static_cast<size_t>(last) + 1, kUnknown);
  int8_t& answer = (*known)[id];
  if (answer == kUnknown) {
    const bool match = segment ? tebin::SegmentMatches(*db_, *names_, id, *list_)
                               : tebin::NodeMatches(*db_, *names_, id, *list_);
    answer = match ? kYes : kNo;
  }
  return answer == kYes;
}

bool ZoneMatchCache::SegmentMatches(uint32_t segment) { return Answer(&segments_, segment, true); }
bool ZoneMatchCache::NodeMatches(uint32_t node) { return Answer(&nodes_, node, false); }

bool ZoneMatchCache::MatchingArea(GeoRect* area) {
  *area = GeoRect::Empty();
  if (db_ == nullptr || !db_->is_open()) return false;
  auto include_node = [&](uint32_t id) {
    NodeRecord n;
    if (db_->GetNode(id, &n) == DBERR_OK) area->Include(GeoPoint{n.longitude, n.latitude});
  };
  const uint32_t last_segment = db_->LastId(kSegmentKind);
  for (uint32_t id = 1; id <= last_segment; ++id) {
    if (!db_->IsValidSegmentId(id) || !SegmentMatches(id)) continue;
    SegmentRecord s;
    if (db_->GetSegment(id, &s) != DBERR_OK) continue;
    include_node(s.node1);
    include_node(s.node2);
  }
  const uint32_t last_node = db_->LastId(kNodeKind);
  for (uint32_t id = 1; id <= last_node; ++id)
    if (db_->IsValidNodeId(id) && NodeMatches(id)) include_node(id);
  return !area->IsEmpty();
}

}  // namespace tebin
