#include "names/maintenance_edits.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "edit/edit_journal.h"
#include "naming/element_names.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

constexpr int kPiazza = 5;
constexpr int kPiazzale = 6;
const char* const kConnectors[] = {" di", " del", " dei", " delle", " dell'", " della", " degli"};

int CountSlots(CNetDB& db, uint32_t node) {
  int n = 0;
  for (int slot = 0; slot < kNodeSlots; ++slot) n += db.nodes().GetSegment(node, slot) != 0;
  return n;
}

// Deletes a segment with its shape points; an end node left without
// segments goes too, any other has its grid entry follow its level.
int DropSegment(EditJournal& j, uint32_t segment) {
  CNetDB& db = j.db();
  const uint32_t ends[2] = {db.segments().GetNode1(segment), db.segments().GetNode2(segment)};
  std::vector<SegPointRecord> points;
  if (!db.GetSegmentPoints(segment, &points)) return DBERR_BAD_POINT_ID;
  for (const SegPointRecord& p : points) {
    if (int rc = j.DeletePoint(p.id); rc != DBERR_OK) return rc;
  }
  for (uint32_t node : ends) {
    if (!db.IsValidNodeId(node)) continue;
    NodeRecord r;
    if (int rc = db.GetNode(node, &r); rc != DBERR_OK) return rc;
    bool changed = false;
    for (int slot = 0; slot < kNodeSlots; ++slot) {
      if (r.segments[slot] != segment) continue;
      r.segments[slot] = 0;
      r.signs[slot] = 0;
      for (int other = 0; other < kNodeSlots; ++other) r.times[slot][other] = r.times[other][slot] = 0;
      changed = true;
    }
    if (changed) {
      if (int rc = j.WriteNode(r); rc != DBERR_OK) return rc;
    }
  }
  if (int rc = j.DeleteSegment(segment); rc != DBERR_OK) return rc;
  for (uint32_t node : ends) {
    if (!db.IsValidNodeId(node)) continue;  // a loop's node, already gone
    int rc = DBERR_OK;
    if (CountSlots(db, node) == 0) {
      rc = j.RemoveNodeFromCell(node);
      if (rc == DBERR_OK) rc = j.DeleteNode(node);
    } else {
      rc = j.RefreshNodeCell(node);
    }
    if (rc != DBERR_OK) return rc;
  }
  return DBERR_OK;
}

int LowLevelSteps(EditJournal& j, int level, ProgressSink& progress, uint32_t* deleted) {
  CNetDB& db = j.db();
  const uint32_t last_segment = db.LastId(kSegmentKind);
  progress.Begin(100, {});
  for (uint32_t s = 1; s <= last_segment && s != 0; ++s) {
    if (!db.IsValidSegmentId(s)) continue;
    if (db.segments().GetLevel(s) < level) {
      if (int rc = DropSegment(j, s); rc != DBERR_OK) return rc;
      ++*deleted;
    } else if (ZoneRefType(db.segments().GetUpZone(s)) == ZONE_BOROUGH) {
      SegmentRecord r;
      if (int rc = db.GetSegment(s, &r); rc != DBERR_OK) return rc;
      r.up_zone = 0;
      if (int rc = j.WriteSegment(r); rc != DBERR_OK) return rc;
    }
    progress.Step(static_cast<int32_t>(static_cast<uint64_t>(s) * 100 / last_segment));
  }
  progress.End();
  // Dead ends of the given level that belong to nothing.
  const uint32_t last_node = db.LastId(kNodeKind);
  for (uint32_t start = 1; start <= last_node && start != 0; ++start) {
    uint32_t node = start;
    while (db.IsValidNodeId(node) && CountSlots(db, node) == 1) {
      uint32_t s = 0;
      for (int slot = 0; slot < kNodeSlots && s == 0; ++slot) s = db.nodes().GetSegment(node, slot);
      if (db.segments().GetLevel(s) != level || db.segments().GetStreetId(s) != 0 ||
          db.segments().GetUpZone(s) != 0) {
        break;
      }
      const uint32_t n1 = db.segments().GetNode1(s);
      const uint32_t other = n1 == node ? db.segments().GetNode2(s) : n1;
      if (int rc = DropSegment(j, s); rc != DBERR_OK) return rc;
      ++*deleted;
      node = other;
    }
  }
  return DBERR_OK;
}

template <typename... Args>
void AppendF(std::string* out, const char* format, Args... args) {
  char line[600];
  const int n = std::snprintf(line, sizeof(line), format, args...);
  if (n > 0) out->append(line, std::min<size_t>(static_cast<size_t>(n), sizeof(line) - 1));
}

bool IsConnectorName(const std::string& base, const std::string& other) {
  if (other == base) return true;
  for (const char* c : kConnectors) {
    if (other == base + c) return true;
  }
  return false;
}

// Every segment and node of `from` now names `to`.
int RepointStreet(EditJournal& j, uint32_t from, uint32_t to) {
  CNetDB& db = j.db();
  for (uint32_t s = 1, last = db.LastId(kSegmentKind); s <= last && s != 0; ++s) {
    if (!db.IsValidSegmentId(s) || db.segments().GetStreetId(s) != from) continue;
    SegmentRecord r;
    if (int rc = db.GetSegment(s, &r); rc != DBERR_OK) return rc;
    r.street_id = to;
    if (int rc = j.WriteSegment(r); rc != DBERR_OK) return rc;
  }
  for (uint32_t n = 1, last = db.LastId(kNodeKind); n <= last && n != 0; ++n) {
    if (!db.IsValidNodeId(n) || db.nodes().GetStreetId(n) != from) continue;
    NodeRecord r;
    if (int rc = db.GetNode(n, &r); rc != DBERR_OK) return rc;
    r.street_id = to;
    if (int rc = j.WriteNode(r); rc != DBERR_OK) return rc;
  }
  return DBERR_OK;
}

}  // namespace

int DeleteLowLevelSegments(CNetDB& db, int level, ProgressSink& progress, uint32_t* deleted) {
  uint32_t count = 0;
  EditJournal j(db);
  const int rc = j.Finish(LowLevelSteps(j, level, progress, &count));
  if (deleted) *deleted = rc == DBERR_OK ? count : 0;
  return rc;
}

int MergeConnectorStreets(CNetDB& db, ElementNames& names, ProgressSink& progress, StreetMergeReport* report) {
  *report = StreetMergeReport{};
  // The streets in name order with their names and types.
  struct Entry {
    uint32_t id;
    std::string name;
    uint8_t type;
  };
  std::vector<Entry> streets;
  uint32_t live = 0;
  db.GetStreetCount(&live);
  for (uint32_t i = 0; i < live; ++i) {
    const uint32_t id = db.NameIndexEntry(NAME_STREETS, i);
    if (db.IsValidStreetId(id)) streets.push_back({id, db.streets().GetName(id), db.streets().GetType(id)});
  }
  std::map<uint32_t, uint32_t> into;  // merged street -> street it goes into
  for (size_t i = 0; i < streets.size(); ++i) {
    for (size_t k = i + 1; k < streets.size() && streets[k].name.starts_with(streets[i].name); ++k) {
      if (streets[k].type == streets[i].type && IsConnectorName(streets[i].name, streets[k].name)) {
        into[streets[i].id] = streets[k].id;
        break;
      }
    }
  }
  // "Piazza X" into "Piazzale X": runs of one name.
  for (size_t i = 0; i < streets.size();) {
    size_t end = i;
    uint32_t piazza = 0, piazzale = 0;
    for (; end < streets.size() && streets[end].name == streets[i].name; ++end) {
      if (streets[end].type == kPiazza) piazza = streets[end].id;
      if (streets[end].type == kPiazzale) piazzale = streets[end].id;
    }
    if (piazza != 0 && piazzale != 0 && !into.contains(piazza)) into[piazza] = piazzale;
    i = end;
  }
  // A chain a -> b -> c ends at c.
  auto final_target = [&into](uint32_t id) {
    for (size_t hops = 0; into.contains(id) && hops <= into.size(); ++hops) id = into.at(id);
    return id;
  };
  EditJournal j(db);
  int rc = DBERR_OK;
  progress.Begin(static_cast<int32_t>(into.size()), {});
  int32_t step = 0;
  for (const auto& [from, to] : into) {
    rc = RepointStreet(j, from, final_target(to));
    if (rc != DBERR_OK) break;
    progress.Step(++step);
  }
  progress.End();
  if (int done = j.Finish(rc); done != DBERR_OK) return done;
  for (const auto& [from, to] : into) {
    const uint32_t target = final_target(to);
    report->merged.emplace_back(from, target);
    AppendF(&report->log, "da  %s  a  %s\r\n", names.GetStreetName(from, true).c_str(),
            names.GetStreetName(target, true).c_str());
  }
  for (const auto& [from, to] : report->merged) {
    // Never a street something still names.
    if (db.IsStreetUsed(from) || db.DeleteStreet(from, true) != DBERR_OK) report->kept_in_use.push_back(from);
  }
  return DBERR_OK;
}

bool WriteToolLog(const std::string& folder, const std::string& file_name, const std::string& text, Env* env,
                  std::string* error) {
  if (env == nullptr) env = Env::Default();
  const std::string path = folder + file_name;
  if (env->ReplaceFileContents(path, text)) return true;
  if (error) {
    char message[600];
    std::snprintf(message, sizeof(message), "Errore nella creazione del file %s!", path.c_str());
    *error = message;
  }
  return false;
}

int SetTownFirstBorderPoint(CNetDB& db, uint32_t town, uint32_t point) {
  if (!db.IsValidTownId(town)) return DBERR_BAD_UPZONE;
  if (point != 0 && db.boundary_points().Exists(point) == 0) return DBERR_BAD_POINT_ID;
  TownRecord r;
  if (int rc = db.GetTown(town, &r); rc != DBERR_OK) return rc;
  r.point_id = point;
  return db.towns().WriteRecord(town, &r);
}

bool SegmentMidpoint(CNetDB& db, uint32_t segment, GeoPoint* out) {
  if (!db.IsValidSegmentId(segment)) return false;
  const uint32_t a = db.segments().GetNode1(segment);
  const uint32_t b = db.segments().GetNode2(segment);
  if (!db.IsValidNodeId(a) || !db.IsValidNodeId(b)) return false;
  out->lon = static_cast<int32_t>((static_cast<int64_t>(db.nodes().GetLongitude(a)) + db.nodes().GetLongitude(b)) / 2);
  out->lat = static_cast<int32_t>((static_cast<int64_t>(db.nodes().GetLatitude(a)) + db.nodes().GetLatitude(b)) / 2);
  return true;
}

}  // namespace tebin
