#include "netdb/naming/element_names.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "netdb/enumerate/mega_code.h"
#include "foundation/geo/geometry.h"
#include "netdb/enumerate/net_enumerator.h"
#include "netdb/spatial/nearest.h"
#include "foundation/util/names.h"
#include "foundation/util/status.h"
#include "tebin/res/string_ids.h"

namespace tebin {

namespace {


// Upper case to lower case in cp1252 (ASCII and the accented letters).
unsigned char FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
  return c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// "name,parent[,...]": the name and the parent piece.
std::pair<std::string, std::string> SplitNameParent(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return {std::string(text), std::string()};
  std::string_view rest = text.substr(comma + 1);
  return {std::string(text.substr(0, comma)), std::string(rest.substr(0, rest.find(',')))};
}

uint32_t NameKindOfType(int type) {
  switch (type) {
    case ZONE_BOROUGH: return NAME_BOROUGHS;
    case ZONE_TOWN: return NAME_TOWNS;
    case ZONE_SHIRE: return NAME_SHIRES;
    case ZONE_COUNTY: return NAME_COUNTIES;
    case ZONE_STATE: return NAME_STATES;
    case ZONE_NATION: return NAME_NATIONS;
    default: return 0;
  }
}

int KindOfNameIndex(uint32_t name_kind) {
  switch (name_kind) {
    case NAME_STREETS: return kStreetKind;
    case NAME_BOROUGHS: return kBoroughKind;
    case NAME_TOWNS: return kTownKind;
    case NAME_SHIRES: return kShireKind;
    case NAME_COUNTIES: return kCountyKind;
    case NAME_STATES: return kStateKind;
    default: return kNationKind;
  }
}

}  // namespace

ElementNames::ElementNames(CNetDB& db, RoadTypeNames types, SearchRadii radii)
    : db_(db), types_(std::move(types)), radii_(radii) {}

// ---- Names ---------------------------------------------------------------------------

std::string ElementNames::GetStreetName(uint32_t id, bool with_type, uint8_t* type_out) {
  if (type_out) *type_out = 0;
  if (id == 0 || !db_.IsValidStreetId(id)) return {};
  const uint8_t type = db_.streets().GetType(id);
  if (type_out) *type_out = type;
  std::string name = db_.streets().GetName(id);
  if (with_type) name += ',' + (type < kRoadTypeCount ? types_.abbreviation[type] : std::string());
  return name;
}

std::string ElementNames::GetBoroughName(uint32_t id, bool with_parent) {
  if (id == 0 || !db_.IsValidBoroughId(id)) return {};
  std::string name = db_.boroughs().GetName(id);
  if (!with_parent) return name;
  name += ',' + GetTownName(db_.boroughs().GetTownId(id), false);
  if (db_.header().Scala == 2) name += ',' + GetZoneName(MakeZoneRef(db_.ResolveZones(1, id, 6), ZONE_NATION), false);
  return name;
}

std::string ElementNames::GetTownName(uint32_t id, bool with_parent) {
  if (id == 0 || !db_.IsValidTownId(id)) return {};
  std::string name = db_.towns().GetName(id);
  if (!with_parent) return name;
  name += ',' + GetZoneName(MakeZoneRef(db_.towns().GetShireId(id), ZONE_SHIRE), false);
  if (db_.header().Scala == 2) name += ',' + GetZoneName(MakeZoneRef(db_.ResolveZones(2, id, 6), ZONE_NATION), false);
  return name;
}

std::string ElementNames::GetZoneName(ZoneRef zone, bool with_parent) {
  const uint32_t id = ZoneRefId(zone);
  if (id == 0) return {};
  switch (ZoneRefType(zone)) {
    case ZONE_BOROUGH: return GetBoroughName(id, with_parent);
    case ZONE_TOWN: return GetTownName(id, with_parent);
    case ZONE_SHIRE: return db_.IsValidShireId(id) ? db_.shires().GetName(id) : std::string();
    case ZONE_COUNTY: return db_.IsValidCountyId(id) ? db_.counties().GetName(id) : std::string();
    case ZONE_STATE: return db_.IsValidStateId(id) ? db_.states().GetName(id) : std::string();
    case ZONE_NATION: return db_.IsValidNationId(id) ? db_.nations().GetName(id) : std::string();
    default: return {};
  }
}

std::string ElementNames::GetMegaIndexText(uint32_t code, uint32_t second) {
  NameKey key;
  CMegaIndexNamer(db_).GetTexts(&key, code, second);
  std::string text = key.name;
  if (!key.parent.empty()) text += "," + key.parent;
  if (!key.grandparent.empty()) text += "," + key.grandparent;
  text += ",";
  text += LevelAbbreviation(static_cast<int>(MegaKindOf(code)));
  return text;
}

uint32_t ElementNames::GetSortedZoneId(int type, uint32_t position) {
  const uint32_t kind = NameKindOfType(type);
  if (kind == 0 || position >= db_.LiveCount(KindOfNameIndex(kind))) return 0;
  return db_.NameIndexEntry(kind, position);
}

// ---- Lookups ------------------------------------------------------------------------------

int ElementNames::FindStreetType(std::string_view text) const {
  const int type = LookUpStreetType(text);
  return type == kUnknownRoadType ? 0 : type;
}

int ElementNames::LookUpStreetType(std::string_view text) const {
  for (int t = 0; t < kRoadTypeCount; ++t) {
    if (EqualNoCase(types_.full[t], text) || EqualNoCase(types_.abbreviation[t], text)) return t;
  }
  return kUnknownRoadType;
}

bool ElementNames::FindStreetByName(std::string_view text, StreetRecord* record) {
  bool unknown = false;
  const QualifiedName q = ParseQualifiedName(text, [this, &unknown](std::string_view s) {
    const int type = LookUpStreetType(s);
    unknown = type == kUnknownRoadType;
    return unknown ? 0 : type;
  });
  if (unknown) return false;
  uint32_t id = 0;
  if (db_.SearchStreetIndex(q.name, q.type, &id, false) != DBERR_OK || id == 0) return false;
  return db_.GetStreet(id, record) == DBERR_OK;
}

bool ElementNames::FindBoroughByName(std::string_view text, BoroughRecord* record) {
  auto [name, parent] = SplitNameParent(text);
  uint32_t id = 0;
  return db_.SearchBoroughIndexByTownName(name, parent, &id, false) == DBERR_OK && id != 0 &&
         db_.GetBorough(id, record) == DBERR_OK;
}

bool ElementNames::FindTownByName(std::string_view text, TownRecord* record) {
  auto [name, parent] = SplitNameParent(text);
  uint32_t id = 0;
  return db_.SearchTownIndexByShireName(name, parent, &id, false) == DBERR_OK && id != 0 &&
         db_.GetTown(id, record) == DBERR_OK;
}

bool ElementNames::FindShireByName(std::string_view text, ShireRecord* record) {
  uint16_t id = 0;
  return db_.SearchShireIndex(std::string(text), &id, false) == DBERR_OK && id != 0 &&
         db_.GetShire(id, record) == DBERR_OK;
}

bool ElementNames::FindCountyByName(std::string_view text, CountyRecord* record) {
  uint16_t id = 0;
  return db_.SearchCountyIndex(std::string(text), &id, false) == DBERR_OK && id != 0 &&
         db_.GetCounty(id, record) == DBERR_OK;
}

bool ElementNames::FindStateByName(std::string_view text, StateRecord* record) {
  uint16_t id = 0;
  return db_.SearchStateIndex(std::string(text), &id, false) == DBERR_OK && id != 0 &&
         db_.GetState(id, record) == DBERR_OK;
}

bool ElementNames::FindNationByName(std::string_view text, NationRecord* record) {
  uint16_t id = 0;
  return db_.SearchNationIndex(std::string(text), &id, false) == DBERR_OK && id != 0 &&
         db_.GetNation(id, record) == DBERR_OK;
}

uint32_t ElementNames::FindZoneByName(std::string_view text, int level) {
  switch (level) {
    case ZONE_BOROUGH: {
      BoroughRecord r;
      return FindBoroughByName(text, &r) ? r.id : 0;
    }
    case ZONE_TOWN: {
      TownRecord r;
      return FindTownByName(text, &r) ? r.id : 0;
    }
    case ZONE_SHIRE: {
      ShireRecord r;
      return FindShireByName(text, &r) ? r.id : 0;
    }
    case ZONE_COUNTY: {
      CountyRecord r;
      return FindCountyByName(text, &r) ? r.id : 0;
    }
    case ZONE_STATE: {
      StateRecord r;
      return FindStateByName(text, &r) ? r.id : 0;
    }
    case ZONE_NATION: {
      NationRecord r;
      return FindNationByName(text, &r) ? r.id : 0;
    }
    default: return 0;
  }
}

// ---- Addresses ----------------------------------------------------------------------------

namespace {

// Restores the normal radius however the search ends.
class WideRadius {
 public:
  WideRadius(CNetDB& db, const SearchRadii& r) : db_(db), normal_(r.normal) { db_.SetSearchRadius(r.wide); }
  ~WideRadius() { db_.SetSearchRadius(normal_); }

 private:
  CNetDB& db_;
  uint32_t normal_;
};

}  // namespace

int ElementNames::FindAddressSegment(PointAddress* address, bool show_status, bool accept_other_street) {
  address->node = 0;
  if (ZoneRefId(address->zone) == 0 || ZoneRefType(address->zone) == 0) return ADDRESS_NO_ZONE;
  std::optional<BusyCursor> busy;
  if (show_status) busy.emplace(BeginBusy(LoadResString(res::kStrWait)));
  candidates_.clear();
  int result = 0;
  const bool international = db_.header().Scala == 2;
  if (address->street == 0) {
    int32_t lon = 0, lat = 0;
    db_.GetZonePosition(address->zone, &lon, &lat);
    uint32_t segment = 0;
    {
      WideRadius wide(db_, radii_);
      FindNearestSegment(db_, lon, lat, &segment, nullptr, false, 0);
    }
    if (segment != 0) {
      result = ADDRESS_FOUND;
      address->segment = segment;
      if (uint32_t street = db_.segments().GetStreetId(segment); street != 0) address->street = street;
      if (international && db_.segments().GetUpZone(segment) != address->zone) {
        for (uint32_t node : {db_.segments().GetNode1(segment), db_.segments().GetNode2(segment)}) {
          if (db_.nodes().GetUpZone(node) == address->zone) {
            address->node = node;
            address->street = db_.nodes().GetStreetId(node);
            break;
          }
        }
      }
    }
  }
  if (result == 0) {
    const uint16_t number = address->house_number;
    const bool even = number % 2 == 0;
    uint32_t best = 65535;
    bool same_parity = false;
    uint32_t remembered = 0;
    auto distance = [number](uint16_t a) { return static_cast<uint32_t>(std::abs(int{number} - int{a})); };
    CNetEnumerator walk(db_, this);
    walk.Start(*address);
    while (result != ADDRESS_FOUND) {
      auto [kind, id] = walk.Next();
      if (kind == ENUM_END) break;
      uint32_t segment = id;
      uint32_t street = 0;
      if (kind == ENUM_NODE) {
        segment = 0;
        for (int slot = 0; slot < kNodeSlots && segment == 0; ++slot) segment = db_.nodes().GetSegment(id, slot);
        if (segment == 0) continue;  // a node without segments has nothing to offer
        street = db_.nodes().GetStreetId(id);
      } else {
        street = db_.segments().GetStreetId(segment);
      }
      auto take = [&](int r) {
        result = r;
        address->segment = segment;
        if (address->street == 0) address->street = street;
      };
      if (street == address->street || address->street == 0) {
        CSegmentTable& t = db_.segments();
        const uint16_t first = even ? t.GetEvenFirst(segment) : t.GetOddFirst(segment);
        const uint16_t last = even ? t.GetEvenLast(segment) : t.GetOddLast(segment);
        if (number >= std::min(first, last) && number <= std::max(first, last)) {
          take(ADDRESS_FOUND);
          continue;
        }
        if (first != 0) {
          const uint32_t d = std::min(distance(first), distance(last));
          if (!same_parity || d < best) {
            best = d;
            same_parity = true;
            take(ADDRESS_NEAREST_NUMBER);
          }
        }
        if (!same_parity) {
          const uint16_t ofirst = even ? t.GetOddFirst(segment) : t.GetEvenFirst(segment);
          const uint16_t olast = even ? t.GetOddLast(segment) : t.GetEvenLast(segment);
          const uint32_t d = std::min(distance(ofirst), distance(olast));
          if (d < best) {
            best = d;
            take(ADDRESS_NEAREST_NUMBER);
          }
        }
      } else if (accept_other_street && result != ADDRESS_NEAREST_NUMBER) {
        remembered = segment;
        result = 4;
      }
    }
    if (result == 4) {
      result = ADDRESS_FOUND;
      address->segment = remembered;
    }
  }
  if (result == ADDRESS_NEAREST_NUMBER && db_.header().Scala != 0) result = ADDRESS_FOUND;
  if (busy) EndBusy(*busy);
  return result;
}

std::vector<std::pair<std::string, uint32_t>> ElementNames::AddressCandidateLines() {
  std::vector<std::pair<std::string, uint32_t>> lines;
  for (uint32_t segment : candidates_) {
    ZoneChain chain;
    db_.ResolveZones(0, segment, 2, &chain);
    lines.emplace_back(GetTownName(chain.town, false) + ", " + GetBoroughName(chain.borough, false), segment);
  }
  return lines;
}

bool ElementNames::SnapToNetwork(int32_t* lon, int32_t* lat) {
  uint32_t segment = 0;
  SnapResult snap;
  {
    WideRadius wide(db_, radii_);
    FindNearestSegment(db_, *lon, *lat, &segment, nullptr, false, 0, &snap);
  }
  if (segment == 0) return false;
  *lon = TruncToInt32(snap.lon);
  *lat = TruncToInt32(snap.lat);
  return true;
}

}  // namespace tebin
