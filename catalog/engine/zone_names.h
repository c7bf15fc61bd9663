// Zone names for the catalogs and their neighbours: names of provinces,
// regions, states and nations by id, the split of "name,parent" texts, and
// the zone namer the element conditions use. Name pairs and their order
// (NamePair, CompareNamePairs) are the network's own (db/name_index.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netdb/db/name_index.h"

namespace tebin {

class CNetDB;
class ElementNames;

// The name of the province, region, state or nation with that id; "" for
// id 0 (nothing is read) or an id without a record.
std::string GetShireName(CNetDB& db, uint16_t id);
std::string GetCountyName(CNetDB& db, uint16_t id);
std::string GetStateName(CNetDB& db, uint16_t id);
std::string GetNationName(CNetDB& db, uint16_t id);

// The text up to its first comma, and the text from there up to the next
// comma: "Roma,V.le" -> "Roma", "V.le"; "Roma" -> "Roma", ""; ",V.le" ->
// "", "V.le".
void SplitNameParent(std::string_view text, std::string* first, std::string* second);
inline void SplitNameParent2(std::string_view text, std::string* name, std::string* parent) {
  SplitNameParent(text, name, parent);
}
inline void SplitNameParent3(std::string_view text, std::string* name, std::string* parent) {
  SplitNameParent(text, name, parent);
}

// What the element conditions ask of the network: the name of the zone at
// `level` (1 locality ... 6 nation) above the zone that an element names
// (its ZoneName at its ZoneKind); for levels 1 and 2 the qualified form
// ("name,zone above") when `qualified`. "" when there is no such zone.
class ElementZoneNamer {
 public:
  virtual ~ElementZoneNamer() = default;
  virtual std::string ZoneNameAbove(const std::string& zone_name, uint8_t zone_kind, int level, bool qualified) = 0;
};

// The namer over an open network. Both must outlive it.
class NetZoneNamer : public ElementZoneNamer {
 public:
  NetZoneNamer(CNetDB& db, ElementNames& names) : db_(db), names_(names) {}
  std::string ZoneNameAbove(const std::string& zone_name, uint8_t zone_kind, int level, bool qualified) override;

 private:
  CNetDB& db_;
  ElementNames& names_;
};

}  // namespace tebin
