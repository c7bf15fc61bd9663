#include "netdb/edit/zone_transfer.h"

#include <vector>

#include "netdb/edit/edit_journal.h"

namespace tebin {

namespace {

// Segments and nodes that name `from` (a street id, or a ZoneRef) take `to`.
// `street` picks the field: the street id, else the zone.
int MoveGraphUsers(EditJournal& j, bool street, uint32_t from, uint32_t to) {
  CNetDB& db = j.db();
  const uint32_t last_segment = db.LastId(kSegmentKind);
  for (uint32_t id = 1; id <= last_segment; ++id) {
    SegmentRecord s;
    if (!db.IsValidSegmentId(id) || db.GetSegment(id, &s) != DBERR_OK) continue;
    uint32_t& field = street ? s.street_id : s.up_zone;
    if (field != from) continue;
    field = to;
    if (int rc = j.WriteSegment(s); rc != DBERR_OK) return rc;
  }
  const uint32_t last_node = db.LastId(kNodeKind);
  for (uint32_t id = 1; id <= last_node; ++id) {
    NodeRecord n;
    if (!db.IsValidNodeId(id) || db.GetNode(id, &n) != DBERR_OK) continue;
    uint32_t& field = street ? n.street_id : n.up_zone;
    if (field != from) continue;
    field = to;
    if (int rc = j.WriteNode(n); rc != DBERR_OK) return rc;
  }
  return DBERR_OK;
}

// Widens the kept element's rectangle by the old one's through `modify`;
// `read` gives the two records.
template <class Rec, class Read, class Modify>
int WidenRect(uint32_t from, uint32_t to, Read read, Modify modify) {
  Rec old_rec, kept;
  if (read(from, &old_rec) != DBERR_OK || read(to, &kept) != DBERR_OK) return DBERR_BAD_UPZONE;
  if (old_rec.rect.IsEmpty()) return DBERR_OK;
  kept.rect.Include(old_rec.rect);
  return modify(kept);
}

}  // namespace

int TransferStreet(CNetDB& db, uint32_t from, uint32_t to) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  if (from == to || !db.IsValidStreetId(from) || !db.IsValidStreetId(to)) return DBERR_BAD_UPZONE;
  StreetRecord before;
  if (db.GetStreet(to, &before) != DBERR_OK) return DBERR_BAD_UPZONE;
  EditJournal j(db);
  int rc = MoveGraphUsers(j, true, from, to);
  if (rc == DBERR_OK) {
    rc = WidenRect<StreetRecord>(
        from, to, [&](uint32_t id, StreetRecord* r) { return db.GetStreet(id, r); },
        [&](const StreetRecord& r) { return db.ModifyStreet(r); });
  }
  return j.Finish(rc);
}

int TransferBorough(CNetDB& db, uint32_t from, uint32_t to) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  if (from == to || !db.IsValidBoroughId(from) || !db.IsValidBoroughId(to)) return DBERR_BAD_UPZONE;
  EditJournal j(db);
  int rc = MoveGraphUsers(j, false, MakeZoneRef(from, ZONE_BOROUGH), MakeZoneRef(to, ZONE_BOROUGH));
  if (rc == DBERR_OK) {
    rc = WidenRect<BoroughRecord>(
        from, to, [&](uint32_t id, BoroughRecord* r) { return db.GetBorough(id, r); },
        [&](const BoroughRecord& r) { return db.ModifyBorough(r); });
  }
  return j.Finish(rc);
}

int TransferTown(CNetDB& db, uint32_t from, uint32_t to) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  if (from == to || !db.IsValidTownId(from) || !db.IsValidTownId(to)) return DBERR_BAD_UPZONE;
  TownRecord kept_before;
  if (db.GetTown(to, &kept_before) != DBERR_OK) return DBERR_BAD_UPZONE;

  // The localities move first, through the network's own modify so that
  // their name index follows; what moved is put back on any failure.
  std::vector<BoroughRecord> moved;
  auto undo_localities = [&] {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) db.ModifyBorough(*it);
  };
  int rc = DBERR_OK;
  const uint32_t last_borough = db.LastId(kBoroughKind);
  for (uint32_t id = 1; id <= last_borough && rc == DBERR_OK; ++id) {
    BoroughRecord b;
    if (!db.IsValidBoroughId(id) || db.GetBorough(id, &b) != DBERR_OK || b.town_id != from) continue;
    BoroughRecord changed = b;
    changed.town_id = to;
    rc = db.ModifyBorough(changed);
    if (rc == DBERR_OK) moved.push_back(b);
  }
  if (rc != DBERR_OK) {
    undo_localities();
    return rc;
  }

  EditJournal j(db);
  rc = MoveGraphUsers(j, false, MakeZoneRef(from, ZONE_TOWN), MakeZoneRef(to, ZONE_TOWN));
  bool widened = false;
  if (rc == DBERR_OK) {
    rc = WidenRect<TownRecord>(
        from, to, [&](uint32_t id, TownRecord* r) { return db.GetTown(id, r); },
        [&](const TownRecord& r) { return db.ModifyTown(r); });
    widened = rc == DBERR_OK;
  }
  if (rc != DBERR_OK) {
    j.Rollback();
    if (widened) db.ModifyTown(kept_before);
    undo_localities();
    return rc;
  }
  return j.Finish(DBERR_OK);
}

}  // namespace tebin
