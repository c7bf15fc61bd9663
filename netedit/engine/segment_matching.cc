#include "netedit/engine/segment_matching.h"

#include <cstdlib>
#include <cstring>

#include "netdb/db/net_db.h"
#include "netdb/naming/element_names.h"
#include "netdb/spatial/segment_info.h"

namespace tebin {
namespace {

std::string FixedText(const char* bytes, size_t width) {
  return std::string(bytes, strnlen(bytes, width));
}

AttributeValue Number(double v) {
  AttributeValue a;
  a.number = v;
  return a;
}

AttributeValue Text(std::string s) {
  AttributeValue a;
  a.is_text = true;
  a.text = std::move(s);
  return a;
}

// Text readers of the conditions: "12.5", " -3", "abc" (0). Stops at the
// first byte that is no part of a number, like the C library's atof.
double ParseNumber(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

// Everything one element offers to the conditions, read once.
struct ElementView {
  uint32_t segment_id = 0;
  uint32_t node_id = 0;
  std::string street, street_type;
  uint32_t borough = 0, town = 0;
  std::string shire, county, state, nation;
  bool is_segment = false;
  SegmentRecord segment;
  TownRecord town_record;
  BoroughRecord borough_record;
  int32_t lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  uint32_t sign1 = 0, sign2 = 0;
};

AttributeValue ValueOf(const ElementView& e, ElementNames& names, const SegmentCondition& c,
                       const StopNames* stop) {
  const SegmentRecord& s = e.segment;
  const bool seg = e.is_segment;
  // Boroughs and towns are named with their parent when the value holds a comma.
  const bool with_parent = c.value.find(',') != std::string::npos;
  switch (c.attribute) {
    case SATTR_STREET: return Text(e.street);
    case SATTR_STREET_TYPE: return Text(e.street_type);
    case SATTR_BOROUGH: return Text(names.GetBoroughName(e.borough, with_parent));
    case SATTR_TOWN: return Text(names.GetTownName(e.town, with_parent));
    case SATTR_SHIRE: return Text(e.shire);
    case SATTR_COUNTY: return Text(e.county);
    case SATTR_STATE: return Text(e.state);
    case SATTR_NATION: return Text(e.nation);
    case SATTR_CAPACITY: return Number(seg ? ClassCapacity(s.class_byte) : 0);
    case SATTR_WAY: return Number(seg ? ClassWay(s.class_byte) : 0);
    case SATTR_LEVEL: return Number(seg ? ClassLevel(s.class_byte) : 0);
    case SATTR_PRIORITY: return Number(seg ? s.priority : 0);
    case SATTR_LENGTH: return Number(seg ? s.length : 0);
    case SATTR_EVEN_FIRST: return Number(seg ? s.even_first : 0);
    case SATTR_EVEN_LAST: return Number(seg ? s.even_last : 0);
    case SATTR_ODD_FIRST: return Number(seg ? s.odd_first : 0);
    case SATTR_ODD_LAST: return Number(seg ? s.odd_last : 0);
    case SATTR_SLOPE: return Number(seg ? static_cast<int8_t>(s.slope) : 0);
    case SATTR_ZIP: {
      if (!seg) return Number(0);
      std::string zip = FixedText(s.zip, sizeof(s.zip));
      if (zip.empty()) zip = FixedText(e.borough_record.zip, sizeof(e.borough_record.zip));
      if (zip.empty()) zip = FixedText(e.town_record.zip, sizeof(e.town_record.zip));
      return Text(zip);
    }
    case SATTR_TOWN_LEVEL: return Number(seg ? e.town_record.level : 0);
    case SATTR_AREA_CODE: return Number(seg ? e.town_record.area_code : 0);
    case SATTR_POPULATION: return Number(seg ? e.town_record.population : 0);
    case SATTR_HEIGHT: return Number(seg ? static_cast<int16_t>(e.town_record.height) : 0);
    case SATTR_START_LON: return Number(e.lon1);
    case SATTR_START_LAT: return Number(e.lat1);
    case SATTR_START_SIGN: return Number(seg ? e.sign1 : 0);
    case SATTR_END_LON: return Number(e.lon2);
    case SATTR_END_LAT: return Number(e.lat2);
    case SATTR_END_SIGN: return Number(seg ? e.sign2 : 0);
    case SATTR_SEGMENT_ID: return Number(e.segment_id);
    case SATTR_CATALOG: return Text(stop ? stop->catalog : std::string());
    case SATTR_ELEMENT: return Text(stop ? stop->element : std::string());
    case SATTR_NODE_ID: return Number(e.node_id);
    default: return Number(0);  // unknown attributes compare as 0
  }
}

std::string StreetTypeText(ElementNames& names, uint8_t type) {
  const auto& full = names.road_types().full;
  return type < full.size() ? full[type] : std::string();
}

}  // namespace

bool IsTextAttribute(uint8_t a) {
  return a <= SATTR_NATION || a == SATTR_ZIP || a == SATTR_CATALOG || a == SATTR_ELEMENT;
}

bool ConditionHolds(const AttributeValue& value, uint8_t comparison, const std::string& condition_text) {
  int order;
  if (value.is_text) {
    const int r = value.text.compare(condition_text);  // byte order of char_traits<char>: unsigned
    order = r < 0 ? -1 : (r > 0 ? 1 : 0);
  } else {
    const double v = ParseNumber(condition_text);
    order = value.number < v ? -1 : (value.number > v ? 1 : 0);
  }
  switch (comparison) {
    case OP_EQUAL: return order == 0;
    case OP_LESS: return order < 0;
    case OP_GREATER: return order > 0;
    case OP_NOT_EQUAL: return order != 0;
    case OP_NOT_GREATER: return order <= 0;
    case OP_NOT_LESS: return order >= 0;
    default: return false;
  }
}

bool SegmentMatches(CNetDB& db, ElementNames& names, uint32_t segment, const CSegmentConditionList& list,
                    const StopNames* stop) {
  if (list.count() == 0) return true;
  SegmentInfo info;
  if (GetSegmentInfo(db, segment, &info) != 0) return false;
  ElementView e;
  e.is_segment = true;
  e.segment_id = segment;
  e.segment = info.segment;
  e.street = info.street.name;
  e.street_type = info.street.id != 0 ? StreetTypeText(names, info.street.type) : std::string();
  e.borough = info.borough.id;
  e.town = info.town.id;
  e.borough_record = info.borough;
  e.town_record = info.town;
  e.shire = info.shire.name;
  e.county = info.county.name;
  e.state = info.state.name;
  e.nation = info.nation.name;
  e.lon1 = info.node1.longitude;
  e.lat1 = info.node1.latitude;
  e.lon2 = info.node2.longitude;
  e.lat2 = info.node2.latitude;
  e.sign1 = info.sign1;
  e.sign2 = info.sign2;
  return MatchConditions(list, [&](const SegmentCondition& c) { return ValueOf(e, names, c, stop); });
}

bool NodeMatches(CNetDB& db, ElementNames& names, uint32_t node, const CSegmentConditionList& list,
                 const StopNames* stop) {
  if (list.count() == 0) return true;
  NodeRecord n;
  if (db.GetNode(node, &n) != 0) return false;
  ElementView e;
  e.node_id = node;
  if (n.street_id != 0) {
    StreetRecord street;
    if (db.GetStreet(n.street_id, &street) == 0) {
      e.street = street.name;
      e.street_type = StreetTypeText(names, street.type);
    }
  }
  ZoneChain chain;
  if (n.up_zone != 0) db.ResolveZones(static_cast<int>(ZoneRefType(n.up_zone)), ZoneRefId(n.up_zone), ZONE_NATION, &chain);
  e.borough = chain.borough;
  e.town = chain.town;
  auto zone_name = [&](uint32_t id, uint32_t type) {
    return id != 0 ? names.GetZoneName(MakeZoneRef(id, type), false) : std::string();
  };
  e.shire = zone_name(chain.shire, ZONE_SHIRE);
  e.county = zone_name(chain.county, ZONE_COUNTY);
  e.state = zone_name(chain.state, ZONE_STATE);
  e.nation = zone_name(chain.nation, ZONE_NATION);
  e.lon1 = e.lon2 = n.longitude;
  e.lat1 = e.lat2 = n.latitude;
  return MatchConditions(list, [&](const SegmentCondition& c) { return ValueOf(e, names, c, stop); });
}

}  // namespace tebin
