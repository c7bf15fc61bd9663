// The real Monaco road network (the shared update file imported into an
// empty network by the build's sample set), and its segment and node tables.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "netdb/db/net_db.h"
#include "tests/support/network/sample_network_copy.h"
#include "tests/view/overlay/linear_transform.h"
#include "tests/support/build_paths.h"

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

inline std::string MonacoDataFolder() { return std::string(TEBIN_SOURCE_DIR) + "/samples/monaco/"; }

// Monaco's extent with a margin, in GeoPoint units.
inline constexpr GeoRect kMonacoRect{26662000, 157517000, 26793000, 157399000};

// A private copy of the network of the built Monaco sample set, open.
class MonacoNetwork {
 public:
  MonacoNetwork() : copy_("monaco") { EXPECT_EQ(copy_.Open(&db_), 0); }

  CNetDB& db() { return db_; }

 private:
  SampleNetworkCopy copy_;
  CNetDB db_;
};

}  // namespace tebin::testing
