// Names and addresses of network elements: the display name of a street,
// borough, town or any zone; the text of a mega index entry; the lookup of
// an element by name at each level; the location of a street and house
// number, or of a zone, on the road network; and the snapping of a
// position onto the nearest road.
//
// The document data object owns one of these for its network and supplies
// the 44 road types (names from its string table) and the search radii in
// coordinate units as its view computes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "netdb/db/net_db.h"
#include "netdb/naming/point_address.h"

namespace tebin {

struct RoadTypeNames {
  std::array<std::string, kRoadTypeCount> full;          // "Via", "Galleria", "Viale", ...
  std::array<std::string, kRoadTypeCount> abbreviation;  // "", "Gall.", "V.le", ...
};

// Search radii of the address and snapping searches, coordinate units.
struct SearchRadii {
  uint32_t normal = 500;  // set back after each search
  uint32_t wide = 500;    // used by the search
};

// Results of FindAddressSegment.
enum AddressResult : int { ADDRESS_NO_ZONE = 0, ADDRESS_FOUND = 1, ADDRESS_NEAREST_NUMBER = 2 };

class ElementNames {
 public:
  // `db` must outlive this object.
  ElementNames(CNetDB& db, RoadTypeNames types, SearchRadii radii = {});

  void set_radii(const SearchRadii& radii) { radii_ = radii; }
  const RoadTypeNames& road_types() const { return types_; }

  // ---- Names (id 0 gives "") ----------------------------------------------
  // The name; with `with_type` followed by "," and the road type's
  // abbreviation. `type_out` (may be null) receives the road type.
  std::string GetStreetName(uint32_t id, bool with_type, uint8_t* type_out = nullptr);
  // With `with_parent`: ",town" (",town,nation" on international networks).
  std::string GetBoroughName(uint32_t id, bool with_parent);
  // With `with_parent`: ",shire" (",shire,nation" on international networks).
  std::string GetTownName(uint32_t id, bool with_parent);
  // By the reference's type: borough and town as above, the plain name of
  // shires, counties, states and nations; "" for other types.
  std::string GetZoneName(ZoneRef zone, bool with_parent);
  // "name[,parent][,grandparent],level abbreviation".
  std::string GetMegaIndexText(uint32_t code, uint32_t second);
  // The id at a position of the name-sorted list of zone type 1-6; 0 otherwise.
  uint32_t GetSortedZoneId(int type, uint32_t position);

  // ---- Lookups by name (prefix mode: the equal name, else the first in
  // name order that begins with the text) -----------------------------------
  // The first road type whose full name or abbreviation equals the text
  // without regard to case; 0 when none does.
  int FindStreetType(std::string_view text) const;
  // The same, but -1 (kUnknownRoadType) when the text names no road type, so
  // that a mistyped qualifier is not taken for type 0.
  int LookUpStreetType(std::string_view text) const;
  static constexpr int kUnknownRoadType = -1;
  // "name,road type". A qualifier that names no road type finds nothing.
  bool FindStreetByName(std::string_view text, StreetRecord* record);
  // "name,town".
  bool FindBoroughByName(std::string_view text, BoroughRecord* record);
  // "name,shire".
  bool FindTownByName(std::string_view text, TownRecord* record);
  bool FindShireByName(std::string_view text, ShireRecord* record);
  bool FindCountyByName(std::string_view text, CountyRecord* record);
  bool FindStateByName(std::string_view text, StateRecord* record);
  bool FindNationByName(std::string_view text, NationRecord* record);
  // Level 1 (borough) to 6 (nation); 0 when not found.
  uint32_t FindZoneByName(std::string_view text, int level);

  // ---- Addresses -------------------------------------------------------------
  // Locates the address on the network; fills its segment and, where found,
  // street and node. ADDRESS_NO_ZONE without a valid zone (the address is
  // then untouched but for its node), ADDRESS_FOUND, or
  // ADDRESS_NEAREST_NUMBER when only the nearest house-number range was found.
  int FindAddressSegment(PointAddress* address, bool show_status, bool accept_other_street);
  // The candidates of the last address search (emptied by every search).
  const std::vector<uint32_t>& address_candidates() const { return candidates_; }
  // One line per candidate: "town, borough" and the segment id.
  std::vector<std::pair<std::string, uint32_t>> AddressCandidateLines();

  // Replaces the position by the nearest point of the nearest segment
  // within the wide radius (coordinates truncated toward zero); unchanged
  // when no segment is near. True when it moved.
  bool SnapToNetwork(int32_t* lon, int32_t* lat);

 private:
  CNetDB& db_;
  RoadTypeNames types_;
  SearchRadii radii_;
  std::vector<uint32_t> candidates_;
};

}  // namespace tebin
