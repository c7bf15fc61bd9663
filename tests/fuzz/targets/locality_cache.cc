// The locality cache "allboro.dat" of a network folder, read for the empty
// sample network opened once (the first byte gives the town count asked for).
#include "netdb/db/net_db.h"
#include "netdb/db/network_seed.h"
#include "route/engine/reach_summary.h"
#include "tests/fuzz/targets/network_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tebin;
  if (size == 0) return 0;
  static CNetDB* db = [] {
    const NetworkFolders& f = fuzz::EmptyNetwork();
    auto* opened = new CNetDB;
    if (opened->Open(f.main, f.temp, f.backup, DefaultStartBudgets(), DefaultMaxBudgets()) != DBERR_OK)
      __builtin_trap();
    return opened;
  }();
  const std::string path = fuzz::Scratch::Get().Put(kLocalityCacheFile, fuzz::Bytes(data + 1, size - 1));
  LocalityLists lists;
  ReadLocalityCache(path, *db, data[0] % 8, &lists);
  return 0;
}
