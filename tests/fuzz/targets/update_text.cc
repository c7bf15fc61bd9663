// Network update files, applied to a freshly opened empty network (never
// saved, so every input starts from the same network).
#include "netdb/db/net_db.h"
#include "netdb/db/network_seed.h"
#include "tests/fuzz/targets/network_fixture.h"
#include "netdb/update/update_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tebin;
  const NetworkFolders& f = fuzz::EmptyNetwork();
  CNetDB db;
  if (db.Open(f.main, f.temp, f.backup, DefaultStartBudgets(), DefaultMaxBudgets()) != DBERR_OK) __builtin_trap();
  ApplyUpdateText(db, fuzz::Bytes(data, size));
  db.Close();
  return 0;
}
