// What the place page asks of the road network to check and locate the
// address it is given: streets and zones by name, the address's segment and
// its position, the contacts of a town or locality. The document gives one
// over its network (NetPlaceLookup); without one the page takes the texts
// as typed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "netdb/names/name_lists.h"
#include "netdb/naming/point_address.h"

namespace tebin {

class CNetDB;
class ElementNames;
class NameComboHost;

class PlaceLookup {
 public:
  virtual ~PlaceLookup() = default;
  // "name,type": the street's id and full name with its type; false when
  // the network has no such street.
  virtual bool FindStreet(std::string_view text, uint32_t* id, std::string* full_name) = 0;
  // The zone of `level` (1 locality .. 6 nation) named by the text, its
  // full name ("name,parent" for localities and towns); 0 when not found.
  virtual uint32_t FindZone(std::string_view text, int level, std::string* full_name) = 0;
  // 0 no such address, 1 found, 2 only the nearest number, 3 several
  // candidates (ChooseAddress picks one).
  virtual int FindAddressSegment(PointAddress* address, bool allow_missing) = 0;
  // The address choice dialog over the last search's candidates; true with
  // the chosen segment in the address and its zone's full name.
  virtual bool ChooseAddress(PointAddress* address, std::string* zone_name) = 0;
  virtual bool AddressPosition(const PointAddress& address, int32_t* lon, int32_t* lat) = 0;
  // The postal code and telephone prefix of a town or locality.
  virtual bool ZoneContacts(ZoneRef zone, std::string* post_code, uint16_t* prefix) = 0;
  // Detailed networks (scale level 0) re-locate on street and number edits.
  virtual bool detailed() const = 0;
  // The names the street and zone boxes list (null: none) and where their
  // working lists page.
  virtual NameComboHost* name_host() = 0;
  virtual NameListScratch name_scratch() const = 0;
};

class NetPlaceLookup : public PlaceLookup {
 public:
  // The position of a located address (segment, node).
  using PositionFn = std::function<bool(const PointAddress& address, int32_t* lon, int32_t* lat)>;

  // `host` (the document's names; must outlive the lookup) may be null.
  NetPlaceLookup(NameComboHost* host, NameListScratch scratch, PositionFn position);

  bool FindStreet(std::string_view text, uint32_t* id, std::string* full_name) override;
  uint32_t FindZone(std::string_view text, int level, std::string* full_name) override;
  int FindAddressSegment(PointAddress* address, bool allow_missing) override;
  bool ChooseAddress(PointAddress* address, std::string* zone_name) override;
  bool AddressPosition(const PointAddress& address, int32_t* lon, int32_t* lat) override;
  bool ZoneContacts(ZoneRef zone, std::string* post_code, uint16_t* prefix) override;
  bool detailed() const override;
  NameComboHost* name_host() override { return host_; }
  NameListScratch name_scratch() const override { return scratch_; }

 private:
  NameComboHost* host_;
  NameListScratch scratch_;
  CNetDB* db_;
  ElementNames* names_;
  PositionFn position_;
};

}  // namespace tebin
