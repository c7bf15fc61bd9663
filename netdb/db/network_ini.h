// The description of a seeded network (network_seed.h) in an INI file, as
// the sample sets carry it beside their update files ("network.ini"):
//
//   [NETWORK]
//   ID, Version (major.minor), Class (Scala), Comment, Month, Year,
//   X1, Y1, X2, Y2, CellWidth, CellHeight, StandardZoneName,
//   StandardZoneType: the header of the empty network;
//   Zones, ZoneCode: the name and code of nation, state, county and shire 1.
//   [MAP SET]
//   Section.Key=value: keys for the map-set file of a set built on it.
//
// One reader for the sample-set builder, the benchmarks and the fuzz
// fixtures, so they all start from the network the update file applies to.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "netdb/db/db_data.h"

namespace tebin {

class Env;

struct NetworkIni {
  DBData header;  // TimeMul 2, counters 0
  std::string zones;
  std::string zone_code;
  // {section, key, value} of every [MAP SET] entry, in file order.
  std::vector<std::array<std::string, 3>> map_set_keys;
};

// False, with the file and the key at fault in `error`, when the file cannot
// be read, a required key is missing or a value is out of its field's range.
bool ReadNetworkIni(const std::string& path, NetworkIni* out, std::string* error, Env* env = nullptr);

}  // namespace tebin
