/*
 * Bulk repairs on a whole road network: dropping low-level segments, folding streets into others,
 * splitting nodes shared between road levels, normalising street names and reassigning boroughs by
 * town border, plus a few small helpers. Segment and node edits run as steps on an EditJournal,
 * and the steps' result code goes to its Finish, which gives the final result. Street and borough
 * records are written directly to the database instead, with before-images held in a RecordUndo
 * for a later failure. Where a log writer is passed, it runs after the edits but before they are
 * kept, so a false return from it ends in DBERR_WRITE.
 */
#include "netdb/names/maintenance_edits.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>

#include "netdb/edit/edit_journal.h"
#include "netdb/names/maintenance.h"
#include "netdb/names/name_normaliser.h"
#include "netdb/naming/element_names.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/core/path_text.h"

namespace tebin {
namespace {

constexpr int kPiazza = 5;
constexpr int kPiazzale = 6;
// The leading space belongs to each entry because the match is on base plus entry as a whole: for
// the base "Rossi", "Rossi del" matches, while "Rossidel" and "Rossi del Monte" do not.
const char* const kConnectors[] = {" di", " del", " dei", " delle", " dell'", " della", " degli"};

// Counts occupied slots, not distinct segments. A loop that fills two slots of its node counts as
// 2, so that node is not taken for a dead end.
int CountSlots(CNetDB& db, uint32_t node) {
  int n = 0;
  for (int slot = 0; slot < kNodeSlots; ++slot) n += db.nodes().GetSegment(node, slot) != 0;
  return n;
}

// Deletes a segment with its shape points; an end node left without
// segments goes too, any other has its grid entry follow its level.
int DropSegment(EditJournal& j, uint32_t segment) {
  CNetDB& db = j.db();
  // The end nodes are read up front because they are still needed after the segment record has
  // been deleted.
  const uint32_t ends[2] = {db.segments().GetNode1(segment), db.segments().GetNode2(segment)};
  std::vector<SegPointRecord> points;
  if (!db.GetSegmentPoints(segment, &points)) return DBERR_BAD_POINT_ID;
  for (const SegPointRecord& p : points) {
    if (int rc = j.DeletePoint(p.id); rc != DBERR_OK) return rc;
  }
  // First pass: the nodes let go of the segment before it is deleted. For a loop both ends are the
  // same node, so the second round finds no matching slot and writes nothing.
  for (uint32_t node : ends) {
    if (!db.IsValidNodeId(node)) continue;
    NodeRecord r;
    if (int rc = db.GetNode(node, &r); rc != DBERR_OK) return rc;
    bool changed = false;
    for (int slot = 0; slot < kNodeSlots; ++slot) {
      if (r.segments[slot] != segment) continue;
      r.segments[slot] = 0;
      r.signs[slot] = 0;
      // Both the row and the column of the slot are cleared, otherwise a segment placed there
      // later would inherit turn times that belonged to this one.
      for (int other = 0; other < kNodeSlots; ++other) r.times[slot][other] = r.times[other][slot] = 0;
      changed = true;
    }
    if (changed) {
      if (int rc = j.WriteNode(r); rc != DBERR_OK) return rc;
    }
  }
  if (int rc = j.DeleteSegment(segment); rc != DBERR_OK) return rc;
  // Second pass: only now do the slots show what the node still carries, which decides between
  // deleting it and refreshing its grid entry.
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

// Works in two passes that must keep this order: removing the lower levels and clearing borough
// zones creates the loose ends that the second pass trims.
int LowLevelSteps(EditJournal& j, int level, ProgressSink& progress, uint32_t* deleted) {
  CNetDB& db = j.db();
  const uint32_t last_segment = db.LastId(kSegmentKind);
  progress.Begin(100, LoadResString(res::kStrSegmentsExamined, "Segmenti analizzati"));
  // The test against 0 ends the loop if the last id is the largest 32-bit value and the counter
  // wraps round.
  for (uint32_t s = 1; s <= last_segment && s != 0; ++s) {
    if (!db.IsValidSegmentId(s)) continue;
    int rc = DBERR_OK;
    // Levels below the given one are dropped. Segments that stay lose their up zone if it is a
    // borough, which also lets the second pass regard them as belonging to nothing.
    if (db.segments().GetLevel(s) < level) {
      rc = DropSegment(j, s);
      *deleted += rc == DBERR_OK;
    } else if (ZoneRefType(db.segments().GetUpZone(s)) == ZONE_BOROUGH) {
      SegmentRecord r;
      rc = db.GetSegment(s, &r);
      r.up_zone = 0;
      if (rc == DBERR_OK) rc = j.WriteSegment(r);
    }
    if (rc != DBERR_OK) {
      progress.End();
      return rc;
    }
    // Widened to 64 bits because an id above 42,949,672 times 100 no longer fits in 32 bits.
    progress.Step(static_cast<int32_t>(static_cast<uint64_t>(s) * 100 / last_segment));
  }
  progress.End();
  // Dead ends of the given level that belong to nothing.
  const uint32_t last_node = db.LastId(kNodeKind);
  progress.Begin(100, LoadResString(res::kStrNodesExamined, "Nodi analizzati"));
  for (uint32_t start = 1; start <= last_node && start != 0; ++start) {
    progress.Step(static_cast<int32_t>(static_cast<uint64_t>(start) * 100 / last_node));
    uint32_t node = start;
    // Peels a dead-end chain from its tip. With A-B-C and a junction at C, starting at A drops
    // A-B, then B has one slot left and B-C goes too; C still has several slots and stops the
    // walk. Starting at B first does nothing, since B has two slots until A is reached.
    while (db.IsValidNodeId(node) && CountSlots(db, node) == 1) {
      uint32_t s = 0;
      for (int slot = 0; slot < kNodeSlots && s == 0; ++slot) s = db.nodes().GetSegment(node, slot);
      if (db.segments().GetLevel(s) != level || db.segments().GetStreetId(s) != 0 ||
          db.segments().GetUpZone(s) != 0) {
        break;
      }
      const uint32_t n1 = db.segments().GetNode1(s);
      // The far end must be known before the drop, which deletes the segment and also this node,
      // now without segments. If the far end held nothing else it is deleted as well, and the
      // validity test in the loop condition ends the walk.
      const uint32_t other = n1 == node ? db.segments().GetNode2(s) : n1;
      if (int rc = DropSegment(j, s); rc != DBERR_OK) {
        progress.End();
        return rc;
      }
      ++*deleted;
      node = other;
    }
  }
  progress.End();
  return DBERR_OK;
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
  // Each call scans all segments and nodes, so the cost of a merge run grows with the number of
  // merged streets times the size of the network.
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

int MergeConnectorStreets(CNetDB& db, ElementNames& names, ProgressSink& progress, StreetMergeReport* report,
                          const ToolLogWriter& write) {
  *report = StreetMergeReport{};
  // The streets in name order with their names and types.
  struct Entry {
    uint32_t id;
    std::string name;
    uint8_t type;
  };
  // Filled through the name index rather than by id, because both searches below depend on equal
  // and similar names standing next to each other.
  std::vector<Entry> streets;
  uint32_t live = 0;
  db.GetStreetCount(&live);
  for (uint32_t i = 0; i < live; ++i) {
    const uint32_t id = db.NameIndexEntry(NAME_STREETS, i);
    if (db.IsValidStreetId(id)) streets.push_back({id, db.streets().GetName(id), db.streets().GetType(id)});
  }
  std::map<uint32_t, uint32_t> into;  // merged street -> street it goes into
  for (size_t i = 0; i < streets.size(); ++i) {
    // The scan ends at the first name that does not begin with this one. Equal names also match,
    // and the first match of the same type wins, so three equal streets a, b, c give a -> b and b
    // -> c.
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
    // The hop limit guarantees an end to the walk whatever the map holds.
    for (size_t hops = 0; into.contains(id) && hops <= into.size(); ++hops) id = into.at(id);
    return id;
  };
  EditJournal j(db);
  int rc = DBERR_OK;
  progress.Begin(static_cast<int32_t>(into.size()), {});
  int32_t step = 0;
  for (const auto& [from, to] : into) {
    // Repoints straight to the end of the chain, so the order in which the map yields the merges
    // does not matter: no segment is moved onto a street that is itself merged away.
    rc = RepointStreet(j, from, final_target(to));
    if (rc != DBERR_OK) break;
    progress.Step(++step);
  }
  progress.End();
  if (rc == DBERR_OK) {
    // The log is built while the merged streets still exist, since their names are looked up here
    // and the records are deleted further down.
    for (const auto& [from, to] : into) {
      const uint32_t target = final_target(to);
      report->merged.emplace_back(from, target);
      report->log += StringPrintf("da  %s  a  %s\r\n", names.GetStreetName(from, true).c_str(),
                                  names.GetStreetName(target, true).c_str());
    }
    // The log first: without it the merges are not kept.
    if (write && !write(report->log)) rc = DBERR_WRITE;
  }
  // Finish gets the failure code of a repoint or of the log as well. On any failure the list of
  // merges is emptied and no street is deleted.
  if (int done = j.Finish(rc); done != DBERR_OK) {
    report->merged.clear();
    return done;
  }
  // The journal is already finished here, so a street that cannot be deleted does not undo its
  // merge: it is listed in kept_in_use and the result stays DBERR_OK.
  for (const auto& [from, to] : report->merged) {
    // Never a street something still names.
    if (db.IsStreetUsed(from) || db.DeleteStreet(from, true) != DBERR_OK) report->kept_in_use.push_back(from);
  }
  return DBERR_OK;
}

namespace {

// Before-images of whole records written outside the edit journal
// (streets, boroughs): Restore puts them back in reverse order.
template <typename Rec>
class RecordUndo {
 public:
  explicit RecordUndo(std::function<int(const Rec&)> write) : write_(std::move(write)) {}
  // Callers keep an image only after the write of the new record succeeded, so Restore touches
  // only records that were really changed.
  void Keep(const Rec& before) { kept_.push_back(before); }
  void Restore() {
    // Newest first, so that a record kept more than once would end up with its oldest image.
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) write_(*it);
    kept_.clear();
  }

 private:
  std::function<int(const Rec&)> write_;
  std::vector<Rec> kept_;
};

constexpr int kPlanarLevel = 12;

// Moves the segments below the planar level off `node` onto a new node at
// the same place; their signs and the turn times among them go along.
int DetachLowerSegments(EditJournal& j, uint32_t node, bool* treated) {
  CNetDB& db = j.db();
  NodeRecord old_node;
  if (int rc = db.GetNode(node, &old_node); rc != DBERR_OK) return rc;
  old_node.id = node;
  bool has_top = false;
  std::vector<int> lower;
  for (int slot = 0; slot < kNodeSlots; ++slot) {
    const uint32_t s = old_node.segments[slot];
    if (s == 0 || !db.IsValidSegmentId(s)) continue;
    const int level = db.segments().GetLevel(s);
    // Only a node with a segment at exactly the planar level and at least one below it is split.
    // Segments above that level do not trigger a split and stay on the old node.
    if (level == kPlanarLevel) has_top = true;
    if (level < kPlanarLevel) lower.push_back(slot);
  }
  *treated = has_top && !lower.empty();
  // Nothing has been written or allocated up to here, so an untreated node leaves no trace in the
  // journal.
  if (!*treated) return DBERR_OK;
  NodeRecord fresh;
  fresh.id = j.NewId(kNodeKind);
  if (fresh.id == 0) return DBERR_NO_MEMORY;
  fresh.longitude = old_node.longitude;
  fresh.latitude = old_node.latitude;
  // The moved segments are packed into the first slots of the new node. If slots 2 and 5 move,
  // they become 0 and 1, and times[2][5] becomes times[0][1]. Turn times between a moved and a
  // remaining segment are not carried over, as the two no longer meet at one node.
  for (size_t a = 0; a < lower.size(); ++a) {
    fresh.segments[a] = old_node.segments[lower[a]];
    fresh.signs[a] = old_node.signs[lower[a]];
    for (size_t b = 0; b < lower.size(); ++b) fresh.times[a][b] = old_node.times[lower[a]][lower[b]];
  }
  for (int slot : lower) {
    old_node.segments[slot] = 0;
    old_node.signs[slot] = 0;
    for (int other = 0; other < kNodeSlots; ++other) old_node.times[slot][other] = old_node.times[other][slot] = 0;
  }
  // Both nodes are written before the segments, so the new node is in place when a segment first
  // refers to it.
  if (int rc = j.WriteNode(fresh); rc != DBERR_OK) return rc;
  if (int rc = j.WriteNode(old_node); rc != DBERR_OK) return rc;
  for (size_t a = 0; a < lower.size(); ++a) {
    SegmentRecord r;
    if (int rc = db.GetSegment(fresh.segments[a], &r); rc != DBERR_OK) return rc;
    r.id = fresh.segments[a];
    // A loop appears twice in the moved slots. Its first visit changes both ends at once, so the
    // second visit reads a record that no longer names the old node.
    if (r.node1 != node && r.node2 != node) continue;  // a loop's second slot, already moved
    if (r.node1 == node) r.node1 = fresh.id;
    if (r.node2 == node) r.node2 = fresh.id;
    if (int rc = j.WriteSegment(r); rc != DBERR_OK) return rc;
  }
  // Both nodes now carry a different set of levels, so the grid entries of both are refreshed.
  if (int rc = j.RefreshNodeCell(fresh.id); rc != DBERR_OK) return rc;
  return j.RefreshNodeCell(node);
}

int PlanarSteps(EditJournal& j, ProgressSink& progress, uint32_t* treated) {
  CNetDB& db = j.db();
  const uint32_t last = db.LastId(kNodeKind);  // the new nodes need no look
  progress.Begin(100, {});
  for (uint32_t node = 1; node <= last && node != 0; ++node) {
    if (!db.IsValidNodeId(node)) continue;
    bool split = false;
    if (int rc = DetachLowerSegments(j, node, &split); rc != DBERR_OK) return rc;
    *treated += split;
    progress.Step(static_cast<int32_t>(static_cast<uint64_t>(node) * 100 / last));
  }
  progress.End();
  return DBERR_OK;
}

// Even-odd rule; a ring of fewer than three points holds nothing.
bool RingContains(const std::vector<GeoPoint>& ring, GeoPoint p) {
  if (ring.size() < 3) return false;
  bool inside = false;
  // The previous index starts at the last point, which closes the ring without the first point
  // having to be repeated.
  for (size_t i = 0, k = ring.size() - 1; i < ring.size(); k = i++) {
    const GeoPoint& a = ring[i];
    const GeoPoint& b = ring[k];
    // An edge counts only if its ends lie on different sides of the point's latitude, with an
    // equal latitude counted as not above. A corner shared by two edges is therefore not counted
    // twice by mistake, and horizontal edges never reach the division below.
    if ((a.lat > p.lat) == (b.lat > p.lat)) continue;
    // Longitude where the edge crosses the point's latitude. From (lat 0, lon 0) to (lat 10, lon
    // 20), a point at lat 5 gives x = 10, so a point at lon 4 flips the state and one at lon 12
    // does not. Doubles keep the product from overflowing 32 bits.
    const double x = a.lon + (static_cast<double>(p.lat) - a.lat) * (static_cast<double>(b.lon) - a.lon) /
                                 (static_cast<double>(b.lat) - a.lat);
    if (p.lon < x) inside = !inside;
  }
  return inside;
}

// Largest distance on each axis between a borough and a town's stored position for that town's
// border to be tested at all; a distance equal to the limit still passes.
constexpr int64_t kNearLon = 2400000;
constexpr int64_t kNearLat = 1800000;

}  // namespace

int NormaliseStreetNames(CNetDB& db, const StreetNameNormaliser& normaliser, ProgressSink& progress, uint32_t* changed,
                         uint32_t* failed_street) {
  RecordUndo<StreetRecord> undo([&db](const StreetRecord& r) { return db.ModifyStreet(r); });
  uint32_t count = 0;
  const uint32_t last = db.LastId(kStreetKind);
  progress.Begin(100, {});
  for (uint32_t id = 1; id <= last && id != 0; ++id) {
    if (!db.IsValidStreetId(id)) continue;
    StreetRecord r;
    if (db.GetStreet(id, &r) != DBERR_OK) continue;
    r.id = id;
    // The normaliser works on a copy, so the untouched record remains available as the
    // before-image.
    StreetRecord next = r;
    if (!normaliser.Normalise(&next.name, &next.type)) continue;
    // All or nothing: the first refused write puts back every street changed so far, reports its
    // id through failed_street and sets the count to 0.
    if (int rc = db.ModifyStreet(next); rc != DBERR_OK) {
      undo.Restore();
      progress.End();
      if (failed_street) *failed_street = id;
      if (changed) *changed = 0;
      return rc;
    }
    undo.Keep(r);
    ++count;
    progress.Step(static_cast<int32_t>(static_cast<uint64_t>(id) * 100 / last));
  }
  progress.End();
  if (changed) *changed = count;
  return DBERR_OK;
}

int RemovePlanarNodes(CNetDB& db, ProgressSink& progress, uint32_t* treated) {
  uint32_t count = 0;
  EditJournal j(db);
  const int rc = j.Finish(PlanarSteps(j, progress, &count));
  // The count is passed on only if the journal finished well, since otherwise the splits it
  // counted are not reported as done.
  if (treated) *treated = rc == DBERR_OK ? count : 0;
  return rc;
}

int MoveBoroughsToBorderTowns(CNetDB& db, ElementNames& names, ProgressSink& progress, std::string* report,
                              const ToolLogWriter& write) {
  RecordUndo<BoroughRecord> undo([&db](const BoroughRecord& r) { return db.ModifyBorough(r); });
  const uint32_t last_town = db.LastId(kTownKind);
  // Indexed directly by town id, with entry 0 left empty, and collected once because each borough
  // may be tested against many towns.
  std::vector<std::vector<GeoPoint>> borders(static_cast<size_t>(last_town) + 1);
  for (uint32_t t = 1; t <= last_town && t != 0; ++t) {
    if (db.IsValidTownId(t)) borders[t] = TownBorderPoints(db, t);
  }
  const uint32_t last = db.LastId(kBoroughKind);
  progress.Begin(100, {});
  for (uint32_t id = 1; id <= last && id != 0; ++id) {
    BoroughRecord b;
    if (!db.IsValidBoroughId(id) || db.GetBorough(id, &b) != DBERR_OK) continue;
    b.id = id;
    const GeoPoint at{b.longitude, b.latitude};
    // The range test must come first, as it guards the index. A town with fewer than three border
    // points contains nothing, so its boroughs go on to the search below.
    if (b.town_id <= last_town && RingContains(borders[b.town_id], at)) continue;
    const std::string label = names.GetBoroughName(id, true);
    uint32_t found = 0;
    // Towns are tried in id order and the first hit ends the search, so where borders overlap the
    // lowest id wins.
    for (uint32_t t = 1; t <= last_town && t != 0 && found == 0; ++t) {
      if (t == b.town_id || borders[t].empty()) continue;
      // The differences are taken in 64 bits because two 32-bit coordinates can lie further apart
      // than 32 bits can hold.
      const int64_t dlon = static_cast<int64_t>(db.towns().GetLongitude(t)) - b.longitude;
      const int64_t dlat = static_cast<int64_t>(db.towns().GetLatitude(t)) - b.latitude;
      if (dlon > kNearLon || -dlon > kNearLon || dlat > kNearLat || -dlat > kNearLat) continue;
      if (RingContains(borders[t], at)) found = t;
    }
    if (found == 0) {
      *report += StringPrintf("%s non trovata\n", label.c_str());
      continue;
    }
    const std::string town_name = names.GetTownName(found, false);
    uint32_t same = 0;
    // A borough of that name already in the new town blocks the move. It is only reported, which
    // avoids two boroughs of one name in the same town.
    if (db.SearchBoroughIndex(b.name, found, &same, true) == DBERR_OK && same != 0) {
      *report += StringPrintf("%s passerebbe a %s ma esiste gi\xE0\n", label.c_str(), town_name.c_str());
      continue;
    }
    BoroughRecord moved = b;
    moved.town_id = found;
    if (int rc = db.ModifyBorough(moved); rc != DBERR_OK) {
      undo.Restore();
      progress.End();
      return rc;
    }
    undo.Keep(b);
    *report += StringPrintf("%s passa a %s\n", label.c_str(), town_name.c_str());
    progress.Step(static_cast<int32_t>(static_cast<uint64_t>(id) * 100 / last));
  }
  progress.End();
  // The writer is called even when no borough moved, and its refusal puts all moved boroughs back.
  if (write && !write(*report)) {
    undo.Restore();
    return DBERR_WRITE;
  }
  return DBERR_OK;
}

bool WriteToolLog(const std::string& folder, const std::string& file_name, const std::string& text, Env* env,
                  std::string* error) {
  if (env == nullptr) env = Env::Default();
  // The two parts are joined as they are, so the folder must already end with its separator.
  const std::string path = folder + file_name;
  if (env->ReplaceFileContents(path, text)) return true;
  if (error) {
    *error = FillPlaceholders(LoadResString(res::kStrCannotCreateFile, "Errore nella creazione del file %s!"),
                              {PathForText(path)});
  }
  return false;
}

int SetTownFirstBorderPoint(CNetDB& db, uint32_t town, uint32_t point) {
  if (!db.IsValidTownId(town)) return DBERR_BAD_UPZONE;
  // Point 0 is accepted without a lookup and leaves the town without a first border point.
  if (point != 0 && db.boundary_points().Exists(point) == 0) return DBERR_BAD_POINT_ID;
  TownRecord r;
  if (int rc = db.GetTown(town, &r); rc != DBERR_OK) return rc;
  r.point_id = point;
  return db.towns().WriteRecord(town, &r);
}

std::vector<FixedBorderPoint> SetFixedBorderPoints(CNetDB& db, std::vector<FixedBorderPoint> points) {
  // Each entry is handled on its own and carries its own result code, so a bad one does not stop
  // those after it. Unlike the single setter, point 0 is refused here.
  for (FixedBorderPoint& p : points) {
    if (!db.IsValidTownId(p.town)) {
      p.result = DBERR_BAD_UPZONE;
    } else if (p.point == 0 || db.boundary_points().Exists(p.point) == 0) {
      p.result = DBERR_BAD_POINT_ID;
    } else {
      p.result = SetTownFirstBorderPoint(db, p.town, p.point);
    }
  }
  return points;
}

// Gives the middle of the straight line between the two end nodes; shape points play no part. On
// false the output is left untouched.
bool SegmentMidpoint(CNetDB& db, uint32_t segment, GeoPoint* out) {
  if (!db.IsValidSegmentId(segment)) return false;
  const uint32_t a = db.segments().GetNode1(segment);
  const uint32_t b = db.segments().GetNode2(segment);
  if (!db.IsValidNodeId(a) || !db.IsValidNodeId(b)) return false;
  // Added in 64 bits: 1,500,000,000 twice makes 3,000,000,000, which is beyond a 32-bit integer,
  // while the halved value fits again. The division truncates towards zero.
  out->lon = static_cast<int32_t>((static_cast<int64_t>(db.nodes().GetLongitude(a)) + db.nodes().GetLongitude(b)) / 2);
  out->lat = static_cast<int32_t>((static_cast<int64_t>(db.nodes().GetLatitude(a)) + db.nodes().GetLatitude(b)) / 2);
  return true;
}

}  // namespace tebin
