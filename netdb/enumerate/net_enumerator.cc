#include "netdb/enumerate/net_enumerator.h"

#include <tuple>

#include "netdb/naming/element_names.h"

namespace tebin {

CNetEnumerator::CNetEnumerator(CNetDB& db, ElementNames* names) : db_(db), names_(names) {}

GeoRect CNetEnumerator::ZoneRect() {
  const uint32_t id = ZoneRefId(zone_);
  if (street_ != 0 && db_.streets().IsDefined(street_field::kRect) && names_ &&
      names_->GetZoneName(zone_, true) == db_.header().StandardZoneName) {
    return db_.streets().GetRect(street_);
  }
  switch (ZoneRefType(zone_)) {
    case ZONE_BOROUGH: return db_.boroughs().GetRect(id);
    case ZONE_TOWN: return db_.towns().GetRect(id);
    case ZONE_SHIRE: return db_.shires().GetRect(id);
    case ZONE_COUNTY: return db_.counties().GetRect(id);
    case ZONE_STATE: return db_.states().GetRect(id);
    case ZONE_NATION: return db_.nations().GetRect(id);
    default: return GeoRect::Empty();
  }
}

void CNetEnumerator::Start(const PointAddress& filter) {
  street_ = filter.street;
  zone_ = filter.zone;
  cells_.clear();
  if (ZoneRefId(zone_) == 0 || ZoneRefType(zone_) == 0 || ZoneRefType(zone_) > ZONE_NATION) {
    segment_cursor_ = 1;
    step_ = Step::kSegments;
    return;
  }
  const GeoRect rect = ZoneRect();
  if (!rect.IsEmpty()) db_.GetCellsInRect(rect.west, rect.north, rect.east, rect.south, &cells_);
  cell_cursor_ = 0;
  list_cursor_ = 0;
  slot_cursor_ = 0;
  visited_.assign(db_.LastId(kSegmentKind) / 8 + 1, 0);
  step_ = Step::kZone;
}

std::pair<int, uint32_t> CNetEnumerator::Next() {
  switch (step_) {
    case Step::kSegments: return SegmentStep();
    case Step::kNodes: return NodeStep();
    case Step::kZone: return ZoneStep();
    default: return {ENUM_END, 0};
  }
}

std::pair<int, uint32_t> CNetEnumerator::SegmentStep() {
  const uint32_t last = db_.LastId(kSegmentKind);
  while (segment_cursor_ >= 1 && segment_cursor_ <= last) {
    const uint32_t id = segment_cursor_++;
    if (!db_.segments().Exists(id)) continue;
    if (street_ != 0 && db_.segments().GetStreetId(id) != street_) continue;
    return {ENUM_SEGMENT, id};
  }
  node_cursor_ = 1;
  step_ = Step::kNodes;
  return NodeStep();
}

std::pair<int, uint32_t> CNetEnumerator::NodeStep() {
  const uint32_t last = db_.LastId(kNodeKind);
  while (node_cursor_ >= 1 && node_cursor_ <= last) {
    const uint32_t id = node_cursor_++;
    if (!db_.nodes().Exists(id)) continue;
    if (street_ != 0 && db_.nodes().GetStreetId(id) != street_) continue;
    return {ENUM_NODE, id};
  }
  step_ = Step::kEnd;
  return {ENUM_END, 0};
}

std::pair<int, uint32_t> CNetEnumerator::ZoneStep() {
  const int level = static_cast<int>(ZoneRefType(zone_));
  const uint32_t zone_id = ZoneRefId(zone_);
  for (;;) {
    if (cell_cursor_ >= cells_.size()) {
      step_ = Step::kEnd;
      return {ENUM_END, 0};
    }
    const uint16_t cell = cells_[cell_cursor_];
    if (list_cursor_ >= db_.nodes().ListCount(cell)) {
      ++cell_cursor_;
      list_cursor_ = 0;
      slot_cursor_ = 0;
      continue;
    }
    const uint32_t node = db_.nodes().GetListEntry(cell, list_cursor_);
    while (slot_cursor_ < kNodeSlots) {
      const uint32_t s = db_.nodes().GetSegment(node, slot_cursor_++);
      if (s == 0 || s / 8 >= visited_.size() || (visited_[s / 8] & (1u << (s % 8)))) continue;
      visited_[s / 8] |= static_cast<uint8_t>(1u << (s % 8));
      if (db_.ResolveZones(0, s, level) == zone_id) return {ENUM_SEGMENT, s};
    }
    ++list_cursor_;
    slot_cursor_ = 0;
    const ZoneRef up = db_.nodes().GetUpZone(node);
    if (ZoneRefType(up) != 0 &&
        db_.ResolveZones(static_cast<int>(ZoneRefType(up)), ZoneRefId(up), level) == zone_id) {
      return {ENUM_NODE, node};
    }
  }
}

}  // namespace tebin
