// Small networks for the geometry, measure, editing and update tests, built
// on the shared fixture's public verbs: an empty network of a chosen class
// opened in a temporary folder, and a dump of everything the graph holds
// for before/after comparisons.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "netdb/db/net_db.h"
#include "netdb/db/network_create.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin::netgeo_test {

// An empty, open network under a temporary folder. The header is the
// fixture's test header unless one is given.
class ScratchNet {
 public:
  explicit ScratchNet(uint8_t scala = 0) : ScratchNet(testing::TestHeader(7, 3, 1, scala)) {}
  explicit ScratchNet(const DBData& header) : header_(header) {
    main_ = dir_.path() + "net/";
    temp_ = dir_.path() + "tmp/";
    backup_ = dir_.path() + "bak/";
    Env::Default()->CreateDir(backup_);
    EXPECT_EQ(CreateNetworkFolder(Env::Default(), main_, header_, DefaultNetworkLayout(header_.Scala)), 0);
    Reopen(false);
  }

  // Saves (when asked) and opens the folder again in a fresh object.
  void Reopen(bool save = true) {
    if (db_ && db_->is_open()) {
      if (save) {
        EXPECT_EQ(db_->Save(SAVE_ALL), 0);
      }
      db_->Close();
    }
    db_ = std::make_unique<CNetDB>();
    EXPECT_EQ(db_->Open(main_, temp_, backup_, testing::DefaultStartBudgets(), testing::DefaultMaxBudgets()), 0);
  }

  CNetDB& db() { return *db_; }
  testing::NetworkBuilder builder() { return testing::NetworkBuilder(db_.get()); }
  const std::string& main() const { return main_; }
  const testing::TempDir& dir() const { return dir_; }

 private:
  testing::TempDir dir_;
  DBData header_;
  std::string main_, temp_, backup_;
  std::unique_ptr<CNetDB> db_;
};

// Everything of the graph that an edit may change: live records of nodes,
// segments and shape points, the id counters, and each node's grid cell.
struct GraphDump {
  std::map<uint32_t, NodeRecord> nodes;
  std::map<uint32_t, SegmentRecord> segments;
  std::map<uint32_t, SegPointRecord> points;
  std::vector<uint32_t> last_id, tot_del;
  std::vector<std::vector<uint32_t>> deleted;  // the deletion lists in use
  std::map<uint32_t, std::vector<uint32_t>> cells;  // cell -> sorted node ids
  friend bool operator==(const GraphDump&, const GraphDump&) = default;
};

inline GraphDump DumpGraph(CNetDB& db) {
  GraphDump d;
  for (uint32_t id = 1; id <= db.LastId(kNodeKind); ++id) {
    if (db.nodes().Exists(id)) db.nodes().ReadRecord(id, &d.nodes[id]), d.nodes[id].id = id;
  }
  for (uint32_t id = 1; id <= db.LastId(kSegmentKind); ++id) {
    if (db.segments().Exists(id)) db.segments().ReadRecord(id, &d.segments[id]), d.segments[id].id = id;
  }
  for (uint32_t id = 1; id <= db.LastId(kSegPointKind); ++id) {
    if (db.points().Exists(id)) db.points().ReadRecord(id, &d.points[id]), d.points[id].id = id;
  }
  for (int k = 0; k < kNetKinds; ++k) {
    d.last_id.push_back(db.LastId(k));
    d.tot_del.push_back(db.TotDel(k));
    std::vector<uint32_t>& list = d.deleted.emplace_back();
    for (uint32_t i = 0; i < db.TotDel(k); ++i) list.push_back(db.DeletedId(k, i));
  }
  for (uint32_t c = 0; c < db.GetCellCount(); ++c) {
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < db.nodes().ListCount(c); ++i) ids.push_back(db.nodes().GetListEntry(c, i));
    std::sort(ids.begin(), ids.end());
    if (!ids.empty()) d.cells[c] = ids;
  }
  return d;
}

}  // namespace tebin::netgeo_test
