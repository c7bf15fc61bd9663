/*
 * Turns the street and zone found at a point of the network into the address fields of a catalog
 * element. ApplyDropAddress looks up the records by id in the database and overwrites the
 * element's old texts, using the helpers for zone names and postal codes. The element is changed
 * in memory only.
 */
#include "catalog/engine/element_address.h"

#include <cstring>
#include <string>

#include "netdb/db/net_db.h"
#include "catalog/engine/catalog_table.h"

namespace tebin {
namespace {

// A stored postal code need not end within its 8 bytes; the element's
// field takes at most 7 characters of it.
std::string PostCodeOf(const char (&zip)[8]) {
  return std::string(zip, strnlen(zip, sizeof zip)).substr(0, kElementPostCodeChars);
}

// The type in the reference selects the table to search. An unlisted type or a failed lookup gives
// an empty name.
std::string ZoneName(CNetDB& db, ZoneRef zone) {
  const uint32_t id = ZoneRefId(zone);
  switch (ZoneRefType(zone)) {
    case ZONE_BOROUGH: if (BoroughRecord r; db.GetBorough(id, &r) == 0) return r.name; break;
    case ZONE_TOWN: if (TownRecord r; db.GetTown(id, &r) == 0) return r.name; break;
    case ZONE_SHIRE: if (ShireRecord r; db.GetShire(id, &r) == 0) return r.name; break;
    case ZONE_COUNTY: if (CountyRecord r; db.GetCounty(id, &r) == 0) return r.name; break;
    case ZONE_STATE: if (StateRecord r; db.GetState(id, &r) == 0) return r.name; break;
    case ZONE_NATION: if (NationRecord r; db.GetNation(id, &r) == 0) return r.name; break;
    default: break;
  }
  return {};
}

}  // namespace

void ApplyDropAddress(CNetDB& db, const DropAddress& address, CatalogElement* element) {
  if (!address.found) {
    element->Street.clear();
    element->ZoneName.clear();
    element->ZoneKind = 0;
    element->PostCode.clear();
    element->PhonePrefix = 0;
    return;
  }
  StreetRecord street;
  // A failed lookup empties the street as well, so the old name never stays beside a new zone.
  element->Street = address.street != 0 && db.GetStreet(address.street, &street) == 0 ? street.name : std::string();
  element->ZoneName = ZoneName(db, address.zone);
  element->ZoneKind = static_cast<uint8_t>(ZoneRefType(address.zone));
  const uint32_t id = ZoneRefId(address.zone);
  if (id == 0) return;  // postal and area codes stay
  // Emptied before the lookups, so a failed one leaves no codes from the previous address.
  element->PostCode.clear();
  element->PhonePrefix = 0;
  if (ZoneRefType(address.zone) == ZONE_TOWN) {
    if (TownRecord town; db.GetTown(id, &town) == 0) {
      element->PostCode = PostCodeOf(town.zip);
      element->PhonePrefix = town.area_code;
    }
  } else if (ZoneRefType(address.zone) == ZONE_BOROUGH) {
    if (BoroughRecord borough; db.GetBorough(id, &borough) == 0) {
      element->PostCode = PostCodeOf(borough.zip);
      // Without a readable town the area code stays 0, but the borough's postal code is kept.
      if (TownRecord town; borough.town_id != 0 && db.GetTown(borough.town_id, &town) == 0)
        element->PhonePrefix = town.area_code;
    }
  }
}

}  // namespace tebin
