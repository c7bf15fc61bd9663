#include "netdb/tables/table_fields.h"

#include "tebin/core/string_table.h"

namespace tebin {

namespace {

constexpr FieldDecl kNodeFields[] = {
    {"Longitude", 4, false}, {"Latitude", 4, false}, {"Seg1ID", 4, false}, {"Seg2ID", 4, false},
    {"Seg3ID", 4, false},    {"Seg4ID", 4, false},   {"Sign1", 1, false},  {"Sign2", 1, false},
    {"Sign3", 1, false},     {"Sign4", 1, false},    {"Time12", 1, false}, {"Time13", 1, false},
    {"Time14", 1, false},    {"Time21", 1, false},   {"Time23", 1, false}, {"Time24", 1, false},
    {"Time31", 1, false},    {"Time32", 1, false},   {"Time34", 1, false}, {"Time41", 1, false},
    {"Time42", 1, false},    {"Time43", 1, false},   {"Seg5ID", 4, false}, {"Sign5", 1, false},
    {"Seg6ID", 4, false},    {"Sign6", 1, false},    {"UpZone", 4, false}, {"Time15", 1, false},
    {"Time16", 1, false},    {"Time25", 1, false},   {"Time26", 1, false}, {"Time35", 1, false},
    {"Time36", 1, false},    {"Time45", 1, false},   {"Time46", 1, false}, {"Time51", 1, false},
    {"Time52", 1, false},    {"Time53", 1, false},   {"Time54", 1, false}, {"Time56", 1, false},
    {"Time61", 1, false},    {"Time62", 1, false},   {"Time63", 1, false}, {"Time64", 1, false},
    {"Time65", 1, false},    {"HyperNode1", 14, false}, {"HyperNode2", 14, false}, {"StreetID", 4, false},
};
static_assert(std::size(kNodeFields) == node_field::kCount);

constexpr FieldDecl kSegmentFields[] = {
    {"Node1ID", 4, false},        {"Node2ID", 4, false},          {"StreetID", 4, false},
    {"UpZone", 4, false},         {"PointID", 4, false},          {"Costs Urban", 36, false},
    {"Costs ExtraUrban", 4, false}, {"Capacity Way Level", 1, false}, {"Even Civics", 4, false},
    {"Odd Civics", 4, false},     {"Length", 4, false},           {"Slope", 1, false},
    {"Flags", 1, false},          {"ZIP", 8, false},              {"Costs International", 2, false},
    {"Priority", 1, false},
};
static_assert(std::size(kSegmentFields) == segment_field::kCount);

constexpr FieldDecl kPointFields[] = {{"Longitude", 4, false}, {"Latitude", 4, false}, {"Next", 4, false}};

constexpr FieldDecl kStreetFields[] = {
    {"Name", 255, true}, {"Type", 1, false}, {"Mark", 1, false}, {"Rect", 16, false}};

constexpr FieldDecl kBoroughFields[] = {
    {"Name", 255, true},      {"LonLat", 8, false}, {"TownID", 4, false}, {"ZIP", 8, false},
    {"Population", 4, false}, {"Height", 2, false}, {"Mark", 1, false},   {"Rect", 16, false},
};

constexpr FieldDecl kTownFields[] = {
    {"Name", 255, true},   {"Longitude", 4, false},       {"Latitude", 4, false},   {"Level", 1, false},
    {"ShireID", 2, false}, {"AreaCode", 2, false},        {"ZIP", 8, false},        {"Population", 4, false},
    {"Height", 2, false},  {"Mark", 1, false},            {"Rect", 16, false},      {"Core Population", 4, false},
    {"PointID", 4, false},
};

constexpr FieldDecl kShireFields[] = {
    {"Name", 255, true}, {"UpZone", 4, false}, {"Rect", 16, false}, {"LonLat", 8, false}, {"Code", 4, false}};

constexpr FieldDecl kStateFields[] = {
    {"Name", 255, true}, {"NationID", 2, false}, {"Rect", 16, false}, {"LonLat", 8, false}, {"Code", 4, false}};

constexpr FieldDecl kNationFields[] = {
    {"Name", 255, true}, {"Rect", 16, false}, {"LonLat", 8, false}, {"Code", 4, false}, {"Level", 1, false}};

const TableTraits kTraits[kNetTables] = {
    {kNodeFields, 63349, "Nodi", "nde", {"ndc", "ndo"}, "NOD", 56},
    {kSegmentFields, 63350, "Segmenti", "sgm", {"sgc", "sgo"}, "SEG", 0},
    {kPointFields, 63351, "Punti di segmento", "spn", {"spc", "spo"}, "SPN", 0},
    {kStreetFields, 63300, "Strade", "str", {"stc", "sto"}, "STR", 0},
    {kBoroughFields, 63352, "Localit\xE0", "brg", {"brc", "bro"}, "BRG", 0},
    {kTownFields, 63353, "Citt\xE0", "twn", {"twc", "two"}, "TWN", 0},
    {kShireFields, 63354, "Province", "shr", {"", ""}, "SHR", 0},
    {kShireFields, 63355, "Regioni", "cty", {"", ""}, "CTY", 0},
    {kStateFields, 63356, "Stati", "sta", {"", ""}, "STA", 0},
    {kNationFields, 63357, "Nazioni", "ntn", {"", ""}, "NTN", 0},
    {kPointFields, 63427, "Punti di confine", "bpn", {"bpc", "bpo"}, "BPN", 0},
};

}  // namespace

const TableTraits& GetTableTraits(int table) { return kTraits[table]; }

std::string TableDisplayName(int table) {
  std::string text = LoadResString(kTraits[table].display_name_id);
  return text.empty() ? std::string(kTraits[table].display_name) : text;
}

namespace node_field {

uint16_t SegmentField(int slot) {
  static constexpr uint16_t kFields[6] = {2, 3, 4, 5, kSeg5, kSeg6};
  return slot >= 0 && slot < 6 ? kFields[slot] : 0xFFFF;
}

uint16_t SignField(int slot) {
  static constexpr uint16_t kFields[6] = {6, 7, 8, 9, kSign5, kSign6};
  return slot >= 0 && slot < 6 ? kFields[slot] : 0xFFFF;
}

uint16_t TurnTimeField(int from, int to) {
  if (from < 0 || from > 5 || to < 0 || to > 5 || from == to) return 0xFFFF;
  if (from < 4 && to < 4) {
    // Time12..Time43: three per row, the diagonal skipped.
    return static_cast<uint16_t>(kTime12 + from * 3 + (to < from ? to : to - 1));
  }
  // Time15, Time16, Time25, Time26, Time35, Time36, Time45, Time46, then
  // Time51..Time54, Time56, then Time61..Time65.
  if (from < 4) return static_cast<uint16_t>(kTime15 + from * 2 + (to - 4));
  if (from == 4) return static_cast<uint16_t>(kTime15 + 8 + (to < 4 ? to : 4));
  return static_cast<uint16_t>(kTime15 + 13 + to);
}

}  // namespace node_field

TableLayout DefaultTableLayout(int table, uint8_t scala) {
  TableLayout l;
  switch (table) {
    case 0: {
      using namespace node_field;
      l.fixed = {kLongitude, kLatitude};
      for (uint16_t f = 0; f < kCount; ++f) {
        if (f != kLongitude && f != kLatitude) l.optional.push_back(f);
      }
      break;
    }
    case 1: {
      using namespace segment_field;
      uint16_t costs = scala == 0 ? kCostsUrban : scala == 1 ? kCostsExtraUrban : kCostsInternational;
      l.fixed = {kNode1, kNode2, costs, kClass, kFlags};
      // No Priority: update files never fill it, and a table that defines it
      // ranks every segment by it (0) instead of by its road level, so the
      // fast search would keep long routes near their ends. A network whose
      // source does fill priorities adds the field to its layout.
      l.optional = {kStreetId, kUpZone, kPointId, kLength, kEvenCivics, kOddCivics, kSlope, kZip};
      break;
    }
    case 2:
    case kBoundaryPointTable:
      l.fixed = {point_field::kLongitude, point_field::kLatitude};
      l.optional = {point_field::kNext};
      break;
    case 3:
      l.fixed = {street_field::kType};
      l.optional = {street_field::kRect, street_field::kName};
      break;
    case 4: {
      using namespace borough_field;
      l.fixed = {kTownId};
      l.optional = {kLonLat, kZip, kPopulation, kHeight, kRect, kName};
      break;
    }
    case 5: {
      using namespace town_field;
      l.fixed = {kLongitude, kLatitude, kShireId, kLevel};
      l.optional = {kAreaCode, kZip, kPopulation, kHeight, kRect, kCorePopulation, kPointId, kName};
      break;
    }
    case 6:
    case 7:
      l.fixed = {shire_field::kUpZone};
      l.optional = {shire_field::kRect, shire_field::kLonLat, shire_field::kCode, shire_field::kName};
      break;
    case 8:
      l.fixed = {state_field::kNationId};
      l.optional = {state_field::kRect, state_field::kLonLat, state_field::kCode, state_field::kName};
      break;
    case 9:
      l.optional = {nation_field::kRect, nation_field::kLonLat, nation_field::kCode, nation_field::kLevel,
                    nation_field::kName};
      break;
  }
  return l;
}

}  // namespace tebin
