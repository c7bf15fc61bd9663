// Maintenance tools.
#include "netdb/names/maintenance.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <algorithm>
#include <chrono>

#include "foundation/geo/angle_text.h"
#include "netdb/db/read_check.h"
#include "netdb/naming/element_names.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"
#include "foundation/util/text_utils.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"
#include "tebin/core/path_text.h"

namespace tebin {
namespace {

// Lines of one table, ids 1 to LastID, records that exist.
template <typename Write>
std::string TableText(CNetDB& db, int kind, ProgressSink& progress, Write write, const std::string& pass = {}) {
  std::string text;
  const uint32_t last = db.LastId(kind);
  CNetTable& table = db.table(kind);
  progress.Begin(100, pass);
  for (uint32_t id = 1; id <= last && id != 0; ++id) {
    if (table.Exists(id) != 0) write(id, &text);
    progress.Step(static_cast<int32_t>(static_cast<uint64_t>(id) * 100 / last));
  }
  progress.End();
  return text;
}

uint32_t ZipWord(const char* zip) {
  // The first four bytes of the postal code area, little-endian.
  return static_cast<uint32_t>(static_cast<uint8_t>(zip[0])) | static_cast<uint32_t>(static_cast<uint8_t>(zip[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(zip[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(zip[3])) << 24;
}

}  // namespace

int ExportNetworkText(CNetDB& db, ElementNames& names, const std::string& folder, Env* env, ProgressSink& progress,
                      std::string* error) {
  if (env == nullptr) env = Env::Default();
  struct Part {
    const char* file;
    int kind;
  };
  const Part parts[] = {{"nodes.txt", kNodeKind},       {"segments.txt", kSegmentKind}, {"segpoint.txt", kSegPointKind},
                        {"streets.txt", kStreetKind},   {"boroughs.txt", kBoroughKind}, {"towns.txt", kTownKind}};
  int written = 0;
  const NetworkReadCheck reads(db);
  for (const Part& part : parts) {
    std::string text = TableText(db, part.kind, progress, [&](uint32_t id, std::string* out) {
      switch (part.kind) {
        case kNodeKind: {
          NodeRecord r;
          if (db.GetNode(id, &r) != 0) return;
          *out +=
              StringPrintf("%" PRIu32 ",%s,%s,%" PRIu32 ",%" PRIu32 ",%" PRIu32 ",%" PRIu32 ",%d,%d,%d,%d\n", id,
                           FormatCoord(r.longitude).c_str(), FormatCoord(r.latitude).c_str(), r.segments[0],
                           r.segments[1], r.segments[2], r.segments[3], r.signs[0], r.signs[1], r.signs[2], r.signs[3]);
          break;
        }
        case kSegmentKind: {
          SegmentRecord r;
          if (db.GetSegment(id, &r) != 0) return;
          // After PointID: the street, the upper zone and the length. The
          // slope is a signed byte: downhill reads negative.
          *out += StringPrintf("%" PRIu32 ",%" PRIu32 ",%" PRIu32 ",%" PRIu32 ",%" PRIu32 ",%" PRIu32 ",%" PRIu32
                               ",%d,%d,%d,%u,%u,%u,%u,%d,%d,%" PRIu32 ",%" PRIu32 ",%" PRIu32 "\n",
                               id, r.node1, r.node2, r.point_id, r.street_id, r.up_zone, r.length, r.class_byte & 3,
                               (r.class_byte >> 2) & 3, r.class_byte >> 4, unsigned{r.even_first},
                               unsigned{r.even_last}, unsigned{r.odd_first}, unsigned{r.odd_last}, r.flags & 1,
                               int{static_cast<int8_t>(r.slope)}, r.times[0][0], r.times[0][1], r.times[0][2]);
          break;
        }
        case kSegPointKind: {
          SegPointRecord r;
          if (db.GetSegPoint(id, &r) != 0) return;
          *out += StringPrintf("%" PRIu32 ",%s,%s,%" PRIu32 "\n", id, FormatCoord(r.longitude).c_str(),
                               FormatCoord(r.latitude).c_str(), r.next);
          break;
        }
        case kStreetKind: {
          StreetRecord r;
          if (db.GetStreet(id, &r) != 0) return;
          const std::string& type = r.type < kRoadTypeCount ? names.road_types().full[r.type] : std::string();
          *out += StringPrintf("%" PRIu32 ",%s,%s\n", id, r.name.c_str(), type.c_str());
          break;
        }
        case kBoroughKind: {
          BoroughRecord r;
          if (db.GetBorough(id, &r) != 0) return;
          *out += StringPrintf("%" PRIu32 ",%s\n", id, r.name.c_str());
          break;
        }
        case kTownKind: {
          TownRecord r;
          if (db.GetTown(id, &r) != 0) return;
          *out += StringPrintf("%" PRIu32 ",%s,%s,%s,%d,%u,%u,%" PRIu32 ",%" PRIu32 ",%d\n", id, r.name.c_str(),
                               FormatCoord(r.longitude).c_str(), FormatCoord(r.latitude).c_str(), r.level,
                               unsigned{r.shire_id}, unsigned{r.area_code}, ZipWord(r.zip), r.population,
                               static_cast<int16_t>(r.height));
          break;
        }
        default: break;
      }
    });
    // A file of what could be read is not the table's: none is written.
    if (reads.failed()) {
      if (error) *error = NetworkReadErrorText(reads.failure());
      return written;
    }
    const std::string path = folder + part.file;
    if (!env->ReplaceFileContents(path, text)) {
      if (error) {
        *error = FillPlaceholders(LoadResString(res::kStrCannotCreateFile, "Errore nella creazione del file %s!"),
                                  {PathForText(path)});
      }
      return written;
    }
    ++written;
  }
  return written;
}

std::array<LevelCount, 14> CountSegmentsByLevel(CNetDB& db, ProgressSink& progress) {
  std::array<LevelCount, 14> counts{};
  TableText(db, kSegmentKind, progress, [&](uint32_t id, std::string*) {
    SegmentRecord r;
    if (db.GetSegment(id, &r) != 0) return;
    const int level = r.class_byte >> 4;
    if (level >= 14) return;
    LevelCount& c = counts[level];
    if (c.count == 0) c.first = id;
    c.last = id;
    ++c.count;
  });
  return counts;
}

std::string FormatLevelCounts(const std::array<LevelCount, 14>& counts) {
  std::string text;
  for (int level = 0; level < 14; ++level) {
    text += FillPlaceholders(LoadResString(res::kStrLevelCount, "Livello %s: da %s a %s. Totale %s"),
                             {StringPrintf("%3d", level * 10), StringPrintf("%7" PRIu32, counts[level].first),
                              StringPrintf("%7" PRIu32, counts[level].last), std::to_string(counts[level].count)}) +
            "\n";
  }
  return text;
}

uint64_t TotalSegmentLength(CNetDB& db, ProgressSink& progress) {
  uint64_t total = 0;
  TableText(db, kSegmentKind, progress, [&](uint32_t id, std::string*) {
    SegmentRecord r;
    if (db.GetSegment(id, &r) == 0) total += r.length;
  });
  return total;
}

uint64_t StoreTotalLength(CNetDB& db, ProgressSink& progress) {
  const uint64_t metres = TotalSegmentLength(db, progress);
  db.mutable_header().TotalLength = static_cast<uint32_t>(std::min<uint64_t>(metres / 1000, UINT32_MAX));
  return metres;
}

int CheckTownPopulations(CNetDB& db, std::string* report, ProgressSink& progress, const ToolLogWriter& write) {
  const uint32_t last_town = db.LastId(kTownKind);
  std::vector<uint64_t> sums(static_cast<size_t>(last_town) + 1, 0);
  std::vector<std::vector<uint32_t>> boroughs_of(static_cast<size_t>(last_town) + 1);
  TableText(db, kBoroughKind, progress, [&](uint32_t id, std::string*) {
    BoroughRecord r;
    if (db.GetBorough(id, &r) != 0 || r.town_id == 0 || r.town_id > last_town) return;
    sums[r.town_id] += r.population;
    boroughs_of[r.town_id].push_back(id);
  });
  std::string text;
  std::vector<TownRecord> to_write;
  for (uint32_t town = 1; town <= last_town && town != 0; ++town) {
    TownRecord r;
    if (db.GetTown(town, &r) != 0) continue;
    r.id = town;
    if (r.population < sums[town]) {
      text += StringPrintf("Comune %s: Popolaz.: %" PRIu32 ", Popolaz. Fraz.: %" PRIu64 "\n", r.name.c_str(),
                           r.population, sums[town]);
      for (uint32_t b : boroughs_of[town]) {
        BoroughRecord br;
        if (db.GetBorough(b, &br) == 0) {
          text += StringPrintf("\t\tFrazione: %s: Popolaz.: %" PRIu32 "\n", br.name.c_str(), br.population);
        }
      }
      continue;
    }
    const uint32_t core = r.population - static_cast<uint32_t>(sums[town]);
    if (r.core_population == core) continue;
    r.core_population = core;
    to_write.push_back(r);
  }
  if (report) *report = text;
  if (write && !write(text)) return kPopulationReportNotWritten;
  // All or nothing: a refused town puts back those already written.
  std::vector<TownRecord> before;
  for (const TownRecord& r : to_write) {
    TownRecord old;
    if (db.GetTown(r.id, &old) != 0 || db.ModifyTown(r) != 0) {
      for (auto it = before.rbegin(); it != before.rend(); ++it) db.ModifyTown(*it);
      return kPopulationTownNotWritten;
    }
    old.id = r.id;
    before.push_back(old);
  }
  return static_cast<int>(to_write.size());
}

std::vector<std::pair<uint32_t, std::string>> FindWideStreets(CNetDB& db, ElementNames& names, size_t max_cells) {
  std::vector<std::pair<uint32_t, std::string>> wide;
  const uint32_t last = db.LastId(kStreetKind);
  std::vector<uint16_t> cells;
  for (uint32_t id = 1; id <= last && id != 0; ++id) {
    if (db.streets().Exists(id) == 0) continue;
    const GeoRect r = db.streets().GetRect(id);
    if (r.west > r.east || r.south > r.north) continue;  // empty rectangle
    db.GetCellsInRect(r.west, r.north, r.east, r.south, &cells);
    if (cells.size() <= max_cells) continue;
    const uint8_t type = db.streets().GetType(id);
    wide.emplace_back(id, names.GetStreetName(id, false) + "," +
                              (type < kRoadTypeCount ? names.road_types().full[type] : std::string()));
  }
  return wide;
}

std::vector<GeoPoint> TownBorderPoints(CNetDB& db, uint32_t town) {
  std::vector<GeoPoint> ring;
  std::vector<uint32_t> seen;
  CBoundaryPointTable& border = db.boundary_points();
  for (uint32_t p = db.towns().GetPointId(town); p != 0 && border.Exists(p) != 0; p = border.GetNext(p)) {
    if (std::find(seen.begin(), seen.end(), p) != seen.end()) break;
    seen.push_back(p);
    ring.push_back(GeoPoint{border.GetLongitude(p), border.GetLatitude(p)});
  }
  return ring;
}

namespace {

constexpr int kLevelKinds[7] = {kStreetKind, kBoroughKind, kTownKind, kShireKind, kCountyKind, kStateKind, kNationKind};

// The passes that write each level, streets first.
struct PassText {
  uint32_t id;
  const char* italian;
};
const PassText kLevelPasses[7] = {{res::kStrPassRectangles, "Rettangoli"},
                                  {res::kStrPassLocalityCentres, "Centri localit\xE0"},
                                  {res::kStrPassTownCentres, "Centri citt\xE0"},
                                  {res::kStrPassProvinceCentres, "Centri province"},
                                  {res::kStrPassRegionCentres, "Centri regioni"},
                                  {res::kStrPassStateCentres, "Centri stati"},
                                  {res::kStrPassNationCentres, "Centri nazioni"}};

// Writes a record's new rectangle and centre through its table; `undo`
// gets how to put back each record written.
template <typename Rec, typename Get, typename Write>
int ApplyRects(CNetDB& db, int level, const std::vector<GeoRect>& rects, bool set_rect, bool set_centre, Get get,
               Write write, ProgressSink& progress, std::vector<std::function<void()>>* undo) {
  CNetTable& table = db.table(kLevelKinds[level]);
  progress.Begin(100, LoadResString(kLevelPasses[level].id, kLevelPasses[level].italian));
  for (uint32_t id = 1; id < rects.size(); ++id) {
    progress.Step(static_cast<int32_t>(static_cast<uint64_t>(id) * 100 / rects.size()));
    if (table.Exists(id) == 0) continue;
    Rec r;
    if (get(id, &r) != 0) continue;
    Rec old = r;
    if (set_rect) r.rect = rects[id];
    if constexpr (!std::is_same_v<Rec, StreetRecord>) {
      // A record's centre must lie inside its rectangle (every later edit
      // checks it): a kept centre widens the rectangle, and a record
      // without one (0,0) gets the rectangle's middle.
      const bool no_centre = r.longitude == 0 && r.latitude == 0;
      if (!r.rect.IsEmpty() && (set_centre || (set_rect && no_centre))) {
        r.longitude = static_cast<int32_t>((static_cast<int64_t>(r.rect.west) + r.rect.east) / 2);
        r.latitude = static_cast<int32_t>((static_cast<int64_t>(r.rect.north) + r.rect.south) / 2);
      } else if (set_rect && !r.rect.IsEmpty()) {
        r.rect.Include(GeoPoint{r.longitude, r.latitude});
      }
    }
    const int rc = write(id, &r);
    if (rc != 0) {
      progress.End();
      return rc;
    }
    undo->push_back([write, id, old]() mutable { write(id, &old); });
  }
  progress.End();
  return 0;
}

}  // namespace

int RecomputeRectsAndCentres(CNetDB& db, uint8_t rect_levels, uint8_t centre_levels, ProgressSink& progress) {
  centre_levels &= 0x7E;
  std::array<std::vector<GeoRect>, 7> rects;
  for (int level = 0; level < 7; ++level) {
    uint32_t last = db.LastId(kLevelKinds[level]);
    if (level >= 3) last &= 0xFFFF;
    // Centres come from rectangles: a chosen centre needs its rectangle.
    if (((rect_levels | centre_levels) >> level) & 1) rects[level].assign(static_cast<size_t>(last) + 1, GeoRect{});
  }
  auto widen = [&rects](int level, uint32_t id, const GeoRect& box) {
    if (id != 0 && id < rects[level].size()) rects[level][id].Include(box);
  };

  // Pass "Rettangoli": every segment.
  std::vector<SegPointRecord> shape;
  TableText(db, kSegmentKind, progress, [&](uint32_t s, std::string*) {
    const uint32_t n1 = db.segments().GetNode1(s);
    const uint32_t n2 = db.segments().GetNode2(s);
    GeoRect box;
    for (uint32_t n : {n1, n2}) {
      if (db.IsValidNodeId(n)) box.Include(GeoPoint{db.nodes().GetLongitude(n), db.nodes().GetLatitude(n)});
    }
    db.GetSegmentPoints(s, &shape);
    for (const SegPointRecord& p : shape) box.Include(GeoPoint{p.longitude, p.latitude});
    ZoneChain chain;
    db.ResolveZones(0, s, 6, &chain);
    widen(0, db.segments().GetStreetId(s), box);
    widen(1, chain.borough, box);
    widen(2, chain.town, box);
    widen(3, chain.shire, box);
    widen(4, chain.county, box);
    widen(5, chain.state, box);
    widen(6, chain.nation, box);
  }, LoadResString(res::kStrPassRectangles, "Rettangoli"));
  // Pass "Confini città": the border chain of each town, a loop or a
  // missing point ending it.
  if (!rects[2].empty()) {
    progress.Begin(100, LoadResString(res::kStrPassTownBorders, "Confini citt\xE0"));
    for (uint32_t town = 1; town < rects[2].size(); ++town) {
      progress.Step(static_cast<int32_t>(static_cast<uint64_t>(town) * 100 / rects[2].size()));
      if (db.towns().Exists(town) == 0) continue;
      for (const GeoPoint& p : TownBorderPoints(db, town)) rects[2][town].Include(p);
    }
    progress.End();
  }

  // Write back the chosen rectangles and centres, all or nothing.
  int rc = 0;
  std::vector<std::function<void()>> undo;
  auto chosen_rect = [rect_levels](int level) { return ((rect_levels >> level) & 1) != 0; };
  auto chosen_centre = [centre_levels](int level) { return ((centre_levels >> level) & 1) != 0; };
  auto apply = [&]<typename Rec>(int level, Rec, auto get, auto write) {
    if (rc != 0 || !(chosen_rect(level) || chosen_centre(level))) return;
    rc = ApplyRects<Rec>(db, level, rects[level], level == 0 || chosen_rect(level), chosen_centre(level), get, write,
                         progress, &undo);
  };
  apply(0, StreetRecord{}, [&db](uint32_t id, StreetRecord* r) { return db.GetStreet(id, r); },
        [&db](uint32_t id, StreetRecord* r) { return db.streets().WriteRecord(id, r); });
  apply(1, BoroughRecord{}, [&db](uint32_t id, BoroughRecord* r) { return db.GetBorough(id, r); },
        [&db](uint32_t id, BoroughRecord* r) { return db.boroughs().WriteRecord(id, r); });
  apply(2, TownRecord{}, [&db](uint32_t id, TownRecord* r) { return db.GetTown(id, r); },
        [&db](uint32_t id, TownRecord* r) { return db.towns().WriteRecord(id, r); });
  apply(3, ShireRecord{}, [&db](uint32_t id, ShireRecord* r) { return db.GetShire(id, r); },
        [&db](uint32_t id, ShireRecord* r) { return db.shires().WriteRecord(id, r); });
  apply(4, CountyRecord{}, [&db](uint32_t id, CountyRecord* r) { return db.GetCounty(id, r); },
        [&db](uint32_t id, CountyRecord* r) { return db.counties().WriteRecord(id, r); });
  apply(5, StateRecord{}, [&db](uint32_t id, StateRecord* r) { return db.GetState(id, r); },
        [&db](uint32_t id, StateRecord* r) { return db.states().WriteRecord(id, r); });
  apply(6, NationRecord{}, [&db](uint32_t id, NationRecord* r) { return db.GetNation(id, r); },
        [&db](uint32_t id, NationRecord* r) { return db.nations().WriteRecord(id, r); });
  if (rc != 0) {
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
  }
  return rc;
}

std::string TimeRouteSearch(const std::function<void()>& search) {
  const auto start = std::chrono::steady_clock::now();
  search();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::string text;
  text += FillPlaceholders(LoadResString(res::kStrMilliseconds, "%s millisecondi"), {std::to_string(ms.count())});
  return text;
}

bool LocateTrafficSituations(CNetDB& db, const std::vector<TrafficSituationPlace>& situations,
                             std::vector<uint32_t>* nodes, std::string* text) {
  // A situation without a place is listed at node 1.
  std::vector<uint32_t> found(situations.size(), kTrafficNodeWithoutPlace);
  for (size_t i = 0; i < situations.size(); ++i) {
    const TrafficSituationPlace& s = situations[i];
    if (!s.has_position) continue;
    if (db.FindNearestNode(s.longitude, s.latitude, &found[i]) != 0 || found[i] == 0) return false;
  }
  std::string out;
  for (size_t i = 0; i < situations.size(); ++i) {
    const TrafficSituationPlace& s = situations[i];
    out += StringPrintf("%" PRIu32 ";%d;%" PRId32 ";%" PRId32 ";%s\n", found[i], int{s.kind}, s.latitude, s.longitude,
                        s.name.c_str());
  }
  *nodes = std::move(found);
  *text = std::move(out);
  return true;
}

}  // namespace tebin
