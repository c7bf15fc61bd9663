// A new network that a first update file can fill. Update files add towns,
// boroughs, streets and the graph, but never shires, counties, states or
// nations, so a network built from one needs those four already in place:
// one of each, id 1, chained upwards (shire 1 in county 1, county 1 in
// state 1, state 1 in nation 1). The sample map sets and the tests on real
// data start from such a network.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "netdb/db/db_data.h"
#include "netdb/db/network_create.h"

namespace tebin {

class CNetDB;
class Env;

// Table budgets of the map-set defaults ("3000000,6000000" per table).
inline constexpr uint32_t kDefaultStartBudget = 3000000;
inline constexpr uint32_t kDefaultMaxBudget = 6000000;
std::array<uint32_t, kNetKinds> DefaultStartBudgets();
std::array<uint32_t, kNetKinds> DefaultMaxBudgets();

// Where the network lives while it is open; each folder ends with '/'.
struct NetworkFolders {
  std::string main, temp, backup;
};

// Adds nation, state, county and shire named `name` to an open network that
// has none yet, chained upwards; `code` (up to 3 characters) goes to the
// nation and the shire. Returns 0 or the code of the first add that failed;
// DBERR_IN_USE when the network already has one of the four kinds.
int AddZoneChain(CNetDB& db, const std::string& name, const std::string& code = {});

// Creates the network folder (CreateNetworkFolder), opens it in `db` with
// the default budgets and adds the zone chain, unsaved. Returns 0 or the
// first failing code; `db` is closed again on failure.
int CreateSeededNetwork(Env* env, CNetDB& db, const NetworkFolders& folders, const DBData& header,
                        const NetworkLayout& layout, const std::string& zone_name, const std::string& code = {});

}  // namespace tebin
