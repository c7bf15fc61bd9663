#include "route/ui/network_places.h"

namespace tebin {

namespace {

bool HasSegment(CNetDB& db, uint32_t segment) { return segment != 0 && db.segments().Exists(segment) != 0; }

}  // namespace

RowPlaces ResolveRowPlaces(CNetDB& db, ElementNames& names, const RouteStep& row) {
  RowPlaces places;
  const bool segment = HasSegment(db, row.stepSegment);
  uint32_t street = row.stepStreet;
  if (street == 0 && segment) street = db.segments().GetStreetId(row.stepSegment);
  if (street != 0) {
    uint8_t type = 0;
    places.street = names.GetStreetName(street, false, &type);
    places.street_type = type;
    if (type < names.road_types().full.size()) places.street_type_name = names.road_types().full[type];
  }
  ZoneRef zone = row.stepZone;
  if (zone == 0 && segment) zone = db.segments().GetUpZone(row.stepSegment);
  const uint32_t type = ZoneRefType(zone);
  if (zone == 0 || type < ZONE_BOROUGH || type > ZONE_NATION) return places;
  ZoneChain chain;
  db.ResolveZones(static_cast<int>(type), ZoneRefId(zone), 6, &chain);
  uint32_t borough = segment ? db.segments().GetBoroughId(row.stepSegment) : 0;
  if (borough == 0) borough = chain.borough;
  places.borough = names.GetBoroughName(borough, false);
  places.town = names.GetTownName(chain.town, false);
  places.province = names.GetZoneName(MakeZoneRef(chain.shire, ZONE_SHIRE), false);
  places.region = names.GetZoneName(MakeZoneRef(chain.county, ZONE_COUNTY), false);
  places.state = names.GetZoneName(MakeZoneRef(chain.state, ZONE_STATE), false);
  places.nation = names.GetZoneName(MakeZoneRef(chain.nation, ZONE_NATION), false);
  return places;
}

std::string SegmentStreetName(CNetDB& db, ElementNames& names, uint32_t segment) {
  if (!HasSegment(db, segment)) return {};
  const uint32_t street = db.segments().GetStreetId(segment);
  return street != 0 ? names.GetStreetName(street, false) : std::string();
}

}  // namespace tebin
