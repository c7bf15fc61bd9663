// The network header "db.dat": decoded, then opened in place of the header
// of an empty network (every size it gives must be bounded by the tables).
#include <string>

#include "netdb/db/db_data.h"
#include "netdb/db/net_db.h"
#include "netdb/db/network_seed.h"
#include "tests/fuzz/targets/network_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tebin;
  const NetworkFolders& f = fuzz::EmptyNetwork();
  static const std::string good = [&] {
    std::string bytes;
    Env::Default()->ReadFileToString(f.main + "db.dat", &bytes);
    return bytes;
  }();
  DBData header;
  if (DecodeDBData(fuzz::Bytes(data, size), &header) != 0) return 0;
  fuzz::Scratch::Get().Put("net/db.dat", fuzz::Bytes(data, size));
  {
    CNetDB db;
    if (db.Open(f.main, f.temp, f.backup, DefaultStartBudgets(), DefaultMaxBudgets()) == DBERR_OK) db.Close();
  }
  fuzz::Scratch::Get().Put("net/db.dat", good);
  return 0;
}
