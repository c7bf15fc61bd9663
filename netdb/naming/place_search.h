// Places named by text or by number: the stretch of a street that holds a
// house number, the address nearest a map point, and the places of the
// route tool bar's boxes ("Da", "A", "Vai a").
//
// How a place text reads depends on the network's class: on an urban
// network (class 0) it is a street name inside the town the header names as
// its standard zone; on any other class it is a town, "name,shire".
//
//   PlaceSearch places(db, names);
//   GeoRect r;
//   if (places.FindPlace("Vaduz,Liechtenstein", kNoMegaIndex, &r)) ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netdb/db/net_db.h"
#include "netdb/naming/point_address.h"

namespace tebin {

class ElementNames;

// The index argument of a box that does not list mega index entries.
constexpr int kNoMegaIndex = -2;

// Flags of FindHouseNumber.
enum HouseNumberFlags : int {
  kNearestRange = 1,   // take the nearest range when none holds the number
  kStandardZone = 2,   // complete a zone without id from the standard zone
};

class PlaceSearch {
 public:
  // Both must outlive the object.
  PlaceSearch(CNetDB& db, ElementNames& names) : db_(db), names_(names) {}

  // The rectangle of the elements of the address's street inside its zone
  // that hold its house number (the nearest range with kNearestRange; every
  // element of the street without a number); the zone's position as a point
  // when no street is given. False when nothing was found or the zone is
  // incomplete.
  bool FindHouseNumber(PointAddress address, int flags, GeoRect* rect);

  // The nearest segment to the point up to `max_level`: its street, first
  // house number, zone and id. The search radius is set by the network's
  // class for the search and to `standing_radius` afterwards.
  bool FindAddressAtPoint(int32_t lon, int32_t lat, int max_level, uint32_t standing_radius, PointAddress* out);

  // The street and zone a place text names (street 0 and the town on
  // networks of class 1 and 2). False when a lookup fails.
  bool AddressOfPlace(std::string_view text, PointAddress* out);
  // The text a place address shows in the boxes: the street with its road
  // type on urban networks, the town with its shire otherwise.
  std::string PlaceText(const PointAddress& address);

  // Mega index entry `index` as an address (its representative segment and
  // that segment's zone); false for an index outside the index.
  bool MegaEntryAddress(int index, PointAddress* out);

  // The "Vai a" place: the rectangle of the place named by the text, or the
  // midpoint of mega index entry `index` (kNoMegaIndex when the box lists
  // no entries). False for an empty text or a place not found.
  bool FindPlace(std::string_view text, int index, GeoRect* rect);

  // The two stops of a route between places, each located on a segment
  // (FindAddressSegment). An empty `from` takes `default_from` (the start
  // of the route parameters) when its street (class 0) or zone (others) is
  // valid. kNoPlace when a place is missing or not found by name,
  // kNotLocated when one found cannot be put on the network.
  enum class Ends { kFound, kNoPlace, kNotLocated };
  Ends RouteEnds(std::string from, std::string to, int from_index, int to_index, const PointAddress& default_from,
                 PointAddress* start, PointAddress* end);

 private:
  bool urban() const { return db_.header().Scala == 0; }
  // The town the header names as standard zone; 0 when it names none.
  uint32_t StandardTown();

  CNetDB& db_;
  ElementNames& names_;
};

}  // namespace tebin
