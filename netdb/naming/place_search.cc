#include "netdb/naming/place_search.h"

#include <cstdlib>

#include "netdb/enumerate/net_enumerator.h"
#include "netdb/measure/measures.h"
#include "netdb/naming/element_names.h"
#include "netdb/spatial/nearest.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

constexpr uint32_t kUrbanPointRadius = 18000;
constexpr uint32_t kWideAreaPointRadius = 550000;

bool CompleteZone(ZoneRef zone) { return ZoneRefId(zone) != 0 && ZoneRefType(zone) != 0; }

void IncludeNode(CNetDB& db, uint32_t node, GeoRect* rect) {
  if (db.IsValidNodeId(node)) rect->Include(GeoPoint{db.nodes().GetLongitude(node), db.nodes().GetLatitude(node)});
}

}  // namespace

uint32_t PlaceSearch::StandardTown() {
  std::string standard;
  db_.GetStandardZoneName(&standard);
  return standard.empty() ? 0 : names_.FindZoneByName(standard, ZONE_TOWN);
}

bool PlaceSearch::FindHouseNumber(PointAddress address, int flags, GeoRect* rect) {
  *rect = GeoRect{};
  if ((flags & kStandardZone) && !CompleteZone(address.zone) && address.street != 0) {
    const int type = db_.header().StandardZoneType;
    std::string standard;
    db_.GetStandardZoneName(&standard);
    address.zone = MakeZoneRef(names_.FindZoneByName(standard, type), static_cast<uint32_t>(type));
  }
  if (!CompleteZone(address.zone)) return false;
  if (address.street == 0) {
    int32_t lon = 0, lat = 0;
    if (db_.GetZonePosition(address.zone, &lon, &lat) != DBERR_OK) return false;
    *rect = GeoRect::Of(GeoPoint{lon, lat});
    return true;
  }

  const uint16_t number = address.house_number;
  const bool even = number % 2 == 0;
  // A missing bound is as far from any number as a bound can be.
  auto distance = [number](uint16_t bound) {
    return static_cast<uint32_t>(std::abs(int{number} - int{bound == 0 ? uint16_t{65535} : bound}));
  };
  uint32_t best = 0;
  bool range_taken = false;
  BusyScope busy(LoadResString(res::kStrFilteringNetwork));
  CNetEnumerator walk(db_, &names_);
  walk.Start(address);
  for (auto [kind, id] = walk.Next(); kind != ENUM_END; std::tie(kind, id) = walk.Next()) {
    const bool segment = kind == ENUM_SEGMENT;
    const uint32_t street = segment ? db_.segments().GetStreetId(id) : db_.nodes().GetStreetId(id);
    if (street != address.street) continue;
    if (number != 0) {
      uint16_t first = 0, last = 0;
      if (segment) {
        first = even ? db_.segments().GetEvenFirst(id) : db_.segments().GetOddFirst(id);
        last = even ? db_.segments().GetEvenLast(id) : db_.segments().GetOddLast(id);
      }
      if (first <= number && number <= last) {
        *rect = GeoRect{};
        if (segment) {
          IncludeNode(db_, db_.segments().GetNode1(id), rect);
          IncludeNode(db_, db_.segments().GetNode2(id), rect);
        } else {
          IncludeNode(db_, id, rect);
        }
        break;
      }
      if ((flags & kNearestRange) == 0) continue;
      const uint32_t d = std::min(distance(first), distance(last));
      if (range_taken && d >= best) continue;
      best = d;
      *rect = GeoRect{};
      if (first != 0 || last != 0) range_taken = true;
    }
    if (segment) {
      IncludeNode(db_, db_.segments().GetNode1(id), rect);
      IncludeNode(db_, db_.segments().GetNode2(id), rect);
    } else {
      IncludeNode(db_, id, rect);
    }
  }
  return !rect->IsEmpty();
}

bool PlaceSearch::FindAddressAtPoint(int32_t lon, int32_t lat, int max_level, uint32_t standing_radius,
                                     PointAddress* out) {
  *out = PointAddress{};
  switch (db_.header().Scala) {
    case 0: db_.SetSearchRadius(kUrbanPointRadius); break;
    case 1:
    case 2: db_.SetSearchRadius(kWideAreaPointRadius); break;
    default: break;
  }
  uint32_t segment = 0, point = 0;
  FindNearestSegment(db_, lon, lat, &segment, &point, false, max_level);
  db_.SetSearchRadius(standing_radius);
  if (segment == 0) return false;
  // The stretch nearest to the point, not the segment's first: a stop made
  // of this address stands there.
  out->point = point;
  CSegmentTable& t = db_.segments();
  out->street = t.GetStreetId(segment);
  out->house_number = t.GetEvenFirst(segment) != 0 ? t.GetEvenFirst(segment) : t.GetOddFirst(segment);
  out->zone = t.GetUpZone(segment);
  out->segment = segment;
  return true;
}

bool PlaceSearch::AddressOfPlace(std::string_view text, PointAddress* out) {
  if (urban()) {
    StreetRecord street;
    const uint32_t town = StandardTown();
    if (town == 0 || !names_.FindStreetByName(text, &street)) return false;
    out->street = street.id;
    out->zone = MakeZoneRef(town, ZONE_TOWN);
    return true;
  }
  TownRecord town;
  if (!names_.FindTownByName(text, &town)) return false;
  out->street = 0;
  out->zone = MakeZoneRef(town.id, ZONE_TOWN);
  return true;
}

std::string PlaceSearch::PlaceText(const PointAddress& address) {
  if (urban()) return names_.GetStreetName(address.street, true);
  return ZoneRefType(address.zone) == ZONE_TOWN ? names_.GetTownName(ZoneRefId(address.zone), true) : std::string();
}

bool PlaceSearch::MegaEntryAddress(int index, PointAddress* out) {
  const std::vector<MegaEntry>& mega = db_.mega_index();
  if (index < 0 || static_cast<size_t>(index) >= mega.size()) return false;
  const uint32_t segment = mega[static_cast<size_t>(index)].segment & kMegaSegmentMask;
  if (!db_.IsValidSegmentId(segment)) return false;
  *out = PointAddress{};
  out->segment = segment;
  out->zone = db_.segments().GetUpZone(segment);
  return true;
}

bool PlaceSearch::FindPlace(std::string_view text, int index, GeoRect* rect) {
  if (text.empty()) return false;
  if (index != kNoMegaIndex) {
    PointAddress entry;
    if (!MegaEntryAddress(index, &entry)) return false;
    int32_t lon = 0, lat = 0;
    GetLegMidpoint(db_, entry.segment, 0, &lon, &lat, true);
    *rect = GeoRect::Of(GeoPoint{lon, lat});
    return true;
  }
  if (!urban()) {
    const size_t comma = text.find(',');
    if (comma == 0 || comma == std::string_view::npos || comma + 1 == text.size()) return false;
  }
  PointAddress place;
  if (!AddressOfPlace(text, &place)) return false;
  return FindHouseNumber(place, 0, rect);
}

PlaceSearch::Ends PlaceSearch::RouteEnds(std::string from, std::string to, int from_index, int to_index,
                                         const PointAddress& default_from, PointAddress* start, PointAddress* end) {
  if (from_index != kNoMegaIndex || to_index != kNoMegaIndex) {
    return MegaEntryAddress(from_index, start) && MegaEntryAddress(to_index, end) ? Ends::kFound : Ends::kNoPlace;
  }
  if (from.empty()) {
    const bool valid = urban() ? db_.IsValidStreetId(default_from.street)
                               : ZoneRefId(default_from.zone) != 0 && db_.IsValidZoneRef(default_from.zone);
    if (!valid) return Ends::kNoPlace;
    from = urban() ? names_.GetStreetName(default_from.street, true) : names_.GetZoneName(default_from.zone, true);
  }
  if (from.empty() || to.empty()) return Ends::kNoPlace;
  PointAddress ends[2];
  if (!AddressOfPlace(from, &ends[0]) || !AddressOfPlace(to, &ends[1])) return Ends::kNoPlace;
  for (PointAddress& a : ends) {
    const int found = names_.FindAddressSegment(&a, true, false);
    if (found != ADDRESS_FOUND && found != ADDRESS_NEAREST_NUMBER) return Ends::kNotLocated;
  }
  *start = ends[0];
  *end = ends[1];
  return Ends::kFound;
}

}  // namespace tebin
