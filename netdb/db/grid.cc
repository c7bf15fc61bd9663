// The node grid: cells numbered row by row from the north-west corner of
// the header rectangle, each cell's nodes listed in the node table's list
// index by level. Only what the open and the hyperlinks need lives here:
// cell arithmetic, node levels, cell upkeep, the rebuild, the nearest node
// and the zone chain.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "netdb/db/net_db.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"

namespace tebin {

uint16_t CNetDB::GetCellIndex(int32_t lon, int32_t lat) const {
  if (grid_columns_ == 0 || grid_rows_ == 0) return 0;
  uint32_t column = 0;
  uint32_t row = 0;
  if (lon >= header_.X1) {
    column = static_cast<uint32_t>((static_cast<int64_t>(lon) - header_.X1) / header_.Larghezza);
  }
  if (lat <= header_.Y1) {
    row = static_cast<uint32_t>((static_cast<int64_t>(header_.Y1) - lat) / header_.Altezza);
  }
  column = std::min(column, grid_columns_ - 1);
  row = std::min(row, grid_rows_ - 1);
  return static_cast<uint16_t>(row * grid_columns_ + column);
}

void CNetDB::GetCellsInRect(int32_t west, int32_t north, int32_t east, int32_t south,
                            std::vector<uint16_t>* cells) const {
  cells->clear();
  if (cell_count_ == 0) return;
  const uint32_t first = GetCellIndex(west, north);
  const uint32_t ne = GetCellIndex(east, north);
  const uint32_t last = GetCellIndex(west, south);
  if (ne < first || last < first) return;
  const uint32_t span = ne - first;
  for (uint32_t s = first; s <= last; s += grid_columns_) {
    for (uint32_t c = s; c <= s + span; ++c) cells->push_back(static_cast<uint16_t>(c));
  }
}

void CNetDB::GetCellsNear(int32_t lon, int32_t lat, std::vector<uint16_t>* cells) const {
  const int64_t half = header_.Scala == 0 ? 50000 : 450000;
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  GetCellsInRect(clamp(lon - half), clamp(lat + half), clamp(lon + half), clamp(lat - half), cells);
}

int CNetDB::NodeLevel(uint32_t node) {
  const bool by_priority = segments_.IsDefined(segment_field::kPriority);
  int level = 0;
  for (int slot = 0; slot < kNodeSlots; ++slot) {
    uint32_t s = nodes_.GetSegment(node, slot);
    if (s == 0 || segments_.Exists(s) == 0) continue;
    int l = by_priority ? segments_.GetPriority(s) : segments_.GetLevel(s);
    level = std::max(level, l);
  }
  return std::min(level, 13);
}

int CNetDB::RemoveNodeFromCell(uint32_t node, const int32_t* old_lon, const int32_t* old_lat) {
  int32_t lon = old_lon ? *old_lon : nodes_.GetLongitude(node);
  int32_t lat = old_lat ? *old_lat : nodes_.GetLatitude(node);
  modified_ |= SAVE_NODE_LISTS;
  return nodes_.RemoveFromCell(GetCellIndex(lon, lat), node);
}

int CNetDB::RefreshNodeCell(uint32_t node, const int32_t* old_lon, const int32_t* old_lat) {
  int level = NodeLevel(node);
  RemoveNodeFromCell(node, old_lon, old_lat);
  modified_ |= SAVE_NODE_LISTS;
  return nodes_.AddToCell(GetCellIndex(nodes_.GetLongitude(node), nodes_.GetLatitude(node)), node, level);
}

bool CNetDB::BuildNodeIndex() {
  const uint32_t last_node = header_.LastID[kNodeKind];
  std::vector<uint8_t> level;
  std::vector<uint16_t> cell;
  try {
    level.assign(static_cast<size_t>(last_node) + 1, 255);
    cell.assign(static_cast<size_t>(last_node) + 1, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const bool by_priority = segments_.IsDefined(segment_field::kPriority);
  const uint32_t last_segment = header_.LastID[kSegmentKind];
  if (progress_.begin)
    progress_.begin(100, LoadResString(res::kStrComputingNodePriorities, "Calcola priorit\xE0 nodi"));
  for (uint32_t s = 1; s <= last_segment; ++s) {
    if (segments_.Exists(s)) {
      uint8_t l = static_cast<uint8_t>(std::min<int>(by_priority ? segments_.GetPriority(s) : segments_.GetLevel(s), 13));
      for (uint32_t n : {segments_.GetNode1(s), segments_.GetNode2(s)}) {
        if (n == 0 || n > last_node) continue;
        if (level[n] == 255) {
          cell[n] = GetCellIndex(nodes_.GetLongitude(n), nodes_.GetLatitude(n));
          level[n] = l;
        } else if (l > level[n]) {
          level[n] = l;
        }
      }
    }
    if (progress_.step && (s % 1024 == 0 || s == last_segment)) {
      progress_.step(static_cast<int32_t>(static_cast<uint64_t>(s) * 100 / last_segment), "");
    }
  }
  if (progress_.end) progress_.end();
  // Nodes without segments go into the cell of their position with level 0.
  for (uint32_t n = 1; n <= last_node; ++n) {
    if (level[n] == 255 && nodes_.Exists(n)) {
      cell[n] = GetCellIndex(nodes_.GetLongitude(n), nodes_.GetLatitude(n));
      level[n] = 0;
    }
  }
  if (progress_.begin) progress_.begin(100, LoadResString(res::kStrIndexingNodes, "Indicizza nodi"));
  for (uint32_t w = 0; w < cell_count_; w += 500) {
    for (uint32_t n = 1; n <= last_node; ++n) {
      if (level[n] == 255 || cell[n] < w || cell[n] >= w + 500) continue;
      if (nodes_.AddToCell(cell[n], n, level[n]) != 0) {
        if (progress_.end) progress_.end();
        return false;
      }
    }
    if (progress_.step) progress_.step(static_cast<int32_t>(std::min<uint32_t>(w + 500, cell_count_) * 100 / cell_count_), "");
  }
  if (progress_.end) progress_.end();
  indexes_rebuilt_ = true;
  modified_ |= SAVE_NODE_LISTS;
  return true;
}

int CNetDB::FindNearestNode(int32_t lon, int32_t lat, uint32_t* node, uint32_t* segment, uint32_t* point) {
  if (!open_ && !nodes_.is_open()) return DBERR_NOT_OPEN;
  *node = 0;
  if (segment) *segment = 0;
  if (point) *point = 0;
  double bound = search_radius_;
  std::vector<uint16_t> cells;
  GetCellsNear(lon, lat, &cells);
  std::vector<SegPointRecord> chain;
  for (uint16_t c : cells) {
    const uint32_t count = nodes_.ListCount(c);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t n = nodes_.GetListEntry(c, i);
      if (n == 0) continue;
      double dx = static_cast<double>(nodes_.GetLongitude(n)) - lon;
      double dy = static_cast<double>(nodes_.GetLatitude(n)) - lat;
      if (std::fabs(dx) < bound && std::fabs(dy) < bound) {
        *node = n;
        bound = std::sqrt(dx * dx + dy * dy);
        if (segment) *segment = 0;
        if (point) *point = 0;
      }
      if (!segment) continue;
      for (int slot = 0; slot < kNodeSlots; ++slot) {
        uint32_t s = nodes_.GetSegment(n, slot);
        if (s == 0) continue;
        GetSegmentPoints(s, &chain);
        for (const SegPointRecord& p : chain) {
          double px = static_cast<double>(p.longitude) - lon;
          double py = static_cast<double>(p.latitude) - lat;
          if (std::fabs(px) < bound && std::fabs(py) < bound) {
            *node = 0;
            *segment = s;
            if (point) *point = p.id;
            bound = std::sqrt(px * px + py * py);
          }
        }
      }
    }
  }
  return DBERR_OK;
}

uint32_t CNetDB::ResolveZones(int start_type, uint32_t id, int level, ZoneChain* out) {
  ZoneChain chain;
  auto place = [&chain](ZoneRef ref) {
    uint32_t zid = ZoneRefId(ref);
    switch (ZoneRefType(ref)) {
      case ZONE_BOROUGH: chain.borough = zid; break;
      case ZONE_TOWN: chain.town = zid; break;
      case ZONE_SHIRE: chain.shire = static_cast<uint16_t>(zid); break;
      case ZONE_COUNTY: chain.county = static_cast<uint16_t>(zid); break;
      case ZONE_STATE: chain.state = static_cast<uint16_t>(zid); break;
      case ZONE_NATION: chain.nation = static_cast<uint16_t>(zid); break;
      default: break;
    }
  };
  if (start_type >= 1 && start_type <= 6) place(MakeZoneRef(id, start_type));
  int step = start_type;
  if (step == 0) {
    place(id == 0 || segments_.Exists(id) == 0 ? 0 : segments_.GetUpZone(id));
    step = 1;
    if (level < 2) goto done;
  }
  if (step == 1) {
    if (chain.borough != 0 && boroughs_.Exists(chain.borough)) chain.town = boroughs_.GetTownId(chain.borough);
    step = 2;
    if (level < 3) goto done;
  }
  if (step == 2) {
    if (chain.town != 0 && towns_.Exists(chain.town)) chain.shire = towns_.GetShireId(chain.town);
    step = 3;
    if (level < 4) goto done;
  }
  if (step == 3) {
    if (chain.shire != 0 && shires_.Exists(chain.shire)) place(shires_.GetUpZone(chain.shire));
    step = 4;
    if (level < 5) goto done;
  }
  if (step == 4) {
    if (chain.county != 0 && counties_.Exists(chain.county)) place(counties_.GetUpZone(chain.county));
    step = 5;
    if (level < 6) goto done;
  }
  if (step == 5) {
    if (chain.state != 0 && states_.Exists(chain.state)) chain.nation = states_.GetNationId(chain.state);
  }
done:
  if (out) *out = chain;
  switch (level) {
    case 1: return chain.borough;
    case 2: return chain.town;
    case 3: return chain.shire;
    case 4: return chain.county;
    case 5: return chain.state;
    case 6: return chain.nation;
    default: return 0;
  }
}

}  // namespace tebin
