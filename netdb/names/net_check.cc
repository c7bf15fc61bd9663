// The integrity check of an open network.
#include "netdb/names/net_check.h"

#include <new>

#include "netdb/db/read_check.h"
#include "netdb/db/result_codes.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

// `code` is what Validate returns for a bad record, or one of the kIndex values that
// CheckNodeIndex counts.
struct ErrorKind {
  int code;
  const char* text;
};

// Texts are cp1252.
const std::vector<std::vector<ErrorKind>>& ErrorKinds() {
  // The outer position is the tab number. Entry 0 stays empty because the summary takes its rows
  // from kSummary. The same code can carry another text on another tab, as 18 and 11 do, so a code
  // means something only together with its tab.
  static const std::vector<std::vector<ErrorKind>> kinds = {
      {},
      {{16, "ID del segmento invalido"}, {15, "Segnale stradale invalido"},
       {11, "ID della zona superiore invalido"}, {19, "ID della strada invalido"}},
      {{17, "ID del nodo invalido"}, {18, "ID del punto invalido"}, {19, "ID della strada invalido"},
       {11, "ID della zona superiore invalido"}, {20, "Capacit\xE0 invalida"}, {21, "Verso invalido"},
       {22, "Livello invalido"}, {24, "Priorit\xE0 invalida"}, {23, "Numero civico invalido"}},
      {{18, "ID del punto successivo invalido"}},
      {{27, "Nome nullo"}, {14, "Tipo di strada invalido"}},
      {{27, "Nome nullo"}, {11, "ID della citt\xE0 invalido"}, {12, "Coordinate del centro fuori dal rettangolo"}},
      {{27, "Nome nullo"}, {11, "ID della provincia invalido"}, {12, "Coordinate del centro fuori dal rettangolo"},
       {13, "Livello invalido"}, {25, "Popolazione del nucleo maggiore di quella totale"}},
      {{27, "Nome nullo"}, {11, "ID della zona superiore invalido"}, {12, "Coordinate del centro fuori dal rettangolo"}},
      {{27, "Nome nullo"}, {11, "ID della zona superiore invalido"}, {12, "Coordinate del centro fuori dal rettangolo"}},
      {{27, "Nome nullo"}, {11, "ID della nazione invalido"}, {12, "Coordinate del centro fuori dal rettangolo"}},
      {{27, "Nome nullo"}, {12, "Coordinate del centro fuori dal rettangolo"}},
      {{kIndexBadNode, "ID del nodo invalido"}, {kIndexNodeTwice, "Nodo usato pi\xF9 di una volta"},
       {kIndexWrongCell, "Posizione errata di un nodo"}, {kIndexNodeUnused, "Nodo non usato"}},
  };
  return kinds;
}

const char* const kTitles[kCheckTabs] = {"Riassunto", "Nodi",     "Segmenti", "Punti di segmento",
                                         "Strade",    "Localit\xE0", "Citt\xE0", "Province",
                                         "Regioni",   "Stati",    "Nazioni",  "Indici nodi"};
// Row k belongs to tab k + 1, since the summary has no row for itself. The order must follow
// kTitles from its second entry on.
const char* const kSummary[kCheckKinds] = {
    "Errori nei nodi",          "Errori nei segmenti",   "Errori nei punti di segmento",
    "Errori nelle strade",      "Errori nelle localit\xE0", "Errori nelle citt\xE0",
    "Errori nelle province",    "Errori nelle regioni",  "Errori negli stati",
    "Errori nelle nazioni",     "Errori nell'indice dei nodi"};

}  // namespace

NetCheck::NetCheck() {
  for (int tab = 0; tab < kCheckTabs; ++tab) {
    lists_[tab].title = kTitles[tab];
    if (tab == 0) {
      // The code of a summary row is the number of the tab it sums up; Run later fills row tab -
      // 1.
      for (int k = 0; k < kCheckKinds; ++k) lists_[0].kinds.push_back({k + 1, kSummary[k], 0});
      continue;
    }
    for (const ErrorKind& s : ErrorKinds()[tab]) lists_[tab].kinds.push_back({s.code, s.text, 0});
  }
}

uint32_t NetCheck::ResultMessage(Result r) {
  switch (r) {
    case Result::kCancelled: return 63266;
    case Result::kNoMemory: return 63054;
    case Result::kClean: return 63267;
    case Result::kCorrupt: return 63268;
    case Result::kReadError: return 63063;
  }
  // Reached only by a value the switch does not list, which is then reported like kCorrupt.
  return 63268;
}

void NetCheck::Count(int tab, int code, const Observer& observer) {
  std::vector<CheckErrorKind>& kinds = lists_[tab].kinds;
  size_t row = 0;
  while (row < kinds.size() && kinds[row].code != code) ++row;
  if (row == kinds.size()) {
    // A code the tab does not list gets a row of its own rather than
    // being lost or looked for past the list's end.
    kinds.push_back({code, "Errore " + std::to_string(code), 0});
  }
  // Raised before the observer is told, so it can read the new count at once. The row may be one
  // that was just added, past those the tab began with.
  ++kinds[row].count;
  if (observer.count_changed) observer.count_changed(tab, static_cast<int>(row));
}

// Gives 0 for a record in order, DBERR_READ when the record cannot be fetched, and otherwise the
// code of the first-hand validation, which Count looks up on the tab of that kind.
int NetCheck::Validate(CNetDB& db, int kind, uint32_t id) {
  switch (kind) {
    case kNodeKind: {
      NodeRecord r;
      if (db.GetNode(id, &r) != DBERR_OK) return DBERR_READ;
      return db.ValidateNode(r, false, true);
    }
    case kSegmentKind: {
      SegmentRecord r;
      if (db.GetSegment(id, &r) != DBERR_OK) return DBERR_READ;
      return db.ValidateSegment(r, false, true);
    }
    case kSegPointKind: {
      SegPointRecord r;
      if (db.GetSegPoint(id, &r) != DBERR_OK) return DBERR_READ;
      return db.ValidateSegPoint(r, false, true);
    }
    case kStreetKind: {
      StreetRecord r;
      if (db.GetStreet(id, &r) != DBERR_OK) return DBERR_READ;
      return db.ValidateStreet(r, true);
    }
    case kBoroughKind: {
      BoroughRecord r;
      if (db.GetBorough(id, &r) != DBERR_OK) return DBERR_READ;
      return db.ValidateBorough(r, true);
    }
    case kTownKind: {
      TownRecord r;
      if (db.GetTown(id, &r) != DBERR_OK) return DBERR_READ;
      return db.ValidateTown(r, true);
    }
    case kShireKind: {
      ShireRecord r;
      if (db.GetShire(id, &r) != DBERR_OK) return DBERR_READ;
      return db.ValidateShire(r, true);
    }
    case kCountyKind: {
      CountyRecord r;
      if (db.GetCounty(id, &r) != DBERR_OK) return DBERR_READ;
      return db.ValidateCounty(r, true);
    }
    case kStateKind: {
      StateRecord r;
      if (db.GetState(id, &r) != DBERR_OK) return DBERR_READ;
      return db.ValidateState(r, true);
    }
    case kNationKind: {
      NationRecord r;
      if (db.GetNation(id, &r) != DBERR_OK) return DBERR_READ;
      return db.ValidateNation(r, true);
    }
    default: return 0;
  }
}

NetCheck::Result NetCheck::CheckTable(CNetDB& db, int kind, const Observer& observer, ProgressSink& progress) {
  // Tab 0 is the summary, so each table's tab lies one above its kind.
  const int tab = kind + 1;
  uint32_t last = db.LastId(kind);
  // From shires up only the low 16 bits of the last id count, as in the name lists.
  if (kind >= kShireKind) last &= 0xFFFF;
  if (observer.tab_started) observer.tab_started(tab);
  progress.Begin(100, lists_[tab].title);
  CNetTable& table = db.table(kind);
  const NetworkReadCheck reads(db);
  // The test for 0 ends the loop when `id` wraps: with `last` at 0xFFFFFFFF the comparison alone
  // would never turn false.
  for (uint32_t id = 1; id <= last && id != 0; ++id) {
    if (progress.Cancelled()) return Result::kCancelled;
    const bool exists = table.Exists(id) != 0;
    const int code = exists ? Validate(db, kind, id) : 0;
    // A record, or a record it refers to, that could not be read is not
    // what the file holds: the check ends there rather than count it.
    if (reads.failed()) {
      read_error_ = reads.failure();
      return Result::kReadError;
    }
    // Comes after the read check on purpose: a failed read inside Exists must not pass for a
    // deleted record. Deleted ids are skipped without an error.
    if (!exists) continue;
    if (code != 0) Count(tab, code, observer);
    progress.Step(static_cast<int32_t>(static_cast<uint64_t>(id) * 100 / last));
  }
  return Result::kClean;
}

NetCheck::Result NetCheck::CheckNodeIndex(CNetDB& db, const Observer& observer, ProgressSink& progress) {
  if (observer.tab_started) observer.tab_started(kNodeIndexTab);
  progress.Begin(100, lists_[kNodeIndexTab].title);
  const uint32_t last = db.LastId(kNodeKind);
  std::vector<uint8_t> seen;
  try {
    // One byte for each id, plus one so that an id is its own index and slot 0 stays unused. On a
    // large network this block can be refused, which ends the check with kNoMemory.
    seen.assign(static_cast<size_t>(last) + 1, 0);
  } catch (const std::bad_alloc&) {
    return Result::kNoMemory;
  }
  CNodeTable& nodes = db.nodes();
  const NetworkReadCheck reads(db);
  const auto read_failed = [&] {
    if (!reads.failed()) return false;
    read_error_ = reads.failure();
    return true;
  };
  uint32_t counter = 0;
  const uint32_t cells = db.GetCellCount();
  for (uint32_t cell = 0; cell < cells; ++cell) {
    const uint32_t count = nodes.ListCount(cell);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t node = nodes.GetListEntry(cell, i);
      // Each test runs only when the one before allows it, so a bad id never indexes `seen` nor
      // has its position read, and an entry counts as one error at most. A node of cell 9 that is
      // listed in cells 4 and 9 counts as a wrong cell at 4 and as used twice at 9.
      const bool valid = db.IsValidNodeId(node);
      const bool twice = valid && seen[node] != 0;
      const bool wrong_cell =
          valid && !twice && db.GetCellIndex(nodes.GetLongitude(node), nodes.GetLatitude(node)) != cell;
      // Asked before anything is counted, because a position that could not be read would look
      // like a wrong cell.
      if (read_failed()) return Result::kReadError;
      if (!valid) {
        Count(kNodeIndexTab, kIndexBadNode, observer);
      } else if (twice) {
        Count(kNodeIndexTab, kIndexNodeTwice, observer);
      } else {
        // Marked even when the cell is wrong, so that the second pass does not report the same
        // node as unused too.
        seen[node] = 1;
        if (wrong_cell) Count(kNodeIndexTab, kIndexWrongCell, observer);
      }
      ++counter;
      if (last != 0) progress.Step(static_cast<int32_t>(static_cast<uint64_t>(counter) * 100 / last));
      if (progress.Cancelled()) return Result::kCancelled;
    }
  }
  // The second pass starts the bar again from 0; it looks for live nodes that no cell listed.
  progress.Step(0);
  for (uint32_t id = 1; id <= last && id != 0; ++id) {
    // `seen` is tested first, so Exists is asked only about nodes the first pass did not meet.
    const bool unused = seen[id] == 0 && nodes.Exists(id) != 0;
    if (read_failed()) return Result::kReadError;
    if (unused) Count(kNodeIndexTab, kIndexNodeUnused, observer);
    if (progress.Cancelled()) return Result::kCancelled;
    progress.Step(static_cast<int32_t>(static_cast<uint64_t>(id - 1) * 100 / last));
  }
  return Result::kClean;
}

NetCheck::Result NetCheck::Run(CNetDB& db, const std::array<bool, kCheckKinds>& chosen, const Observer& observer,
                               ProgressSink& progress) {
  // Only the counts go back to 0. Rows that Count added for unlisted codes stay from one run to
  // the next.
  for (CheckList& list : lists_) {
    for (CheckErrorKind& k : list.kinds) k.count = 0;
  }
  total_ = 0;
  read_error_ = {};
  Result result = Result::kClean;
  // CheckTable returns kClean even after counting errors, so bad records do not keep the later
  // tables from being checked; only a cancel or a read error ends the loop.
  for (int kind = 0; kind < kNetKinds && result == Result::kClean; ++kind) {
    if (chosen[kind]) result = CheckTable(db, kind, observer, progress);
  }
  if (result == Result::kClean && chosen[kNodeIndexTab - 1]) result = CheckNodeIndex(db, observer, progress);
  progress.End();
  // Done after a cancelled or failed run as well, so the summary shows what was counted up to
  // then.
  for (int tab = 1; tab < kCheckTabs; ++tab) {
    uint64_t sum = 0;
    for (const CheckErrorKind& k : lists_[tab].kinds) sum += k.count;
    const uint32_t clipped = sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
    lists_[0].kinds[tab - 1].count = clipped;
    // The sum stops at the top instead of wrapping: 4294967290 plus 10 would come out as 4, but
    // stays at 4294967295.
    total_ = total_ > UINT32_MAX - clipped ? UINT32_MAX : total_ + clipped;
  }
  // Only a run that went through to its end becomes kCorrupt; a cancelled or failed one keeps its
  // own result even when errors were counted.
  if (result == Result::kClean && total_ != 0) result = Result::kCorrupt;
  return result;
}

}  // namespace tebin
