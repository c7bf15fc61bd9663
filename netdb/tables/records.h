// Decoded records of the network tables, the zone reference and the
// hyperlink end. These are plain values; the tables decode into them and
// encode from them field by field.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "foundation/geo/geo_point.h"

namespace tebin {

// ---- Zone references -----------------------------------------------------

// `ZoneRef`: (id << 4) | type. Type 0 means no zone; 7 to 15 are not zones.
using ZoneRef = uint32_t;
enum ZoneType : uint32_t {
  ZONE_NONE = 0,
  ZONE_BOROUGH = 1,
  ZONE_TOWN = 2,
  ZONE_SHIRE = 3,
  ZONE_COUNTY = 4,
  ZONE_STATE = 5,
  ZONE_NATION = 6,
};
constexpr ZoneRef MakeZoneRef(uint32_t id, uint32_t type) { return (id << 4) | (type & 0xF); }
constexpr uint32_t ZoneRefType(ZoneRef ref) { return ref & 0xF; }
constexpr uint32_t ZoneRefId(ZoneRef ref) { return ref >> 4; }

// ---- Positions --------------------------------------------------------------

// A record keeps its position as the longitude and latitude fields of its
// table, named as the table's columns (GetLongitude, GetLatitude), and its
// extent as a GeoRect. Records that share leading fields (borough and town)
// are still two tables' layouts, each decoded field by field, so they stay
// separate types.
// The no-position pair of a `LonLat` field holds this value twice.
constexpr int32_t kNoPosition = std::numeric_limits<int32_t>::min();

// Rectangles are GeoRect; "no rectangle" is exactly GeoRect::Empty().
inline bool IsEmptyRect(const GeoRect& r) { return r == GeoRect::Empty(); }

// ---- Hyperlinks --------------------------------------------------------------

// One end of a link between two open networks; 14 bytes where it is stored:
// u16 network id, i32 longitude, i32 latitude, u32 node id.
struct HyperLinkEnd {
  uint16_t network_id = 0;
  int32_t longitude = 0;
  int32_t latitude = 0;
  uint32_t node_id = 0;

  bool IsZero() const { return network_id == 0 && longitude == 0 && latitude == 0 && node_id == 0; }
  friend bool operator==(const HyperLinkEnd&, const HyperLinkEnd&) = default;
};
constexpr size_t kHyperLinkEndSize = 14;  // 2 + 4 + 4 + 4

// The first end lies in the network that holds the link, the second in the other.
struct HyperLink {
  HyperLinkEnd first;
  HyperLinkEnd second;
  friend bool operator==(const HyperLink&, const HyperLink&) = default;
};

// ---- Graph records -------------------------------------------------------

constexpr int kNodeSlots = 6;

// Road signs of a node slot.
enum NodeSign : uint8_t { SIGN_NONE = 0, SIGN_GIVE_WAY = 1, SIGN_STOP = 2, SIGN_TRAFFIC_LIGHTS = 3 };

struct NodeRecord {
  uint32_t id = 0;
  uint32_t segments[kNodeSlots] = {};
  int32_t longitude = 0;
  int32_t latitude = 0;
  // times[i][j]: turn time from the segment of slot i into that of slot j.
  uint8_t times[kNodeSlots][kNodeSlots] = {};
  uint8_t signs[kNodeSlots] = {};
  ZoneRef up_zone = 0;
  uint32_t street_id = 0;
  HyperLinkEnd hyper[2];
  friend bool operator==(const NodeRecord&, const NodeRecord&) = default;
};

// Capacity Way Level byte: bits 0-1 vehicle class, 2-3 way, 4-7 road level.
enum SegmentWay : uint8_t { WAY_BOTH = 0, WAY_TO_END = 1, WAY_TO_START = 2 };
constexpr uint8_t MakeClassByte(uint8_t capacity, uint8_t way, uint8_t level) {
  return static_cast<uint8_t>((capacity & 3) | ((way & 3) << 2) | ((level & 0xF) << 4));
}
constexpr uint8_t ClassCapacity(uint8_t b) { return b & 3; }
constexpr uint8_t ClassWay(uint8_t b) { return (b >> 2) & 3; }
constexpr uint8_t ClassLevel(uint8_t b) { return (b >> 4) & 0xF; }

enum SegmentFlags : uint8_t {
  SEGF_TUNNEL = 0x01,
  SEGF_TOLL = 0x02,
  SEGF_BUILDINGS = 0x04,
  SEGF_AUTO_TIMES = 0x08,
  SEGF_AUTO_LENGTH = 0x10,
  SEGF_MERGEABLE = 0x20,
};
constexpr uint8_t kSegmentFlagMask = 0x3F;

constexpr int kTimeRows = 7;
constexpr int kTimeColumns = 5;
constexpr int kRoadLevels = 14;

struct SegmentRecord {
  uint32_t id = 0;
  uint32_t node1 = 0;
  uint32_t node2 = 0;
  uint32_t point_id = 0;
  uint32_t street_id = 0;
  ZoneRef up_zone = 0;
  uint32_t length = 0;
  uint32_t times[kTimeRows][kTimeColumns] = {};  // seconds
  uint8_t class_byte = 0;
  uint16_t even_first = 0;
  uint16_t even_last = 0;
  uint16_t odd_first = 0;
  uint16_t odd_last = 0;
  uint8_t slope = 0;
  char zip[8] = {};
  uint8_t priority = 0;
  uint8_t flags = 0;
  friend bool operator==(const SegmentRecord&, const SegmentRecord&) = default;
};

struct SegPointRecord {
  uint32_t id = 0;
  int32_t longitude = 0;
  int32_t latitude = 0;
  uint32_t next = 0;
  friend bool operator==(const SegPointRecord&, const SegPointRecord&) = default;
};

constexpr uint8_t kRoadTypeCount = 44;  // road types 0 to 43

struct StreetRecord {
  uint32_t id = 0;
  uint8_t type = 0;
  GeoRect rect;
  std::string name;
  friend bool operator==(const StreetRecord&, const StreetRecord&) = default;
};

// ---- Zone records ----------------------------------------------------------

struct BoroughRecord {
  uint32_t id = 0;
  int32_t longitude = 0;
  int32_t latitude = 0;
  uint32_t town_id = 0;
  char zip[8] = {};
  uint32_t population = 0;
  uint16_t height = 0;
  GeoRect rect;
  std::string name;
  friend bool operator==(const BoroughRecord&, const BoroughRecord&) = default;
};

struct TownRecord {
  uint32_t id = 0;
  int32_t longitude = 0;
  int32_t latitude = 0;
  uint16_t shire_id = 0;
  uint16_t area_code = 0;
  char zip[8] = {};
  uint32_t population = 0;
  uint16_t height = 0;
  uint8_t level = 0;
  GeoRect rect;
  uint32_t core_population = 0;
  uint32_t point_id = 0;
  std::string name;
  friend bool operator==(const TownRecord&, const TownRecord&) = default;
};

// Shires and counties share one layout.
struct ShireRecord {
  uint16_t id = 0;
  ZoneRef up_zone = 0;
  GeoRect rect;
  int32_t longitude = 0;
  int32_t latitude = 0;
  char code[4] = {};
  std::string name;
  friend bool operator==(const ShireRecord&, const ShireRecord&) = default;
};
using CountyRecord = ShireRecord;

struct StateRecord {
  uint16_t id = 0;
  uint16_t nation_id = 0;
  GeoRect rect;
  int32_t longitude = 0;
  int32_t latitude = 0;
  char code[4] = {};
  std::string name;
  friend bool operator==(const StateRecord&, const StateRecord&) = default;
};

struct NationRecord {
  uint16_t id = 0;
  GeoRect rect;
  int32_t longitude = 0;
  int32_t latitude = 0;
  char code[4] = {};
  uint8_t level = 0;
  std::string name;
  friend bool operator==(const NationRecord&, const NationRecord&) = default;
};

}  // namespace tebin
