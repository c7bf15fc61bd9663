// What the code fixes about each network table: its fields (declared size,
// name, length prefix), display name, extensions and, for the node table,
// the list-index header size. The definition file of a network decides the
// rest (which fields exist, which are fixed and which optional).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tebin {

struct FieldDecl {
  const char* name;
  uint16_t size;
  bool length_prefixed;
};

// Table numbers 0-9 are the NetKind values; the boundary points are 10.
constexpr int kBoundaryPointTable = 10;
constexpr int kNetTables = 11;

struct TableTraits {
  std::span<const FieldDecl> fields;
  uint32_t display_name_id;      // string-table number
  const char* display_name;      // its Italian text, used when the table has none
  const char* extension;         // of the definition file: prefix + "def." + extension
  const char* bulk_extensions[2];
  const char* file_prefix;       // block file names of tables made by the program
  uint16_t list_header_size;     // per-key header of the list index, 0 for none
};

const TableTraits& GetTableTraits(int table);
// The display name from the string table, or the built-in text.
std::string TableDisplayName(int table);

// Field numbers used by the code.
namespace node_field {
enum : uint16_t {
  kLongitude = 0, kLatitude = 1, kSeg1 = 2, kSign1 = 6, kTime12 = 10, kSeg5 = 22, kSign5 = 23,
  kSeg6 = 24, kSign6 = 25, kUpZone = 26, kTime15 = 27, kHyper1 = 45, kHyper2 = 46, kStreetId = 47,
  kCount = 48,
};
// Field number of the segment of slot s (0-5), of its sign, and of the turn
// time from slot i to slot j (i != j), 0xFFFF when there is none.
uint16_t SegmentField(int slot);
uint16_t SignField(int slot);
uint16_t TurnTimeField(int from, int to);
}  // namespace node_field

namespace segment_field {
enum : uint16_t {
  kNode1 = 0, kNode2 = 1, kStreetId = 2, kUpZone = 3, kPointId = 4, kCostsUrban = 5,
  kCostsExtraUrban = 6, kClass = 7, kEvenCivics = 8, kOddCivics = 9, kLength = 10, kSlope = 11,
  kFlags = 12, kZip = 13, kCostsInternational = 14, kPriority = 15, kCount = 16,
};
}  // namespace segment_field

namespace point_field {
enum : uint16_t { kLongitude = 0, kLatitude = 1, kNext = 2, kCount = 3 };
}

namespace street_field {
enum : uint16_t { kName = 0, kType = 1, kMark = 2, kRect = 3, kCount = 4 };
}

namespace borough_field {
enum : uint16_t { kName = 0, kLonLat = 1, kTownId = 2, kZip = 3, kPopulation = 4, kHeight = 5, kMark = 6,
                  kRect = 7, kCount = 8 };
}

namespace town_field {
enum : uint16_t { kName = 0, kLongitude = 1, kLatitude = 2, kLevel = 3, kShireId = 4, kAreaCode = 5, kZip = 6,
                  kPopulation = 7, kHeight = 8, kMark = 9, kRect = 10, kCorePopulation = 11, kPointId = 12,
                  kCount = 13 };
}

// Shires and counties.
namespace shire_field {
enum : uint16_t { kName = 0, kUpZone = 1, kRect = 2, kLonLat = 3, kCode = 4, kCount = 5 };
}

namespace state_field {
enum : uint16_t { kName = 0, kNationId = 1, kRect = 2, kLonLat = 3, kCode = 4, kCount = 5 };
}

namespace nation_field {
enum : uint16_t { kName = 0, kRect = 1, kLonLat = 2, kCode = 3, kLevel = 4, kCount = 5 };
}

// Which fields a definition puts in the fixed part and which in the
// optional part (in order); fields in neither are not in the definition.
struct TableLayout {
  std::vector<uint16_t> fixed;
  std::vector<uint16_t> optional;
};

// The layout of tables made by the program. `scala` picks the segment time
// field (0 urban, 1 extra-urban, 2 international).
TableLayout DefaultTableLayout(int table, uint8_t scala);

}  // namespace tebin
