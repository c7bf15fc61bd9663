#include "liechtenstein_net.h"

#include <gtest/gtest.h>

#include <string>

#include "db/network_create.h"
#include "support/network/test_network.h"
#include "support/temp_dir.h"
#include "tebin/core/env.h"
#include "update/update_file.h"

namespace tebin::testing {
namespace {

const std::string kData = std::string(TEBIN_SHARED_DATA_DIR) + "/liechtenstein/";

// Builds the network into `dir`; null (with a test failure) when a step fails.
CNetDB* Build(TempDir* dir) {
  const std::string main = dir->path() + "net/";
  DBData h;
  h.MajorVersion = 3;
  h.MinorVersion = 0;
  h.ID = 2;
  h.Nome = "";
  h.Scala = 1;
  h.X1 = 34105000;
  h.Y1 = 170168000;
  h.X2 = 34695000;
  h.Y2 = 169365000;
  h.Larghezza = 10000;
  h.Altezza = 10000;
  h.StandardZoneType = ZONE_TOWN;
  if (CreateNetworkFolder(Env::Default(), main, h, DefaultNetworkLayout(1)) != 0) {
    ADD_FAILURE() << "network folder";
    return nullptr;
  }
  Env::Default()->CreateDir(dir->path() + "bak/");
  auto* db = new CNetDB();
  if (db->Open(main, dir->path() + "tmp/", dir->path() + "bak/", DefaultStartBudgets(), DefaultMaxBudgets()) != 0) {
    ADD_FAILURE() << "open";
    delete db;
    return nullptr;
  }
  NetworkBuilder b(db);
  const uint16_t nation = b.Nation("Liechtenstein", "FL");
  const uint16_t state = b.State("Liechtenstein", nation);
  const uint16_t county = b.County("Liechtenstein", MakeZoneRef(state, ZONE_STATE));
  b.Shire("Liechtenstein", MakeZoneRef(county, ZONE_COUNTY), "FL");
  UpdateReport report;
  EXPECT_EQ(ImportUpdateFile(*db, kData + "liechtenstein.upd", &report), 0);
  EXPECT_EQ(report.refused, 0u);
  EXPECT_EQ(db->LiveCount(kNodeKind), 4708u);
  EXPECT_EQ(db->LiveCount(kSegmentKind), 5415u);
  return db;
}

}  // namespace

CNetDB* LiechtensteinNetwork() {
  // Kept for the whole program: the network and its folder outlive every test.
  static TempDir* dir = nullptr;
  static CNetDB* db = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (Env::Default()->FileExists(kData + "liechtenstein.upd")) {
      dir = new TempDir();
      db = Build(dir);
    }
  }
  return db != nullptr && db->is_open() ? db : nullptr;
}

RouteStop LiechtensteinStop(uint32_t node) {
  RouteStop s;
  CNetDB* db = LiechtensteinNetwork();
  if (db == nullptr) return s;
  s.networkId = db->network_id();
  s.nodeId = node;
  s.segmentId = db->nodes().GetSegment(node, 0);
  return s;
}

}  // namespace tebin::testing
