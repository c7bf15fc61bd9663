// The Liechtenstein network as the benchmarks build it from the project's
// sample: the network its update file applies to (described by
// samples/liechtenstein/network.ini), created empty.
#pragma once

#include <string>

namespace tebin {

class CNetDB;
struct NetworkFolders;

namespace bench {

// The sample's update file.
std::string LiechtensteinUpdateFile();
// Creates the network empty but for its seed records in `folders` and opens
// it in `db`; CreateSeededNetwork's result, or DBERR_READ when the sample's
// description cannot be read.
int CreateEmptyLiechtenstein(CNetDB& db, const NetworkFolders& folders);

}  // namespace bench
}  // namespace tebin
