// Name lists of the zone and street boxes.
#include "netdb/names/name_lists.h"

#include <algorithm>
#include <cstring>

#include "netdb/db/net_db_list.h"
#include "netdb/enumerate/net_enumerator.h"
#include "netdb/naming/element_names.h"
#include "netdb/names/scratch_bits.h"
#include "tebin/core/hooks.h"
#include "foundation/util/names.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

// Both tables are indexed by level, so their entries must stay in the same order, streets first
// and nations last. The functions below call ValidLevel before they index either one.
constexpr int kLevelTables[7] = {kStreetKind, kBoroughKind, kTownKind, kShireKind,
                                 kCountyKind, kStateKind,   kNationKind};
constexpr uint32_t kLevelIndexKinds[7] = {NAME_STREETS, NAME_BOROUGHS, NAME_TOWNS, NAME_SHIRES,
                                          NAME_COUNTIES, NAME_STATES,  NAME_NATIONS};

bool ValidLevel(int level) { return level >= 0 && level <= 6; }

// The marked ids of a level in name-index order.
void CollectMarked(CNetDB& db, int level, ScratchBits& bits, NameList* list) {
  // The bit set knows ids but no order, so the walk goes over the name index and tests each id it
  // finds there. That gives name order without any sorting.
  const uint32_t live = LevelLiveCount(db, level);
  for (uint32_t i = 0; i < live; ++i) {
    const uint32_t id = LevelIndexEntry(db, level, i);
    if (bits.Test(id)) list->ids.push_back(id);
  }
  list->count = static_cast<uint32_t>(list->ids.size());
}

NameList AllOf(CNetDB& db, int level) {
  NameList list;
  list.all = true;
  list.count = LevelLiveCount(db, level);
  return list;
}

// Zone of a node at a level: resolved from its upper zone.
uint32_t NodeZone(CNetDB& db, uint32_t node, int level, ZoneChain* chain) {
  // The reference packs a zone type and an id. A type outside borough to nation, or id 0, means
  // there is nothing to resolve; the chain is then cleared so that the caller does not read values
  // left from an earlier node.
  const ZoneRef up = db.nodes().GetUpZone(node);
  const uint32_t type = ZoneRefType(up);
  if (type < ZONE_BOROUGH || type > ZONE_NATION || ZoneRefId(up) == 0) {
    if (chain) *chain = ZoneChain{};
    return 0;
  }
  return db.ResolveZones(static_cast<int>(type), ZoneRefId(up), level, chain);
}

}  // namespace

uint32_t LevelLiveCount(CNetDB& db, int level) {
  if (!ValidLevel(level)) return 0;
  const uint32_t n = db.LiveCount(kLevelTables[level]);
  // From shires up only the low 16 bits count: a table value of 0x20015 reads as 0x15 = 21 at
  // level 3 but stays whole at level 2.
  return level >= 3 ? (n & 0xFFFF) : n;
}

uint32_t LevelLastId(CNetDB& db, int level) {
  if (!ValidLevel(level)) return 0;
  const uint32_t n = db.LastId(kLevelTables[level]);
  return level >= 3 ? (n & 0xFFFF) : n;
}

uint32_t LevelIndexEntry(CNetDB& db, int level, uint32_t i) {
  if (!ValidLevel(level) || i >= LevelLiveCount(db, level)) return 0;
  return db.NameIndexEntry(kLevelIndexKinds[level], i);
}

NameList StreetsOfZone(CNetDB& db, ElementNames* names, ZoneRef zone, const NameListScratch& scratch,
                       ProgressSink& progress) {
  NameList list;
  // The standard zone is recognised by its name alone, so this shortcut needs `names` and an exact
  // match of the two texts. It comes before the walk because the stored list is taken as it
  // stands, in its own order.
  const std::vector<uint32_t>& town_streets = db.town_streets();
  if (!town_streets.empty() && names != nullptr) {
    std::string standard;
    db.GetStandardZoneName(&standard);
    if (!standard.empty() && names->GetZoneName(zone, true) == standard) {
      list.ids = town_streets;
      list.count = static_cast<uint32_t>(list.ids.size());
      return list;
    }
  }
  // A ZoneRef is (id << 4) | level, so a value below 16 has id 0: 0x02 means towns in general,
  // 0x12 is town 1.
  if (zone < 16) return AllOf(db, kStreetLevel);

  const uint32_t last = LevelLastId(db, kStreetLevel);
  // Sized by the last id and not by the live count, because the bits stand for ids, and ids can
  // run higher than the number of live streets.
  ScratchBits bits(scratch.folder, "flg", scratch.budget, last);
  if (!bits.ok()) {
    list.ok = false;
    return list;
  }
  CNetEnumerator walk(db, names);
  PointAddress filter;
  filter.zone = zone;
  walk.Start(filter);
  progress.Begin(0, {});
  uint32_t steps = 0;
  for (auto [kind, id] = walk.Next(); kind != ENUM_END; std::tie(kind, id) = walk.Next()) {
    // Many elements share one street; marking a bit instead of appending the id keeps repeats out
    // of the list.
    const uint32_t street =
        kind == ENUM_NODE ? db.nodes().GetStreetId(id) : db.segments().GetStreetId(id);
    if (street != 0) bits.Mark(street);
    // Step gets a running count here, whereas ZonesOfStreet passes a percentage.
    progress.Step(static_cast<int32_t>(++steps));
  }
  progress.End();
  CollectMarked(db, kStreetLevel, bits, &list);
  // Asked again after the walk, since the set may have failed while it was being marked or read.
  // The ids gathered so far stay in the list, so a caller has to look at `ok` before using them.
  list.ok = bits.ok();
  return list;
}

NameList ZonesOfStreet(CNetDB& db, int level, uint32_t street, const NameListScratch& scratch,
                       ProgressSink& progress) {
  NameList list;
  // The list returned here is empty but still `ok`: a wrong level is not reported as a failure.
  if (level < 1 || level > 6) return list;
  if (street == 0 || db.header().Scala == 2) return AllOf(db, level);

  ScratchBits bits(scratch.folder, "flg", scratch.budget, LevelLastId(db, level));
  if (!bits.ok()) {
    list.ok = false;
    return list;
  }
  CNetEnumerator walk(db, nullptr);
  walk.StartAll();
  const uint32_t total = db.LastId(kSegmentKind) + db.LastId(kNodeKind);
  progress.Begin(100, {});
  uint32_t steps = 0;
  for (auto [kind, id] = walk.Next(); kind != ENUM_END; std::tie(kind, id) = walk.Next()) {
    uint32_t zone = 0;
    if (kind == ENUM_SEGMENT) {
      // The street is compared first, so zones are resolved only for elements of this street. A
      // segment is resolved directly by its id, a node through its upper zone.
      if (db.segments().GetStreetId(id) == street) zone = db.ResolveZones(0, id, level);
    } else if (db.nodes().GetStreetId(id) == street) {
      zone = NodeZone(db, id, level, nullptr);
    }
    if (zone != 0) bits.Mark(zone);
    // The product needs 64 bits: at 50,000,000 steps, times 100, it is already past the 32-bit
    // range.
    if (total != 0) progress.Step(static_cast<int32_t>(static_cast<uint64_t>(++steps) * 100 / total));
  }
  progress.End();
  CollectMarked(db, level, bits, &list);
  list.ok = bits.ok();
  return list;
}

TypedName FindTypedStreet(CNetDB& db, ElementNames& names, std::string_view text, uint32_t* id,
                          std::string* canonical) {
  // Without a comma `find` gives npos and substr takes the whole text. `id` is written only for
  // kEmpty and kFound; after kNotFound it keeps the caller's value.
  const size_t comma = text.find(',');
  if (text.substr(0, comma).empty()) {
    *id = 0;
    return TypedName::kEmpty;
  }
  bool unknown_type = false;
  // The callback can hand back nothing but a type number, so an unknown road type is noted in
  // `unknown_type` and 0 goes to the parser in its place.
  QualifiedName parsed = ParseQualifiedName(text, [&names, &unknown_type](std::string_view q) {
    const int type = names.LookUpStreetType(q);
    unknown_type = type == ElementNames::kUnknownRoadType;
    return unknown_type ? 0 : type;
  });
  // A qualifier that names no road type is a mistyped name, not type 0.
  if (unknown_type) return TypedName::kNotFound;
  uint32_t found = 0;
  // `found` is reset on each call so that an earlier try leaves nothing behind. A hit needs a good
  // result code, a nonzero id and a street that is valid.
  auto search = [&db, &found](const std::string& name, int type, bool exact) {
    found = 0;
    return db.SearchStreetIndex(name, type, &found, exact) == DBERR_OK && found != 0 && db.IsValidStreetId(found);
  };
  bool hit = search(parsed.name, parsed.type, false);
  // A whole name typed without its road type is no prefix of its own entry
  // (only names decide prefixes): take the street of that name with the
  // lowest road type, as the box's list shows it first.
  for (int type = 1; !hit && comma == std::string_view::npos && type < kRoadTypeCount; ++type) {
    // Exact here, unlike the prefix search above. A text with a comma never gets this far, so a
    // road type the user typed is not swapped for another.
    hit = search(parsed.name, type, true);
  }
  if (!hit) return TypedName::kNotFound;
  *id = found;
  if (canonical) *canonical = names.GetStreetName(found, true);
  return TypedName::kFound;
}

TypedName FindTypedZone(ElementNames& names, int level, std::string_view text, ZoneRef* zone,
                        std::string* canonical) {
  if (level < 1 || level > 6) return TypedName::kFound;
  bool empty = text.empty();
  if (level <= 2) {
    const size_t comma = text.find(',');
    const bool name_empty = text.substr(0, comma).empty();
    // "Roma" without a comma goes on as a bare name, "Roma," and ",Lazio" are incomplete, and ","
    // counts as empty just like no text at all.
    const bool parent_empty = comma == std::string_view::npos || text.substr(comma + 1).empty();
    if (name_empty && parent_empty) {
      empty = true;
    } else if (name_empty || (parent_empty && comma != std::string_view::npos)) {
      // "name," or ",parent": half a name is neither empty nor searchable.
      return TypedName::kIncomplete;
    }
  }
  // The level alone is a reference with id 0, which StreetsOfZone takes as no particular zone.
  if (empty) {
    *zone = static_cast<ZoneRef>(level);
    return TypedName::kEmpty;
  }
  uint32_t id = names.FindZoneByName(text, level);
  // Masked before the test for 0, so a value with only high bits set counts as not found.
  if (level >= 3) id &= 0xFFFF;
  if (id == 0) return TypedName::kNotFound;
  *zone = MakeZoneRef(id, static_cast<uint32_t>(level));
  if (canonical) *canonical = names.GetZoneName(*zone, true);
  return TypedName::kFound;
}

uint32_t ZoneNotFoundMessage(int level) {
  // Entry 0 is a filler for streets, which lets the level index the table directly.
  static constexpr uint32_t kMessages[7] = {0, res::kStrThereNoLocalityName, res::kStrThereNoTownName,
                                            res::kStrThereNoProvinceName, res::kStrThereNoRegionName,
                                            res::kStrThereNoStateName, res::kStrThereNoNationName};
  return level >= 1 && level <= 6 ? kMessages[level] : 0;
}

std::vector<std::string> LevelComboNames(uint8_t mask, bool has_mega) {
  static const char* const kNames[8] = {"Nessuna", "Localit\xE0", "Citt\xE0", "Provincia",
                                        "Regione", "Stato",       "Nazione",  "Tutte"};
  std::vector<std::string> out;
  // A row's position is not its bit number: mask 0x0C gives "Città" in row 0 for bit 2 and
  // "Provincia" in row 1 for bit 3.
  for (int bit = 0; bit < 8; ++bit) {
    if ((mask & (1u << bit)) == 0) continue;
    if (bit == 7 && !has_mega) continue;
    out.emplace_back(kNames[bit]);
  }
  return out;
}

std::vector<int> SortedRoadTypes(const RoadTypeNames& types) {
  std::vector<int> order;
  for (int t = 0; t < kRoadTypeCount; ++t) {
    // Before the first entry that sorts after it: equal names keep type order.
    auto after = std::upper_bound(order.begin(), order.end(), t, [&types](int a, int b) {
      // strcmp compares unsigned bytes, so capitals come before small letters and bytes from 0x80
      // up come after all of ASCII.
      return std::strcmp(types.full[a].c_str(), types.full[b].c_str()) < 0;
    });
    // Inserting at the found place keeps `order` sorted, which the next upper_bound relies on.
    order.insert(after, t);
  }
  return order;
}

// Registry entries without a network, or with one that is not open, are left out. A row number
// therefore need not match the registry position; the id tells which network a row stands for.
std::vector<NetworkName> OpenNetworkNames(const CNetDBList& registry) {
  std::vector<NetworkName> names;
  for (const NetworkEntry& entry : registry.entries())
    if (entry.net != nullptr && entry.net->is_open())
      names.push_back({entry.net->header().Commento, entry.net->network_id()});
  return names;
}

}  // namespace tebin
