#include "catalog/engine/zone_names.h"

#include "netdb/db/net_db.h"
#include "netdb/naming/element_names.h"
#include "foundation/util/text_utils.h"

namespace tebin {

std::string GetShireName(CNetDB& db, uint16_t id) {
  ShireRecord r;
  if (id == 0 || db.GetShire(id, &r) != 0) return {};
  return r.name;
}

std::string GetCountyName(CNetDB& db, uint16_t id) {
  CountyRecord r;
  if (id == 0 || db.GetCounty(id, &r) != 0) return {};
  return r.name;
}

std::string GetStateName(CNetDB& db, uint16_t id) {
  StateRecord r;
  if (id == 0 || db.GetState(id, &r) != 0) return {};
  return r.name;
}

std::string GetNationName(CNetDB& db, uint16_t id) {
  NationRecord r;
  if (id == 0 || db.GetNation(id, &r) != 0) return {};
  return r.name;
}

void SplitNameParent(std::string_view text, std::string* first, std::string* second) {
  std::string rest(text);
  *first = CutToken(&rest, ',');
  *second = CutToken(&rest, ',');
}

std::string NetZoneNamer::ZoneNameAbove(const std::string& zone_name, uint8_t zone_kind, int level, bool qualified) {
  if (zone_kind < 1 || zone_kind > 6 || level < 1 || level > 6 || level < zone_kind || !db_.is_open()) return {};
  const uint32_t start = names_.FindZoneByName(zone_name, zone_kind);
  if (start == 0) return {};
  const uint32_t id = db_.ResolveZones(zone_kind, start, level);
  if (id == 0) return {};
  switch (level) {
    case 1: return names_.GetBoroughName(id, qualified);
    case 2: return names_.GetTownName(id, qualified);
    default: return names_.GetZoneName(MakeZoneRef(id, static_cast<uint32_t>(level)), false);
  }
}

}  // namespace tebin
