#include "bench/support/liechtenstein_network.h"

#include "netdb/db/net_db.h"
#include "netdb/db/network_create.h"
#include "netdb/db/network_seed.h"
#include "tebin/core/env.h"

namespace tebin::bench {

DBData LiechtensteinHeader() {
  DBData h;
  h.ID = 2;
  h.MajorVersion = 3;
  h.MinorVersion = 0;
  h.Scala = 1;
  h.Commento = "Liechtenstein";
  h.Mese = 7;
  h.Anno = 15;
  h.X1 = 34105000;
  h.Y1 = 170168000;
  h.X2 = 34695000;
  h.Y2 = 169365000;
  h.Larghezza = 10000;
  h.Altezza = 10000;
  h.TimeMul = 2;
  h.StandardZoneName = "Vaduz";
  h.StandardZoneType = 2;
  return h;
}

std::string LiechtensteinUpdateFile() {
  return std::string(TEBIN_SHARED_DATA_DIR) + "/liechtenstein/liechtenstein.upd";
}

int CreateEmptyLiechtenstein(CNetDB& db, const NetworkFolders& folders) {
  const DBData header = LiechtensteinHeader();
  return CreateSeededNetwork(Env::Default(), db, folders, header, DefaultNetworkLayout(header.Scala), "Liechtenstein",
                             "FL");
}

}  // namespace tebin::bench
