// Name lists of the zone and street boxes: which ids a box shows and in
// what order, and the lookup of a typed name.
//
// The lists never copy names: they hold record ids in the order of the
// network's name indexes, or say "every entry of the index" (all = true),
// in which case a box reads the index itself up to the live count.
//
// Levels: 0 streets, 1 boroughs, 2 towns, 3 shires, 4 counties, 5 states,
// 6 nations (the ZoneRef types, with 0 for streets).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "netdb/db/net_db.h"

namespace tebin {

class CNetDBList;
class ElementNames;
class ProgressSink;
struct RoadTypeNames;

constexpr int kStreetLevel = 0;
constexpr int kNationLevel = 6;

// Live count of a level, 0 outside 0-6 (shires to nations: low 16 bits).
uint32_t LevelLiveCount(CNetDB& db, int level);
// LastID of a level's table, 0 outside 0-6.
uint32_t LevelLastId(CNetDB& db, int level);
// Entry i of a level's name index; 0 when i is not below the live count or
// the level is outside 0-6.
uint32_t LevelIndexEntry(CNetDB& db, int level, uint32_t i);

// The ids a box shows.
struct NameList {
  bool all = false;            // every entry of the level's index
  std::vector<uint32_t> ids;   // else these, in name order
  uint32_t count = 0;          // the rows the box takes
  bool ok = true;              // false: a working set could not be had
};

// Where the working bit sets page (folder ending with '/'; empty: memory
// only as far as the budgets allow).
struct NameListScratch {
  std::string folder;
  uint32_t budget = 100000;
};

// The streets of a zone: the stored town-street list for the network's
// standard zone, every street when the zone has no id, otherwise the
// streets of the elements that the enumerator yields for the zone, in name
// order.
NameList StreetsOfZone(CNetDB& db, ElementNames* names, ZoneRef zone, const NameListScratch& scratch,
                       ProgressSink& progress);

// The zones of `level` (1-6) that a street crosses, in name order; every
// zone of the level for street 0 or on international networks. An empty
// list for a level outside 1-6.
NameList ZonesOfStreet(CNetDB& db, int level, uint32_t street, const NameListScratch& scratch,
                       ProgressSink& progress);

// Results of the typed-name lookups.
enum class TypedName { kEmpty, kFound, kNotFound, kIncomplete };

// "name[,road type]": the street found in prefix mode and its canonical
// text "name,abbreviation". kEmpty when nothing precedes the first comma.
TypedName FindTypedStreet(CNetDB& db, ElementNames& names, std::string_view text, uint32_t* id,
                          std::string* canonical);
// A zone of level 1-6 by its typed text ("name,parent" for boroughs and
// towns). kIncomplete when only one of those two parts is given. `zone`
// gets (id << 4) | level, or the level alone for an empty text.
TypedName FindTypedZone(ElementNames& names, int level, std::string_view text, ZoneRef* zone,
                        std::string* canonical);
// String id of the not-found message of a level (1-6), 0 otherwise.
uint32_t ZoneNotFoundMessage(int level);

// Level names of a level combo box by mask bit (0x01 "Nessuna" .. 0x40
// "Nazione", 0x80 "Tutte" only when `has_mega`), in bit order.
std::vector<std::string> LevelComboNames(uint8_t mask, bool has_mega);

// Road types 0-43 in byte order of their full names (equal names keep
// road-type order).
std::vector<int> SortedRoadTypes(const RoadTypeNames& types);

// The open networks in registry order: the header's comment (the name the
// database information shows) and the network id.
struct NetworkName {
  std::string text;
  uint16_t id = 0;
};
std::vector<NetworkName> OpenNetworkNames(const CNetDBList& registry);

}  // namespace tebin
