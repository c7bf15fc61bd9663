// CNetDB record access: counts, reads by id, id tests, id hand-out from the
// deletion lists, validation, and the add/modify/delete operations of shape
// points, streets and zones.
#include <algorithm>
#include <new>
#include <unordered_set>

#include "netdb/db/net_db.h"

namespace tebin {

// ---- Counts ------------------------------------------------------------------------

int CNetDB::LiveCount32(int kind, uint32_t* n) const {
  if (!open_) return DBERR_NOT_OPEN;
  *n = LiveCount(kind);
  return DBERR_OK;
}
int CNetDB::LiveCount16(int kind, uint16_t* n) const {
  if (!open_) return DBERR_NOT_OPEN;
  *n = static_cast<uint16_t>(LiveCount(kind));
  return DBERR_OK;
}
int CNetDB::LastId32(int kind, uint32_t* n) const {
  if (!open_) return DBERR_NOT_OPEN;
  *n = header_.LastID[kind];
  return DBERR_OK;
}
int CNetDB::LastId16(int kind, uint16_t* n) const {
  if (!open_) return DBERR_NOT_OPEN;
  *n = static_cast<uint16_t>(header_.LastID[kind]);
  return DBERR_OK;
}

// ---- Id tests ------------------------------------------------------------------------

bool CNetDB::IsLiveId(int kind, uint32_t id) {
  if (IsWordKind(kind)) id &= 0xFFFF;
  if (id < 1 || id > header_.LastID[kind]) return false;
  return table(kind).Exists(id) != 0;
}

bool CNetDB::IsValidZoneRef(ZoneRef ref) {
  uint32_t id = ZoneRefId(ref);
  switch (ZoneRefType(ref)) {
    case ZONE_BOROUGH: return IsValidBoroughId(id);
    case ZONE_TOWN: return IsValidTownId(id);
    case ZONE_SHIRE: return IsValidShireId(id);
    case ZONE_COUNTY: return IsValidCountyId(id);
    case ZONE_STATE: return IsValidStateId(id);
    case ZONE_NATION: return IsValidNationId(id);
    default: return true;
  }
}

// ---- Reads -------------------------------------------------------------------------------

// A record that cannot be read (its block file failed, or its bytes are
// damaged) fails the read; it never passes for an empty record.
int CNetDB::ReadResult(int store_code, uint64_t failures_before) const {
  if (store_code == kBlockStoreNoMemory) return DBERR_NO_MEMORY;
  return store_code != kBlockStoreOk || read_failure_count() != failures_before ? DBERR_READ : DBERR_OK;
}

#define NETDB_READ(Name, Rec, kind, tbl)                                                               \
  int CNetDB::Name(uint32_t id, Rec* r) {                                                             \
    if (!open_) return DBERR_NOT_OPEN;                                                                \
    const uint64_t failures = read_failure_count();                                                   \
    if (!IsLiveId(kind, id)) return read_failure_count() == failures ? DBERR_USED_BY_SEGMENT : DBERR_READ; \
    return ReadResult(tbl.ReadRecord(id, r), failures);                                               \
  }
NETDB_READ(GetNode, NodeRecord, kNodeKind, nodes_)
NETDB_READ(GetSegment, SegmentRecord, kSegmentKind, segments_)
NETDB_READ(GetStreet, StreetRecord, kStreetKind, streets_)
NETDB_READ(GetBorough, BoroughRecord, kBoroughKind, boroughs_)
NETDB_READ(GetTown, TownRecord, kTownKind, towns_)
NETDB_READ(GetShire, ShireRecord, kShireKind, shires_)
NETDB_READ(GetCounty, CountyRecord, kCountyKind, counties_)
NETDB_READ(GetState, StateRecord, kStateKind, states_)
NETDB_READ(GetNation, NationRecord, kNationKind, nations_)
#undef NETDB_READ

int CNetDB::GetSegPoint(uint32_t id, SegPointRecord* r) {
  if (!open_) return DBERR_NOT_OPEN;
  if (!IsValidSegPointId(id)) return DBERR_USED_BY_SEGMENT;
  const uint64_t failures = read_failure_count();
  // A deleted point reads as all zero.
  const int rc = points_.Exists(id) != 0 ? points_.ReadRecord(id, r) : (*r = SegPointRecord{}, kBlockStoreOk);
  r->id = id;
  return ReadResult(rc, failures);
}

// ---- Id hand-out --------------------------------------------------------------------------

uint32_t CNetDB::NewNodeId() {
  last_id_from_list_ = false;
  if (header_.LastID[kNodeKind] >= MaxIdOfKind(kNodeKind)) return 0;
  modified_ |= SAVE_HEADER;
  return ++header_.LastID[kNodeKind];
}

uint32_t CNetDB::NewId(int kind) {
  if (kind == kNodeKind) return NewNodeId();
  modified_ |= SAVE_HEADER;
  if (header_.TotDel[kind] > 0) {
    --header_.TotDel[kind];
    last_id_from_list_ = true;
    return deletion_[kind]->Get(header_.TotDel[kind]);
  }
  last_id_from_list_ = false;
  if (header_.LastID[kind] >= MaxIdOfKind(kind)) return 0;
  return ++header_.LastID[kind];
}

void CNetDB::UndoNewId(int kind, uint32_t id, bool from_deletion_list) {
  modified_ |= SAVE_HEADER;
  if (from_deletion_list) {
    // The hand-out left the list's storage in place; grow it only when a
    // caller broke that rule, rather than write past its end.
    IdList& list = *deletion_[kind];
    if (header_.TotDel[kind] >= list.length() && list.SetSize(header_.TotDel[kind] + 1) != 0) return;
    list.Set(header_.TotDel[kind], id);
    ++header_.TotDel[kind];
  } else if (id == header_.LastID[kind]) {
    --header_.LastID[kind];
  }
}

int CNetDB::ReserveDeletion(int kind) {
  if (!record_deletions_) return DBERR_OK;
  if (header_.TotDel[kind] < deletion_[kind]->length()) return DBERR_OK;
  return deletion_[kind]->SetSize(header_.TotDel[kind] + 1) == 0 ? DBERR_OK : DBERR_NO_MEMORY;
}

void CNetDB::RecordDeletedId(int kind, uint32_t id) {
  if (!record_deletions_) return;
  deletion_[kind]->Set(header_.TotDel[kind], id);
  ++header_.TotDel[kind];
  modified_ |= SAVE_HEADER;
}

// ---- Validation -------------------------------------------------------------------------

int CNetDB::ValidateNode(const NodeRecord& r, bool check_id, bool check_segments) {
  if (check_id && !IsValidNodeId(r.id)) return DBERR_USED_BY_SEGMENT;
  if (check_segments) {
    for (uint32_t s : r.segments) {
      if (s == 0) continue;
      if (!IsValidSegmentId(s)) return DBERR_BAD_SEGMENT_ID;
      if (segments_.GetNode1(s) != r.id && segments_.GetNode2(s) != r.id) return DBERR_BAD_SEGMENT_ID;
    }
  }
  for (uint8_t sign : r.signs) {
    if (sign > 3) return DBERR_BAD_SIGN;
  }
  if (ZoneRefType(r.up_zone) >= 7 || !IsValidZoneRef(r.up_zone)) return DBERR_BAD_UPZONE;
  if (r.street_id != 0 && !IsValidStreetId(r.street_id)) return DBERR_BAD_STREET_ID;
  return DBERR_OK;
}

namespace {

bool NodeHoldsSegment(CNodeTable& nodes, uint32_t node, uint32_t segment) {
  for (int s = 0; s < kNodeSlots; ++s) {
    if (nodes.GetSegment(node, s) == segment) return true;
  }
  return false;
}

}  // namespace

int CNetDB::ValidateSegment(const SegmentRecord& r, bool check_id, bool check_nodes) {
  if (check_id && !IsValidSegmentId(r.id)) return DBERR_USED_BY_SEGMENT;
  if (check_nodes) {
    if (!IsValidNodeId(r.node1) || !IsValidNodeId(r.node2)) return DBERR_BAD_NODE_ID;
    if (!NodeHoldsSegment(nodes_, r.node1, r.id) || !NodeHoldsSegment(nodes_, r.node2, r.id)) {
      return DBERR_BAD_NODE_ID;
    }
  }
  if (r.point_id != 0 && !IsValidSegPointId(r.point_id)) return DBERR_BAD_POINT_ID;
  if (r.street_id != 0 && !IsValidStreetId(r.street_id)) return DBERR_BAD_STREET_ID;
  if (ZoneRefType(r.up_zone) >= 7 || !IsValidZoneRef(r.up_zone)) return DBERR_BAD_UPZONE;
  if (ClassCapacity(r.class_byte) > 3) return DBERR_BAD_CAPACITY;
  if (ClassWay(r.class_byte) == 3) return DBERR_BAD_WAY;
  if (ClassLevel(r.class_byte) >= 14) return DBERR_BAD_LEVEL;
  if (r.priority > 11) return DBERR_BAD_PRIORITY;
  if ((r.even_first & 1) || (r.even_last & 1)) return DBERR_BAD_CIVIC;
  if ((r.odd_first != 0 && !(r.odd_first & 1)) || (r.odd_last != 0 && !(r.odd_last & 1))) return DBERR_BAD_CIVIC;
  if (r.even_first == 0 && r.even_last != 0) return DBERR_BAD_CIVIC;
  if (r.odd_first == 0 && r.odd_last != 0) return DBERR_BAD_CIVIC;
  if (r.even_last < r.even_first || r.odd_last < r.odd_first) return DBERR_BAD_CIVIC;
  return DBERR_OK;
}

int CNetDB::ValidateSegPoint(const SegPointRecord& r, bool check_id, bool check_next) {
  if (check_id && !IsValidSegPointId(r.id)) return DBERR_USED_BY_SEGMENT;
  if (check_next && r.next != 0 && !IsValidSegPointId(r.next)) return DBERR_BAD_POINT_ID;
  return DBERR_OK;
}

namespace {

int CheckRect(const GeoRect& rect, int32_t lon, int32_t lat) {
  if (IsEmptyRect(rect)) return DBERR_OK;
  return rect.Contains(GeoPoint{lon, lat}) ? DBERR_OK : DBERR_BAD_RECT;
}

}  // namespace

// Steps 6 to 8 of every street and zone validation: a key that differs from
// the stored one must not be another element's.
template <typename Key, typename StoredKeyFn, typename SearchFn>
static int CheckNameChange(bool check_id, const Key& key, StoredKeyFn stored, SearchFn search, bool* changed) {
  bool is_new = true;
  if (check_id) is_new = CompareKeys(stored(), key) != 0;
  if (is_new && search() != 0) return DBERR_NAME_USED;
  if (changed) *changed = is_new;
  return DBERR_OK;
}

int CNetDB::ValidateStreet(const StreetRecord& r, bool check_id, bool* changed) {
  if (check_id && !IsValidStreetId(r.id)) return DBERR_USED_BY_SEGMENT;
  if (r.name.empty()) return DBERR_EMPTY_NAME;
  if (r.type >= kRoadTypeCount) return DBERR_BAD_STREET_TYPE;
  StreetKey key{r.name, r.type};
  return CheckNameChange(
      check_id, key, [&] { return StreetKeyOf(r.id); },
      [&] {
        uint32_t found = 0;
        SearchStreetIndex(r.name, r.type, &found, true);
        return found;
      },
      changed);
}

int CNetDB::ValidateBorough(const BoroughRecord& r, bool check_id, bool* changed) {
  if (check_id && !IsValidBoroughId(r.id)) return DBERR_USED_BY_SEGMENT;
  if (r.name.empty()) return DBERR_EMPTY_NAME;
  if (!IsValidTownId(r.town_id)) return DBERR_BAD_UPZONE;
  if (int rc = CheckRect(r.rect, r.longitude, r.latitude); rc != DBERR_OK) return rc;
  NamePair key{r.name, towns_.GetName(r.town_id)};
  return CheckNameChange(
      check_id, key, [&] { return BoroughKeyOf(r.id); },
      [&] {
        uint32_t found = 0;
        SearchBoroughIndex(r.name, r.town_id, &found, true);
        return found;
      },
      changed);
}

int CNetDB::ValidateTown(const TownRecord& r, bool check_id, bool* changed) {
  if (check_id && !IsValidTownId(r.id)) return DBERR_USED_BY_SEGMENT;
  if (r.name.empty()) return DBERR_EMPTY_NAME;
  if (!IsValidShireId(r.shire_id)) return DBERR_BAD_UPZONE;
  if (int rc = CheckRect(r.rect, r.longitude, r.latitude); rc != DBERR_OK) return rc;
  if (r.level > 4) return DBERR_BAD_TOWN_LEVEL;
  if (r.population < r.core_population) return DBERR_BAD_POPULATION;
  NamePair key{r.name, shires_.GetName(r.shire_id)};
  return CheckNameChange(
      check_id, key, [&] { return TownKeyOf(r.id); },
      [&] {
        uint32_t found = 0;
        SearchTownIndex(r.name, r.shire_id, &found, true);
        return found;
      },
      changed);
}

// Shires and counties: UpZone; states: nation; nations: nothing above.
int CNetDB::ValidateUpperZone(int kind, uint16_t id, const std::string& name, ZoneRef up_zone, uint16_t nation,
                              const GeoRect& rect, int32_t lon, int32_t lat, bool check_id, bool* changed) {
  if (check_id && !IsLiveId(kind, id)) return DBERR_USED_BY_SEGMENT;
  if (name.empty()) return DBERR_EMPTY_NAME;
  if (kind == kShireKind || kind == kCountyKind) {
    if (ZoneRefType(up_zone) >= 7 || !IsValidZoneRef(up_zone)) return DBERR_BAD_UPZONE;
  } else if (kind == kStateKind) {
    if (!IsValidNationId(nation)) return DBERR_BAD_UPZONE;
  }
  if (int rc = CheckRect(rect, lon, lat); rc != DBERR_OK) return rc;
  return CheckNameChange(
      check_id, name, [&] { return table(kind).GetText(id, 0); },
      [&] {
        uint16_t found = 0;
        SearchUpperIndex(kind, name, &found, true);
        return found;
      },
      changed);
}

int CNetDB::ValidateShire(const ShireRecord& r, bool check_id, bool* changed) {
  return ValidateUpperZone(kShireKind, r.id, r.name, r.up_zone, 0, r.rect, r.longitude, r.latitude, check_id,
                           changed);
}
int CNetDB::ValidateCounty(const CountyRecord& r, bool check_id, bool* changed) {
  return ValidateUpperZone(kCountyKind, r.id, r.name, r.up_zone, 0, r.rect, r.longitude, r.latitude, check_id,
                           changed);
}
int CNetDB::ValidateState(const StateRecord& r, bool check_id, bool* changed) {
  return ValidateUpperZone(kStateKind, r.id, r.name, 0, r.nation_id, r.rect, r.longitude, r.latitude, check_id,
                           changed);
}
int CNetDB::ValidateNation(const NationRecord& r, bool check_id, bool* changed) {
  return ValidateUpperZone(kNationKind, r.id, r.name, 0, 0, r.rect, r.longitude, r.latitude, check_id, changed);
}

// ---- Shape points -----------------------------------------------------------------------

int CNetDB::AddSegPoint(SegPointRecord* r) {
  if (!open_) return DBERR_NOT_OPEN;
  if (int rc = ValidateSegPoint(*r, false, true); rc != DBERR_OK) return rc;
  uint32_t id = NewSegPointId();
  if (id == 0) return DBERR_NO_MEMORY;
  r->id = id;
  if (points_.WriteRecord(id, r) != 0) {
    UndoNewId(kSegPointKind, id, last_id_from_list_);
    return DBERR_NO_MEMORY;
  }
  return DBERR_OK;
}

int CNetDB::ModifySegPoint(const SegPointRecord& r) {
  if (!open_) return DBERR_NOT_OPEN;
  if (int rc = ValidateSegPoint(r, true, false); rc != DBERR_OK) return rc;
  return points_.WriteRecord(r.id, &r) == 0 ? DBERR_OK : DBERR_NO_MEMORY;
}

int CNetDB::DeleteSegPoint(uint32_t id, bool chain) {
  if (!open_) return DBERR_NOT_OPEN;
  if (!IsValidSegPointId(id) || points_.Exists(id) == 0) return DBERR_USED_BY_SEGMENT;
  // Collect the points first, iteratively and bounded by LastID, so that a
  // damaged chain (a loop, a missing point) cannot run forever.
  std::vector<uint32_t> ids{id};
  std::unordered_set<uint32_t> seen{id};
  bool damaged = false;
  if (chain) {
    uint32_t next = points_.GetNext(id);
    while (next != 0) {
      if (!IsValidSegPointId(next) || points_.Exists(next) == 0 || !seen.insert(next).second) {
        damaged = true;
        break;
      }
      ids.push_back(next);
      next = points_.GetNext(next);
    }
  }
  if (record_deletions_ && header_.TotDel[kSegPointKind] + ids.size() > deletion_[kSegPointKind]->length()) {
    if (deletion_[kSegPointKind]->SetSize(static_cast<uint32_t>(header_.TotDel[kSegPointKind] + ids.size())) != 0) {
      return DBERR_NO_MEMORY;
    }
  }
  for (uint32_t p : ids) {
    points_.DeleteRecord(p);
    RecordDeletedId(kSegPointKind, p);
  }
  return damaged ? DBERR_BAD_POINT_ID : DBERR_OK;
}

bool CNetDB::GetSegmentPoints(uint32_t segment, std::vector<SegPointRecord>* out) {
  out->clear();
  uint32_t id = segments_.GetPointId(segment);
  const uint64_t bound = header_.LastID[kSegPointKind];
  while (id != 0) {
    if (!IsValidSegPointId(id) || points_.Exists(id) == 0 || out->size() >= bound) return false;
    SegPointRecord p;
    points_.ReadRecord(id, &p);
    out->push_back(p);
    id = p.next;
  }
  return true;
}

// ---- Streets and zones --------------------------------------------------------------------

// The shape shared by every add: validate, make room in the name index,
// take an id, write, index.
template <typename Rec, typename Validate, typename Write>
int CNetDB::AddNamed(int kind, Rec* r, Validate validate, Write write) {
  if (!open_) return DBERR_NOT_OPEN;
  if (int rc = validate(*r); rc != DBERR_OK) return rc;
  const uint32_t name_kind = 1u << kind;
  if (ReserveNameIndex(name_kind) != DBERR_OK) return DBERR_NO_MEMORY;
  uint32_t id = NewId(kind);
  if (id == 0) return DBERR_NO_MEMORY;
  r->id = static_cast<decltype(r->id)>(id);
  if (write(id, r) != 0) {
    UndoNewId(kind, id, last_id_from_list_);
    return DBERR_NO_MEMORY;
  }
  InsertInNameIndex(name_kind, id);
  return DBERR_OK;
}

template <typename Rec, typename Validate, typename Write>
int CNetDB::ModifyNamed(int kind, const Rec& r, Validate validate, Write write) {
  if (!open_) return DBERR_NOT_OPEN;
  bool changed = false;
  if (int rc = validate(r, &changed); rc != DBERR_OK) return rc;
  if (write(r.id, &r) != 0) return DBERR_NO_MEMORY;
  if (changed) {
    const uint32_t name_kind = 1u << kind;
    RemoveFromNameIndex(name_kind, r.id, true);
    InsertInNameIndex(name_kind, r.id);
  }
  return DBERR_OK;
}

int CNetDB::DeleteNamed(int kind, uint32_t id, bool check, bool used) {
  if (!open_) return DBERR_NOT_OPEN;
  if (IsWordKind(kind)) id &= 0xFFFF;
  if (!IsLiveId(kind, id)) return DBERR_USED_BY_SEGMENT;
  if (check && used) return DBERR_IN_USE;
  if (ReserveDeletion(kind) != DBERR_OK) return DBERR_NO_MEMORY;
  const uint32_t live_before = LiveCount(kind);
  table(kind).DeleteRecord(id);
  RecordDeletedId(kind, id);
  RemoveFromNameIndexN(IndexSlot(1u << kind), id, live_before);
  return DBERR_OK;
}

int CNetDB::AddStreet(StreetRecord* r) {
  return AddNamed(kStreetKind, r, [&](const StreetRecord& x) { return ValidateStreet(x, false); },
                  [&](uint32_t id, StreetRecord* x) { return streets_.WriteRecord(id, x); });
}
int CNetDB::ModifyStreet(const StreetRecord& r) {
  return ModifyNamed(kStreetKind, r, [&](const StreetRecord& x, bool* c) { return ValidateStreet(x, true, c); },
                     [&](uint32_t id, const StreetRecord* x) { return streets_.WriteRecord(id, x); });
}
int CNetDB::DeleteStreet(uint32_t id, bool check) {
  if (!open_) return DBERR_NOT_OPEN;
  return DeleteNamed(kStreetKind, id, check, check && IsValidStreetId(id) && IsStreetUsed(id));
}

int CNetDB::AddBorough(BoroughRecord* r) {
  return AddNamed(kBoroughKind, r, [&](const BoroughRecord& x) { return ValidateBorough(x, false); },
                  [&](uint32_t id, BoroughRecord* x) { return boroughs_.WriteRecord(id, x); });
}
int CNetDB::ModifyBorough(const BoroughRecord& r) {
  return ModifyNamed(kBoroughKind, r, [&](const BoroughRecord& x, bool* c) { return ValidateBorough(x, true, c); },
                     [&](uint32_t id, const BoroughRecord* x) { return boroughs_.WriteRecord(id, x); });
}
int CNetDB::DeleteBorough(uint32_t id, bool check) {
  if (!open_) return DBERR_NOT_OPEN;
  return DeleteNamed(kBoroughKind, id, check, check && IsValidBoroughId(id) && IsZoneUsed(ZONE_BOROUGH, id));
}

int CNetDB::AddTown(TownRecord* r) {
  return AddNamed(kTownKind, r, [&](const TownRecord& x) { return ValidateTown(x, false); },
                  [&](uint32_t id, TownRecord* x) { return towns_.WriteRecord(id, x); });
}
int CNetDB::ModifyTown(const TownRecord& r) {
  return ModifyNamed(kTownKind, r, [&](const TownRecord& x, bool* c) { return ValidateTown(x, true, c); },
                     [&](uint32_t id, const TownRecord* x) { return towns_.WriteRecord(id, x); });
}
int CNetDB::DeleteTown(uint32_t id, bool check) {
  if (!open_) return DBERR_NOT_OPEN;
  return DeleteNamed(kTownKind, id, check, check && IsValidTownId(id) && IsZoneUsed(ZONE_TOWN, id));
}

int CNetDB::AddShire(ShireRecord* r) {
  return AddNamed(kShireKind, r, [&](const ShireRecord& x) { return ValidateShire(x, false); },
                  [&](uint32_t id, ShireRecord* x) { return shires_.WriteRecord(id, x); });
}
int CNetDB::ModifyShire(const ShireRecord& r) {
  return ModifyNamed(kShireKind, r, [&](const ShireRecord& x, bool* c) { return ValidateShire(x, true, c); },
                     [&](uint32_t id, const ShireRecord* x) { return shires_.WriteRecord(id, x); });
}
int CNetDB::DeleteShire(uint32_t id, bool check) {
  if (!open_) return DBERR_NOT_OPEN;
  return DeleteNamed(kShireKind, id, check, check && IsValidShireId(id) && IsZoneUsed(ZONE_SHIRE, id & 0xFFFF));
}

int CNetDB::AddCounty(CountyRecord* r) {
  return AddNamed(kCountyKind, r, [&](const CountyRecord& x) { return ValidateCounty(x, false); },
                  [&](uint32_t id, CountyRecord* x) { return counties_.WriteRecord(id, x); });
}
int CNetDB::ModifyCounty(const CountyRecord& r) {
  return ModifyNamed(kCountyKind, r, [&](const CountyRecord& x, bool* c) { return ValidateCounty(x, true, c); },
                     [&](uint32_t id, const CountyRecord* x) { return counties_.WriteRecord(id, x); });
}
int CNetDB::DeleteCounty(uint32_t id, bool check) {
  if (!open_) return DBERR_NOT_OPEN;
  return DeleteNamed(kCountyKind, id, check,
                     check && IsValidCountyId(id) && IsZoneUsed(ZONE_COUNTY, id & 0xFFFF));
}

int CNetDB::AddState(StateRecord* r) {
  return AddNamed(kStateKind, r, [&](const StateRecord& x) { return ValidateState(x, false); },
                  [&](uint32_t id, StateRecord* x) { return states_.WriteRecord(id, x); });
}
int CNetDB::ModifyState(const StateRecord& r) {
  return ModifyNamed(kStateKind, r, [&](const StateRecord& x, bool* c) { return ValidateState(x, true, c); },
                     [&](uint32_t id, const StateRecord* x) { return states_.WriteRecord(id, x); });
}
int CNetDB::DeleteState(uint32_t id, bool check) {
  if (!open_) return DBERR_NOT_OPEN;
  return DeleteNamed(kStateKind, id, check, check && IsValidStateId(id) && IsZoneUsed(ZONE_STATE, id & 0xFFFF));
}

int CNetDB::AddNation(NationRecord* r) {
  return AddNamed(kNationKind, r, [&](const NationRecord& x) { return ValidateNation(x, false); },
                  [&](uint32_t id, NationRecord* x) { return nations_.WriteRecord(id, x); });
}
int CNetDB::ModifyNation(const NationRecord& r) {
  return ModifyNamed(kNationKind, r, [&](const NationRecord& x, bool* c) { return ValidateNation(x, true, c); },
                     [&](uint32_t id, const NationRecord* x) { return nations_.WriteRecord(id, x); });
}
int CNetDB::DeleteNation(uint32_t id, bool check) {
  if (!open_) return DBERR_NOT_OPEN;
  return DeleteNamed(kNationKind, id, check,
                     check && IsValidNationId(id) && IsZoneUsed(ZONE_NATION, id & 0xFFFF));
}

// ---- In-use tests -------------------------------------------------------------------------

bool CNetDB::IsStreetUsed(uint32_t street) {
  for (uint32_t s = 1; s <= header_.LastID[kSegmentKind]; ++s) {
    if (segments_.Exists(s) && segments_.GetStreetId(s) == street) return true;
  }
  return false;
}

bool CNetDB::IsZoneUsed(uint32_t type, uint32_t id) {
  const ZoneRef ref = MakeZoneRef(id, type);
  for (uint32_t s = 1; s <= header_.LastID[kSegmentKind]; ++s) {
    if (segments_.Exists(s) && segments_.GetUpZone(s) == ref) return true;
  }
  if (type == ZONE_TOWN) {
    for (uint32_t b = 1; b <= header_.LastID[kBoroughKind]; ++b) {
      if (boroughs_.Exists(b) && boroughs_.GetTownId(b) == id) return true;
    }
  }
  if (type == ZONE_SHIRE) {
    for (uint32_t t = 1; t <= header_.LastID[kTownKind]; ++t) {
      if (towns_.Exists(t) && towns_.GetShireId(t) == id) return true;
    }
  }
  if (type >= ZONE_COUNTY && type <= ZONE_NATION) {
    for (uint32_t s = 1; s <= header_.LastID[kShireKind]; ++s) {
      if (shires_.Exists(s) && shires_.GetUpZone(s) == ref) return true;
    }
    for (uint32_t c = 1; c <= header_.LastID[kCountyKind]; ++c) {
      if (counties_.Exists(c) && counties_.GetUpZone(c) == ref) return true;
    }
  }
  if (type == ZONE_NATION) {
    for (uint32_t s = 1; s <= header_.LastID[kStateKind]; ++s) {
      if (states_.Exists(s) && states_.GetNationId(s) == id) return true;
    }
  }
  return false;
}

// ---- Name searches -------------------------------------------------------------------------

int CNetDB::SearchStreetIndex(const std::string& name, int type, uint32_t* id, bool exact) {
  if (!open_) return DBERR_NOT_OPEN;
  const StreetKey key{name, type};
  const uint32_t n = LiveCount(kStreetKind);
  const uint32_t* ids = names_[0]->dwords();
  if (!street_prefixes_.built() || street_prefixes_.size() != n) BuildStreetPrefixes();
  const StreetNamePrefixes::Key searched = StreetNamePrefixes::KeyOf(name, 0);
  const int64_t at = BisectNameIndex(n, exact, [&](int64_t mid) {
    if (street_prefixes_.built()) {
      if (const std::optional<EntryOrder> order = street_prefixes_.OrderOf(static_cast<uint32_t>(mid), searched, type))
        return *order;
    }
    const StreetKey entry = StreetKeyOf(ids[mid]);
    const int c = CompareStreetKeys(entry, key);
    return EntryOrder{c, !exact && c != 0 && IsPrefixMatch(entry, key)};
  });
  *id = at < 0 ? 0 : ids[at];
  return DBERR_OK;
}

void CNetDB::BuildStreetPrefixes() {
  street_prefixes_.Clear();
  const uint32_t n = LiveCount(kStreetKind);
  if (n > names_[0]->length()) return;
  const uint32_t* ids = names_[0]->dwords();
  const uint32_t last = header_.LastID[kStreetKind];
  constexpr uint32_t kNone = 0xFFFFFFFFu;
  try {
    // The records are read in id order (neighbours share blocks), each
    // key going to its index position.
    std::vector<uint32_t> position(static_cast<size_t>(last) + 1, kNone);
    for (uint32_t i = 0; i < n; ++i) {
      // An id twice or beyond the last: a damaged index keeps plain reads.
      if (ids[i] > last || position[ids[i]] != kNone) return;
      position[ids[i]] = i;
    }
    std::vector<StreetNamePrefixes::Key> keys(n);
    for (uint32_t street = 0; street <= last; ++street) {
      if (position[street] == kNone) continue;
      keys[position[street]] = StreetNamePrefixes::KeyOf(streets_.GetName(street), streets_.GetType(street));
    }
    street_prefixes_.Assign(std::move(keys));
  } catch (const std::bad_alloc&) {
    street_prefixes_.Clear();
  }
}

int CNetDB::SearchBoroughIndex(const std::string& name, uint32_t town, uint32_t* id, bool exact) {
  if (!open_) return DBERR_NOT_OPEN;
  return SearchBoroughIndexByTownName(name, towns_.GetName(town), id, exact);
}

int CNetDB::SearchTownIndex(const std::string& name, uint16_t shire, uint32_t* id, bool exact) {
  if (!open_) return DBERR_NOT_OPEN;
  return SearchTownIndexByShireName(name, shires_.GetName(shire), id, exact);
}

int CNetDB::SearchBoroughIndexByTownName(const std::string& name, const std::string& town, uint32_t* id,
                                         bool exact) {
  if (!open_) return DBERR_NOT_OPEN;
  *id = FindInNameIndex(names_[1]->dwords(), LiveCount(kBoroughKind), NamePair{name, town},
                        [this](uint32_t e) { return BoroughKeyOf(e); }, exact);
  return DBERR_OK;
}

int CNetDB::SearchTownIndexByShireName(const std::string& name, const std::string& shire, uint32_t* id, bool exact) {
  if (!open_) return DBERR_NOT_OPEN;
  *id = FindInNameIndex(names_[2]->dwords(), LiveCount(kTownKind), NamePair{name, shire},
                        [this](uint32_t e) { return TownKeyOf(e); }, exact);
  return DBERR_OK;
}

int CNetDB::SearchUpperIndex(int kind, const std::string& name, uint16_t* id, bool exact) {
  if (!open_) return DBERR_NOT_OPEN;
  CNetTable& tb = table(kind);
  *id = static_cast<uint16_t>(FindInNameIndex(names_[kind - kStreetKind]->words_data(), LiveCount(kind), name,
                                              [&tb](uint16_t e) { return tb.GetText(e, 0); }, exact));
  return DBERR_OK;
}

int CNetDB::SearchShireIndex(const std::string& name, uint16_t* id, bool exact) {
  return SearchUpperIndex(kShireKind, name, id, exact);
}
int CNetDB::SearchCountyIndex(const std::string& name, uint16_t* id, bool exact) {
  return SearchUpperIndex(kCountyKind, name, id, exact);
}
int CNetDB::SearchStateIndex(const std::string& name, uint16_t* id, bool exact) {
  return SearchUpperIndex(kStateKind, name, id, exact);
}
int CNetDB::SearchNationIndex(const std::string& name, uint16_t* id, bool exact) {
  return SearchUpperIndex(kNationKind, name, id, exact);
}

// ---- Misc ------------------------------------------------------------------------------------

int CNetDB::GetZonePosition(ZoneRef ref, int32_t* lon, int32_t* lat) {
  uint32_t id = ZoneRefId(ref);
  *lon = *lat = 0;
  switch (ZoneRefType(ref)) {
    case ZONE_BOROUGH: *lon = boroughs_.GetLongitude(id); *lat = boroughs_.GetLatitude(id); break;
    case ZONE_TOWN: *lon = towns_.GetLongitude(id); *lat = towns_.GetLatitude(id); break;
    case ZONE_SHIRE: *lon = shires_.GetLongitude(id); *lat = shires_.GetLatitude(id); break;
    case ZONE_COUNTY: *lon = counties_.GetLongitude(id); *lat = counties_.GetLatitude(id); break;
    case ZONE_STATE: *lon = states_.GetLongitude(id); *lat = states_.GetLatitude(id); break;
    case ZONE_NATION: *lon = nations_.GetLongitude(id); *lat = nations_.GetLatitude(id); break;
    default: break;
  }
  return DBERR_OK;
}

}  // namespace tebin
