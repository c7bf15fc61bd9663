// Derived data of a network: the town-street list, the mega index, the
// lookup of towns by exact name and the town centres.
#include <cmath>
#include <new>
#include <unordered_set>

#include "netdb/db/net_db.h"
#include "tebin/core/env.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids_shown.h"

namespace tebin {

void CNetDB::ReadTownStreets() {
  if (header_.Scala != 0) return;
  std::string bytes;
  const std::string path = main_ + kTownStreetFile;
  if (!env_->FileExists(path) || !env_->ReadFileToString(path, &bytes)) return;
  try {
    if (!DecodeTownStreets(bytes, &town_streets_)) town_streets_.clear();
  } catch (const std::bad_alloc&) {
    town_streets_.clear();
  }
}

void CNetDB::ReadMegaIndex() {
  std::string bytes;
  const std::string path = main_ + kMegaIndexFile;
  if (!env_->FileExists(path) || !env_->ReadFileToString(path, &bytes)) return;
  try {
    if (!DecodeMegaIndex(bytes, &mega_)) mega_.clear();
  } catch (const std::bad_alloc&) {
    mega_.clear();
  }
}

uint32_t CNetDB::ScanTownsByName(const std::string& name) {
  for (uint32_t t = 1; t <= header_.LastID[kTownKind]; ++t) {
    if (towns_.Exists(t) && towns_.GetName(t) == name) return t;
  }
  return 0;
}

// The running mean of the midpoints of each town's segments. Counters are
// 32-bit (a town may have more than 65535 segments) and positions are
// computed in 64 bits, so neither wraps.
bool CNetDB::RecomputeTownCentres() {
  const uint32_t last_town = header_.LastID[kTownKind];
  std::vector<uint32_t> counters;
  std::vector<int64_t> lon, lat;
  try {
    counters.assign(static_cast<size_t>(last_town) + 1, 0);
    lon.assign(static_cast<size_t>(last_town) + 1, 0);
    lat.assign(static_cast<size_t>(last_town) + 1, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (uint32_t s = 1; s <= header_.LastID[kSegmentKind]; ++s) {
    if (!segments_.Exists(s)) continue;
    uint32_t t = ResolveZones(0, s, 2);
    if (t == 0 || t > last_town) continue;
    if (ZoneRefType(segments_.GetUpZone(s)) == ZONE_BOROUGH && towns_.GetLevel(t) != 3) continue;
    uint32_t a = segments_.GetNode1(s);
    uint32_t b = segments_.GetNode2(s);
    int64_t mx = static_cast<int64_t>((static_cast<double>(nodes_.GetLongitude(a)) + nodes_.GetLongitude(b)) * 0.5);
    int64_t my = static_cast<int64_t>((static_cast<double>(nodes_.GetLatitude(a)) + nodes_.GetLatitude(b)) * 0.5);
    uint32_t c = ++counters[t];
    lon[t] -= (lon[t] - mx) / static_cast<int64_t>(c);
    lat[t] -= (lat[t] - my) / static_cast<int64_t>(c);
  }
  for (uint32_t t = 1; t <= last_town; ++t) {
    if (!towns_.Exists(t)) continue;
    towns_.SetLongitude(t, static_cast<int32_t>(lon[t]));
    towns_.SetLatitude(t, static_cast<int32_t>(lat[t]));
  }
  return true;
}

int CNetDB::BuildMegaIndex(const MegaNamer& namer, std::vector<ZoneRef>* unreached) {
  if (!open_) return DBERR_NOT_OPEN;
  if (unreached) unreached->clear();
  mega_.clear();
  // Kinds of the zone chain: 0 borough, 1 town, 2 shire, 3 county, 4 state,
  // 5 nation; the ZoneRef type is kind + 1.
  static constexpr int kTableOf[6] = {kBoroughKind, kTownKind, kShireKind, kCountyKind, kStateKind, kNationKind};
  try {
    std::vector<uint32_t> best_distance[6];
    std::vector<uint32_t> best_segment[6];
    for (int z = 0; z < 6; ++z) {
      best_distance[z].assign(static_cast<size_t>(header_.LastID[kTableOf[z]]) + 1, 0xFFFFFFFFu);
      best_segment[z].assign(static_cast<size_t>(header_.LastID[kTableOf[z]]) + 1, 0);
    }
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> town_streets(header_.LastID[kTownKind] + 1);
    std::vector<std::unordered_set<uint32_t>> town_seen(header_.LastID[kTownKind] + 1);
    for (uint32_t s = 1; s <= header_.LastID[kSegmentKind]; ++s) {
      if (!segments_.Exists(s) || segments_.GetUpZone(s) == 0) continue;
      ZoneChain chain;
      ResolveZones(0, s, 6, &chain);
      const uint32_t a = segments_.GetNode1(s), b = segments_.GetNode2(s);
      const double mx = (static_cast<double>(nodes_.GetLongitude(a)) + nodes_.GetLongitude(b)) * 0.5;
      const double my = (static_cast<double>(nodes_.GetLatitude(a)) + nodes_.GetLatitude(b)) * 0.5;
      const uint32_t ids[6] = {chain.borough, chain.town, chain.shire, chain.county, chain.state, chain.nation};
      for (int z = 0; z < 6; ++z) {
        if (ids[z] == 0 || ids[z] >= best_distance[z].size()) continue;
        int32_t zx, zy;
        GetZonePosition(MakeZoneRef(ids[z], z + 1), &zx, &zy);
        const double d = std::sqrt((zx - mx) * (zx - mx) + (zy - my) * (zy - my));
        const uint32_t di = d >= 4294967295.0 ? 0xFFFFFFFEu : static_cast<uint32_t>(d);
        if (di < best_distance[z][ids[z]]) {
          best_distance[z][ids[z]] = di;
          best_segment[z][ids[z]] = s;
        }
      }
      const uint32_t street = segments_.GetStreetId(s);
      if (chain.town != 0 && chain.town < town_streets.size() && street != 0 &&
          town_seen[chain.town].insert(street).second) {
        town_streets[chain.town].emplace_back(street, s);
      }
    }
    auto add = [this](uint32_t kind, uint32_t id, uint32_t second, uint32_t segment) {
      mega_.push_back(MegaEntry{((id << 4) | kind) & kMegaCodeMask, second & kMegaSecondMask,
                                segment & kMegaSegmentMask});
    };
    auto missing = [&](int z, uint32_t id) {
      if (unreached) unreached->push_back(MakeZoneRef(id, z + 1));
    };
    for (uint32_t id = 1; id < best_segment[0].size(); ++id) {
      if (!boroughs_.Exists(id)) continue;
      if (best_segment[0][id] == 0) {
        missing(0, id);
        continue;
      }
      add(7, id, 0, best_segment[0][id]);
      add(5, boroughs_.GetTownId(id), id, best_segment[0][id]);
    }
    for (uint32_t id = 1; id < best_segment[1].size(); ++id) {
      if (!towns_.Exists(id)) continue;
      if (best_segment[1][id] == 0) {
        missing(1, id);
        continue;
      }
      add(4, id, 0, best_segment[1][id]);
      for (const auto& [street, segment] : town_streets[id]) add(6, id, street, segment);
    }
    static constexpr uint32_t kMegaKind[6] = {7, 4, 3, 2, 1, 0};
    for (int z = 2; z < 6; ++z) {
      for (uint32_t id = 1; id < best_segment[z].size(); ++id) {
        if (!table(kTableOf[z]).Exists(id)) continue;
        if (best_segment[z][id] == 0) {
          missing(z, id);
          continue;
        }
        add(kMegaKind[z], id, 0, best_segment[z][id]);
      }
    }
    mega_.shrink_to_fit();
    auto key_of = [&namer](const MegaEntry& e) { return namer(e.code, e.second); };
    NameIndexSorter<MegaEntry, NameKey, decltype(key_of)> sorter(
        mega_.data(), static_cast<uint32_t>(mega_.size()), key_of, LoadResString(res::kStrGeneralIndex, "Mega Indice"),
        progress_.status);
  } catch (const std::bad_alloc&) {
    mega_.clear();
    return DBERR_NO_MEMORY;
  }
  return env_->ReplaceFileContents(main_ + kMegaIndexFile, EncodeMegaIndex(mega_)) ? DBERR_OK : DBERR_WRITE;
}

}  // namespace tebin
