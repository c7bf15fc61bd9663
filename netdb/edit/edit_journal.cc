#include "netdb/edit/edit_journal.h"

#include <utility>

namespace tebin {

namespace {

std::function<bool()>& FaultHook() {
  static std::function<bool()> hook;
  return hook;
}

constexpr int kJournalKinds[3] = {kNodeKind, kSegmentKind, kSegPointKind};

}  // namespace

void EditJournal::SetFaultHook(std::function<bool()> hook) { FaultHook() = std::move(hook); }

EditJournal::EditJournal(CNetDB& db) : db_(db) {
  for (int k = 0; k < kNetKinds; ++k) {
    last_id_[k] = db.LastId(k);
    tot_del_[k] = db.TotDel(k);
  }
}

EditJournal::~EditJournal() {
  if (!done_) Rollback();
}

bool EditJournal::Fault() { return FaultHook() && FaultHook()(); }

uint32_t EditJournal::NewId(int kind) {
  if (Fault()) return 0;
  const uint32_t id = db_.NewId(kind);
  if (id != 0 && db_.last_id_from_list()) popped_[kind].push_back({id, db_.TotDel(kind)});
  return id;
}

void EditJournal::Remember(int kind, uint32_t id) {
  const int t = kind == kNodeKind ? 0 : (kind == kSegmentKind ? 1 : 2);
  if (before_[t].count(id)) return;
  Before& b = before_[t][id];
  CNetTable& table = db_.table(kind);
  b.existed = id >= 1 && id <= db_.LastId(kind) && table.Exists(id) != 0;
  if (!b.existed) return;
  if (kind == kNodeKind) {
    db_.nodes().ReadRecord(id, &b.node);
    b.node.id = id;
  } else if (kind == kSegmentKind) {
    db_.segments().ReadRecord(id, &b.segment);
    b.segment.id = id;
  } else {
    db_.points().ReadRecord(id, &b.point);
    b.point.id = id;
  }
}

int EditJournal::WriteNode(const NodeRecord& r) {
  if (Fault()) return DBERR_NO_MEMORY;
  Remember(kNodeKind, r.id);
  return db_.nodes().WriteRecord(r.id, &r) == 0 ? DBERR_OK : DBERR_NO_MEMORY;
}

int EditJournal::WriteSegment(const SegmentRecord& r) {
  if (Fault()) return DBERR_NO_MEMORY;
  Remember(kSegmentKind, r.id);
  return db_.segments().WriteRecord(r.id, &r) == 0 ? DBERR_OK : DBERR_NO_MEMORY;
}

int EditJournal::WritePoint(const SegPointRecord& r) {
  if (Fault()) return DBERR_NO_MEMORY;
  Remember(kSegPointKind, r.id);
  return db_.points().WriteRecord(r.id, &r) == 0 ? DBERR_OK : DBERR_NO_MEMORY;
}

int EditJournal::DeleteNode(uint32_t id) {
  if (Fault() || db_.ReserveDeletion(kNodeKind) != DBERR_OK) return DBERR_NO_MEMORY;
  Remember(kNodeKind, id);
  if (db_.nodes().DeleteRecord(id) != 0) return DBERR_NO_MEMORY;
  db_.RecordDeletedId(kNodeKind, id);
  return DBERR_OK;
}

int EditJournal::DeleteSegment(uint32_t id) {
  if (Fault() || db_.ReserveDeletion(kSegmentKind) != DBERR_OK) return DBERR_NO_MEMORY;
  Remember(kSegmentKind, id);
  if (db_.segments().DeleteRecord(id) != 0) return DBERR_NO_MEMORY;
  db_.RecordDeletedId(kSegmentKind, id);
  return DBERR_OK;
}

int EditJournal::DeletePoint(uint32_t id) {
  if (Fault() || db_.ReserveDeletion(kSegPointKind) != DBERR_OK) return DBERR_NO_MEMORY;
  Remember(kSegPointKind, id);
  if (db_.points().DeleteRecord(id) != 0) return DBERR_NO_MEMORY;
  db_.RecordDeletedId(kSegPointKind, id);
  return DBERR_OK;
}

void EditJournal::RememberCell(uint32_t node) {
  if (cells_.count(node)) return;
  CellTrace& trace = cells_[node];
  auto it = before_[0].find(node);
  if (it != before_[0].end()) {
    if (it->second.existed) trace.original = db_.GetCellIndex(it->second.node.longitude, it->second.node.latitude);
  } else if (node >= 1 && node <= db_.LastId(kNodeKind) && db_.nodes().Exists(node)) {
    trace.original = db_.GetCellIndex(db_.nodes().GetLongitude(node), db_.nodes().GetLatitude(node));
  }
}

int EditJournal::RefreshNodeCell(uint32_t node, const int32_t* old_lon, const int32_t* old_lat) {
  if (Fault()) return DBERR_NO_MEMORY;
  RememberCell(node);
  cells_[node].visited.push_back(db_.GetCellIndex(db_.nodes().GetLongitude(node), db_.nodes().GetLatitude(node)));
  return db_.RefreshNodeCell(node, old_lon, old_lat) == 0 ? DBERR_OK : DBERR_NO_MEMORY;
}

int EditJournal::RemoveNodeFromCell(uint32_t node) {
  if (Fault()) return DBERR_NO_MEMORY;
  RememberCell(node);
  return db_.RemoveNodeFromCell(node) == 0 ? DBERR_OK : DBERR_NO_MEMORY;
}

int EditJournal::Finish(int rc) {
  if (rc == DBERR_OK) {
    done_ = true;
    return rc;
  }
  Rollback();
  return rc;
}

void EditJournal::Rollback() {
  if (done_) return;
  done_ = true;
  // Records first, so that node levels are computed from the old segments.
  for (int t = 0; t < 3; ++t) {
    const int kind = kJournalKinds[t];
    for (const auto& [id, b] : before_[t]) {
      if (b.existed) {
        if (kind == kNodeKind) db_.nodes().WriteRecord(id, &b.node);
        if (kind == kSegmentKind) db_.segments().WriteRecord(id, &b.segment);
        if (kind == kSegPointKind) db_.points().WriteRecord(id, &b.point);
      } else if (db_.table(kind).Exists(id)) {
        db_.table(kind).DeleteRecord(id);
      }
    }
  }
  // Id counters, and the deletion-list entries handed out since: given
  // back newest first, each into the place it was taken from (deletions
  // made in between may have written over it), so that the oldest hand-out
  // of each place writes last and leaves the entry the list had before.
  DBData& h = db_.mutable_header();
  for (int k = 0; k < kNetKinds; ++k) {
    h.LastID[k] = last_id_[k];
    for (auto it = popped_[k].rbegin(); it != popped_[k].rend(); ++it) {
      h.TotDel[k] = it->tot_del;
      db_.UndoNewId(k, it->id, true);
    }
    h.TotDel[k] = tot_del_[k];
  }
  // Grid: out of every cell the node went into, back into its own.
  const uint32_t columns = [&] {
    uint32_t c = 0, r = 0, n = 0;
    return ComputeGridShape(db_.header(), &c, &r, &n) ? c : 0u;
  }();
  for (const auto& [node, trace] : cells_) {
    std::vector<uint16_t> cells = trace.visited;
    if (trace.original) cells.push_back(*trace.original);
    for (uint16_t cell : cells) {
      if (columns == 0) break;
      // A position in the cell: its north-west corner.
      const int32_t lon = static_cast<int32_t>(h.X1 + static_cast<int64_t>(cell % columns) * h.Larghezza);
      const int32_t lat = static_cast<int32_t>(h.Y1 - static_cast<int64_t>(cell / columns) * h.Altezza);
      db_.RemoveNodeFromCell(node, &lon, &lat);
    }
    if (trace.original) db_.nodes().AddToCell(*trace.original, node, db_.NodeLevel(node));
  }
}

}  // namespace tebin
