// The real Monaco road network, built by importing the shared update file
// into an empty network, and its segment and node tables.
#pragma once

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/net_db.h"
#include "db/network_create.h"
#include "support/network/test_network.h"
#include "support/temp_dir.h"
#include "tebin/core/env.h"
#include "update/update_file.h"
#include "view/overlay/linear_transform.h"

namespace tebin::testing {

inline std::vector<std::vector<std::string>> ReadCsvRows(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

inline std::string MonacoDataFolder() { return std::string(TEBIN_SHARED_DATA_DIR) + "/monaco/"; }

// Monaco's extent with a margin, in GeoPoint units.
inline constexpr GeoRect kMonacoRect{26662000, 157517000, 26793000, 157399000};

class MonacoNetwork {
 public:
  MonacoNetwork() {
    DBData h = TestHeader(1, 3, 0, 0);
    h.X1 = kMonacoRect.west;
    h.Y1 = kMonacoRect.north;
    h.X2 = kMonacoRect.east;
    h.Y2 = kMonacoRect.south;
    h.Larghezza = 10000;
    h.Altezza = 10000;
    h.StandardZoneName = "Monaco";
    main_ = dir_.path() + "net/";
    Env::Default()->CreateDir(dir_.path() + "bak/");
    EXPECT_EQ(CreateNetworkFolder(Env::Default(), main_, h, DefaultNetworkLayout(0)), 0);
    db_ = std::make_unique<CNetDB>();
    EXPECT_EQ(db_->Open(main_, dir_.path() + "tmp/", dir_.path() + "bak/", DefaultStartBudgets(), DefaultMaxBudgets()),
              0);
    NetworkBuilder b(db_.get());
    const uint16_t nation = b.Nation("Monaco");
    const uint16_t state = b.State("Monaco", nation);
    const uint16_t county = b.County("Monaco", MakeZoneRef(state, ZONE_STATE));
    b.Shire("Monaco", MakeZoneRef(county, ZONE_COUNTY));
    const std::string copy = dir_.File("monaco.upd");
    WriteFile(copy, ReadFile(MonacoDataFolder() + "monaco.upd"));
    UpdateReport report;
    EXPECT_EQ(ImportUpdateFile(*db_, copy, &report), 0);
    EXPECT_EQ(report.refused, 0u);
  }

  CNetDB& db() { return *db_; }

 private:
  TempDir dir_;
  std::string main_;
  std::unique_ptr<CNetDB> db_;
};

}  // namespace tebin::testing
