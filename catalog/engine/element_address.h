// The address a catalog element takes from the network at its position
// (when it is dropped there with Ctrl held, or the element dialog asks):
// the street and zone found there, with the postal code and telephone area
// code of the zone's town.
#pragma once

#include <cstdint>

#include "netdb/tables/records.h"

namespace tebin {

class CNetDB;
struct CatalogElement;

// The element's postal code field holds this many characters.
inline constexpr size_t kElementPostCodeChars = 7;

// The address found at the drop point (street 0 when the point lies on no
// named street).
struct DropAddress {
  bool found = false;
  uint32_t street = 0;
  ZoneRef zone = 0;
};

// Fills the element's street, zone, zone kind, postal code and area code
// from `address`. A zone without id keeps the element's postal and area
// codes; a town gives its own, a locality its own postal code and its
// town's area code, any other zone empties them. Without an address every
// one of those fields is emptied. Postal codes longer than the field are
// cut to it.
void ApplyDropAddress(CNetDB& db, const DropAddress& address, CatalogElement* element);

}  // namespace tebin
