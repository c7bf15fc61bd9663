// The Liechtenstein network as the benchmarks build it from the shared
// sample data: the header of the network the update file applies to
// (samples/liechtenstein/network.ini) and that network created empty.
#pragma once

#include <string>

#include "netdb/db/db_data.h"

namespace tebin {

class CNetDB;
struct NetworkFolders;

namespace bench {

DBData LiechtensteinHeader();
// The shared data's update file for it.
std::string LiechtensteinUpdateFile();
// Creates the network empty but for its seed records in `folders` and opens
// it in `db`; CreateSeededNetwork's result.
int CreateEmptyLiechtenstein(CNetDB& db, const NetworkFolders& folders);

}  // namespace bench
}  // namespace tebin
