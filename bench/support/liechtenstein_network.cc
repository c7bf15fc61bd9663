#include "bench/support/liechtenstein_network.h"

#include <cstdio>

#include "netdb/db/net_db.h"
#include "netdb/db/network_create.h"
#include "netdb/db/network_ini.h"
#include "netdb/db/network_seed.h"
#include "netdb/db/result_codes.h"
#include "tebin/core/env.h"
#include "tests/support/build_paths.h"

namespace tebin::bench {

namespace {
const std::string kSample = std::string(TEBIN_SOURCE_DIR) + "/samples/liechtenstein/";
}  // namespace

std::string LiechtensteinUpdateFile() { return kSample + "liechtenstein.upd"; }

int CreateEmptyLiechtenstein(CNetDB& db, const NetworkFolders& folders) {
  NetworkIni plan;
  std::string error;
  if (!ReadNetworkIni(kSample + "network.ini", &plan, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return DBERR_READ;
  }
  return CreateSeededNetwork(Env::Default(), db, folders, plan.header, DefaultNetworkLayout(plan.header.Scala),
                             plan.zones, plan.zone_code);
}

}  // namespace tebin::bench
