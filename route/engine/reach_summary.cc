// "allboro.dat": the locality lists of every town id from 1 to the town
// count, in that order, no header:
//
//   count    u16, or u16 65535 followed by u32 when the count is 65535 or more
//   count x LocalityEntry, 22 bytes each:
//     0  4 locality id
//     4  4 longitude (i32)
//     8  4 latitude (i32)
//    12  4 nearest node (not used when read)
//    16  4 nearest distance (all bits set: none)
//    20  1 band (0 when written)
//    21  1 segment count
//
// The reader decodes what WriteLocalityCache writes and checks every count
// against the bytes left.
//
// ReachSummaryRow, 140 bytes: band u8, kind u8, first text 50, second 50,
// third 30 (zero-terminated, zero-filled), inhabitants u32, distance u32.
#include "route/engine/reach_summary.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "netdb/db/net_db.h"
#include "route/engine/path.h"
#include "netdb/measure/measures.h"
#include "tebin/core/coding.h"
#include "tebin/core/env.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"
#include "foundation/util/compare_names.h"

namespace tebin {

namespace {

constexpr uint32_t kNoDistance = 0xFFFFFFFF;
constexpr int kNoMemoryCode = 8;
constexpr uint32_t kTownRadius = 25000;  // GeoPoint units around a town's position

std::string Cut(const std::string& s, size_t field) { return s.size() < field ? s : s.substr(0, field - 1); }

uint32_t PlaneDistance(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  const double dx = static_cast<double>(lon1) - lon2;
  const double dy = static_cast<double>(lat1) - lat2;
  const double d = std::sqrt(dx * dx + dy * dy);
  return d >= 4294967295.0 ? 0xFFFFFFFEu : static_cast<uint32_t>(d);
}

}  // namespace

void ReachSummaryRow::EncodeTo(std::string* dst) const {
  PutFixed8(dst, band);
  PutFixed8(dst, kind);
  PutFixedText(dst, Cut(first, 50), 50);
  PutFixedText(dst, Cut(second, 50), 50);
  PutFixedText(dst, Cut(third, 30), 30);
  PutFixed32(dst, inhabitants);
  PutFixed32(dst, distance);
}

bool BuildLocalityLists(CNetDB& db, LocalityLists* lists) {
  const uint32_t towns = db.LastId(kTownKind);
  const uint32_t segments = db.LastId(kSegmentKind);
  try {
    lists->assign(static_cast<size_t>(towns) + 1, {});
    for (uint32_t s = 1; s <= segments; ++s) {
      if (!db.IsValidSegmentId(s)) continue;
      const uint32_t locality = db.segments().GetBoroughId(s);
      if (locality == 0) continue;
      const uint32_t town = db.ResolveZones(0, s, 2);
      if (town == 0 || town > towns) continue;
      int32_t lon = 0, lat = 0;
      GetLegMidpoint(db, s, 0, &lon, &lat, true);
      std::vector<LocalityEntry>& list = (*lists)[town];
      auto it = std::find_if(list.begin(), list.end(), [locality](const LocalityEntry& e) { return e.locality == locality; });
      if (it != list.end()) {
        // Running mean; the count is a byte, so past 255 segments the mean
        // keeps weighting new segments by 1/255.
        if (it->segmentCount < 255) ++it->segmentCount;
        it->lon += static_cast<int32_t>((static_cast<int64_t>(lon) - it->lon) / it->segmentCount);
        it->lat += static_cast<int32_t>((static_cast<int64_t>(lat) - it->lat) / it->segmentCount);
        continue;
      }
      LocalityEntry e;
      e.locality = locality;
      e.lon = lon;
      e.lat = lat;
      e.segmentCount = 1;
      const std::string name = db.boroughs().GetName(locality);
      auto at = std::find_if(list.begin(), list.end(), [&](const LocalityEntry& other) {
        return CompareNames(db.boroughs().GetName(other.locality), name) > 0;
      });
      list.insert(at, e);
    }
  } catch (const std::bad_alloc&) {
    lists->clear();
    return false;
  }
  return true;
}

bool WriteLocalityCache(const std::string& path, const LocalityLists& lists, Env* env) {
  if (env == nullptr) env = Env::Default();
  std::string out;
  try {
    for (size_t town = 1; town < lists.size(); ++town) {
      const std::vector<LocalityEntry>& list = lists[town];
      if (list.size() >= 0xFFFF) {
        PutFixed16(&out, 0xFFFF);
        PutFixed32(&out, static_cast<uint32_t>(list.size()));
      } else {
        PutFixed16(&out, static_cast<uint16_t>(list.size()));
      }
      for (const LocalityEntry& e : list) {
        PutFixed32(&out, e.locality);
        PutInt32(&out, e.lon);
        PutInt32(&out, e.lat);
        PutFixed32(&out, 0);
        PutFixed32(&out, kNoDistance);
        PutFixed8(&out, 0);
        PutFixed8(&out, e.segmentCount);
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return env->ReplaceFileContents(path, out);
}

bool ReadLocalityCache(const std::string& path, CNetDB& db, uint32_t towns, LocalityLists* lists, Env* env) {
  if (env == nullptr) env = Env::Default();
  lists->clear();
  std::string bytes;
  if (!env->FileExists(path) || !env->ReadFileToString(path, &bytes)) return false;
  const char* p = bytes.data();
  const char* const limit = p + bytes.size();
  try {
    lists->assign(static_cast<size_t>(towns) + 1, {});
    for (uint32_t town = 1; town <= towns; ++town) {
      if (limit - p < 2) throw std::runtime_error("short");
      uint32_t count = DecodeFixed16(p);
      p += 2;
      if (count == 0xFFFF) {
        if (limit - p < 4) throw std::runtime_error("short");
        count = DecodeFixed32(p);
        p += 4;
      }
      if (static_cast<uint64_t>(count) * LocalityEntry::kSize > static_cast<uint64_t>(limit - p)) {
        throw std::runtime_error("count past the end");
      }
      std::vector<LocalityEntry>& list = (*lists)[town];
      list.reserve(count);
      for (uint32_t i = 0; i < count; ++i, p += LocalityEntry::kSize) {
        LocalityEntry e;
        e.locality = DecodeFixed32(p);
        e.lon = static_cast<int32_t>(DecodeFixed32(p + 4));
        e.lat = static_cast<int32_t>(DecodeFixed32(p + 8));
        e.segmentCount = static_cast<uint8_t>(p[21]);
        // A cache from other content names localities that are gone or
        // belong to another town.
        if (!db.IsValidBoroughId(e.locality) || db.boroughs().GetTownId(e.locality) != town) {
          throw std::runtime_error("stale");
        }
        list.push_back(e);
      }
    }
    if (p != limit) throw std::runtime_error("trailing bytes");
  } catch (const std::exception&) {
    lists->clear();
    return false;
  }
  return true;
}

namespace {

using BandLimits = std::array<std::array<uint32_t, 2>, kReachBands>;

ReachSummaryRow PlaceRow(int band, const std::string& first, const std::string& second, const std::string& third,
                         uint32_t inhabitants, uint32_t distance) {
  ReachSummaryRow row;
  row.band = static_cast<uint8_t>(band + 1);
  row.first = Cut(first, 50);
  row.second = Cut(second, 50);
  row.third = Cut(third, 30);
  row.inhabitants = inhabitants;
  row.distance = distance;
  return row;
}

// A partial (kind 1) or running (kind 2) total: "<caption> <limit> <unit>".
ReachSummaryRow TotalRow(int band, uint8_t kind, const std::string& caption, uint32_t limit, const std::string& unit,
                         uint64_t people, uint64_t distance) {
  ReachSummaryRow row;
  row.band = static_cast<uint8_t>(band + 1);
  row.kind = kind;
  row.first = Cut(caption + " " + std::to_string(limit) + " " + unit, 50);
  row.inhabitants = static_cast<uint32_t>(std::min<uint64_t>(people, 0xFFFFFFFFu));
  row.distance = static_cast<uint32_t>(std::min<uint64_t>(distance, 0xFFFFFFFFu));
  return row;
}

// Working data of one summary.
class SummaryBuilder {
 public:
  SummaryBuilder(CPath& path, CNetDB& db)
      : path_(path), db_(db), g_(*path.graph()), towns_(db.LastId(kTownKind)),
        start_(path.workStops()[0].departureNode) {}

  // The working arrays and the locality lists (from the cache, else built
  // and cached). False when the town bands cannot be had; without room for
  // the nearest nodes the distances are left at 0.
  bool Prepare(Env* env) {
    try {
      town_band_.assign(static_cast<size_t>(towns_) + 1, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    try {
      nearest_node_.assign(static_cast<size_t>(towns_) + 1, 0);
      nearest_dist_.assign(static_cast<size_t>(towns_) + 1, kNoDistance);
    } catch (const std::bad_alloc&) {
      nearest_node_.clear();
      nearest_dist_.clear();
    }
    const std::string cache = db_.main_folder() + kLocalityCacheFile;
    if (!ReadLocalityCache(cache, db_, towns_, &lists_, env)) {
      if (BuildLocalityLists(db_, &lists_)) WriteLocalityCache(cache, lists_, env);  // a failed write is ignored
    }
    return true;
  }

  // Bands of towns and localities from the reached nodes: each node's own
  // reaching segment in its band, every other reached segment in the later
  // band of its two ends.
  void AssignReachedNodes() {
    const std::vector<uint8_t>& bands = path_.bandMap();
    for (uint32_t n = 1; n <= g_.last_node() && n - 1 < bands.size(); ++n) {
      const uint8_t b = bands[n - 1] & 0x0F;
      if (b == 15) continue;
      const int slot = (bands[n - 1] >> 5) & 7;
      const uint32_t own = slot < kNodeSlots ? g_.Slots(n)[slot] : 0;
      if (own != 0 && g_.IsSegment(own)) Assign(n, own, b);
      for (int k = 0; k < kNodeSlots; ++k) {
        const uint32_t seg = g_.Slots(n)[k];
        if (seg == 0 || seg == own || !g_.IsSegment(seg)) continue;
        const uint32_t m = g_.OtherNode(seg, n);
        if (!g_.IsNode(m) || m - 1 >= bands.size()) continue;
        const uint8_t bm = bands[m - 1] & 0x0F;
        if (bm == 15) continue;
        const int mslot = (bands[m - 1] >> 5) & 7;
        if (mslot < kNodeSlots && g_.Slots(m)[mslot] == seg) continue;  // m's own reaching segment
        Assign(n, seg, std::max(b, bm));
      }
    }
  }

  // The towns and localities of band `band`, then its partial and running
  // totals.
  void AddBandRows(int band, uint32_t limit, const std::string& unit, std::vector<ReachSummaryRow>* rows) {
    uint64_t people = 0, distance = 0;
    const auto add = [&](const ReachSummaryRow& row) {
      people += row.inhabitants;
      distance += row.distance;
      rows->push_back(row);
    };
    for (uint32_t t = 1; t <= towns_; ++t) {
      if (!db_.IsValidTownId(t)) continue;
      const std::string town_name = db_.towns().GetName(t);
      const std::string shire_name = db_.shires().GetName(db_.towns().GetShireId(t));
      if (town_band_[t] == band + 1) {
        add(PlaceRow(band, town_name, "", shire_name, db_.towns().GetCorePopulation(t),
                     nearest_node_.empty() ? 0 : RoadDistance(nearest_node_[t])));
      }
      if (lists_.empty()) continue;
      for (const LocalityEntry& e : lists_[t]) {
        if (e.band != band + 1) continue;
        BoroughRecord borough;
        db_.boroughs().ReadRecord(e.locality, &borough);
        add(PlaceRow(band, town_name, borough.name, shire_name, borough.population,
                     nearest_node_.empty() ? 0 : RoadDistance(e.nearestNode)));
      }
    }
    rows->push_back(TotalRow(band, 1, LoadResString(res::kStrSubtotalUpTo, "Totale parziale fino a"), limit, unit,
                             people, distance));
    total_people_ += people;
    total_distance_ += distance;
    rows->push_back(TotalRow(band, 2, LoadResString(res::kStrTotalUpTo, "Totale fino a"), limit, unit, total_people_,
                             total_distance_));
  }

 private:
  void Assign(uint32_t node, uint32_t segment, uint8_t band) {
    const uint32_t town = db_.ResolveZones(0, segment, 2);
    if (town == 0 || town >= town_band_.size()) return;
    const uint32_t locality = db_.segments().GetBoroughId(segment);
    const int32_t lon = g_.Lon(node), lat = g_.Lat(node);
    if (locality == 0 || db_.towns().GetLevel(town) == 3) {
      const uint32_t d = PlaneDistance(lon, lat, db_.towns().GetLongitude(town), db_.towns().GetLatitude(town));
      if (!nearest_dist_.empty() && d < nearest_dist_[town]) {
        nearest_dist_[town] = d;
        nearest_node_[town] = node;
      }
      if (town_band_[town] == 0 && d < kTownRadius) town_band_[town] = static_cast<uint8_t>(band + 1);
    }
    if (locality != 0 && !lists_.empty()) {
      for (LocalityEntry& e : lists_[town]) {
        if (e.locality != locality) continue;
        const uint32_t d = PlaneDistance(lon, lat, e.lon, e.lat);
        if (d < e.nearestDistance) {
          e.nearestDistance = d;
          e.nearestNode = node;
        }
        if (e.band == 0 && d < kTownRadius) e.band = static_cast<uint8_t>(band + 1);
        break;
      }
    }
  }

  // Road distance of a reached node from the start, hundreds of metres.
  uint32_t RoadDistance(uint32_t node) const {
    if (node == 0 || nearest_dist_.empty()) return 0;
    const std::vector<uint8_t>& bands = path_.bandMap();
    uint64_t metres = 0;
    for (uint32_t steps = 0; node != start_ && steps <= g_.last_node(); ++steps) {
      if (!g_.IsNode(node) || node - 1 >= bands.size()) break;
      const int slot = (bands[node - 1] >> 5) & 7;
      if (slot >= kNodeSlots) break;
      const uint32_t seg = g_.Slots(node)[slot];
      if (seg == 0 || !g_.IsSegment(seg)) break;
      metres += g_.Length(seg);
      node = g_.OtherNode(seg, node);
    }
    const uint64_t whole = metres / 100;
    return static_cast<uint32_t>(whole + (metres % 100 > 50 ? 1 : 0));
  }

  CPath& path_;
  CNetDB& db_;
  const RoadGraph& g_;
  const uint32_t towns_;
  const uint32_t start_;
  std::vector<uint8_t> town_band_;
  std::vector<uint32_t> nearest_node_;
  std::vector<uint32_t> nearest_dist_;
  LocalityLists lists_;
  uint64_t total_people_ = 0;
  uint64_t total_distance_ = 0;
};

}  // namespace

int BuildReachSummary(CPath& path, const BandLimits& limits, std::vector<ReachSummaryRow>* rows, Env* env) {
  rows->clear();
  CNetDB* net = path.ownNetwork();
  if (net == nullptr || path.graph() == nullptr || path.workStops().empty()) return 0;
  const bool time_bands = path.weightTime() == 1.0f;
  const int column = time_bands ? 0 : 1;
  const std::string unit =
      time_bands ? LoadResString(res::kStrMinutes, "minuti") : LoadResString(res::kStrMetres, "metri");
  SummaryBuilder summary(path, *net);
  if (!summary.Prepare(env)) return kNoMemoryCode;
  summary.AssignReachedNodes();
  try {
    for (int i = 0; i < kReachBands; ++i) {
      const uint32_t limit = limits[i][column];
      if (limit != 0) summary.AddBandRows(i, limit, unit, rows);
    }
  } catch (const std::bad_alloc&) {
    return kNoMemoryCode;
  }
  return 0;
}

}  // namespace tebin
