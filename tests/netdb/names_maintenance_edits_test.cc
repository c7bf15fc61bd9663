// Maintenance tools that change the network: the low-level segment
// deletion and the street merging, each all or nothing.
#include <gtest/gtest.h>

#include <functional>

#include "edit/edit_journal.h"
#include "names/maintenance_edits.h"
#include "names_fixture.h"
#include "support/network/test_network.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

using names_test::SampleNet;

// Every node and segment record with the id counters: equal snapshots mean
// an equal graph.
struct GraphSnapshot {
  std::vector<NodeRecord> nodes;
  std::vector<SegmentRecord> segments;
  std::vector<SegPointRecord> points;
  std::vector<std::pair<uint32_t, std::string>> streets;
  uint32_t last[3] = {};
  friend bool operator==(const GraphSnapshot&, const GraphSnapshot&) = default;
};

GraphSnapshot Snapshot(CNetDB& db) {
  GraphSnapshot s;
  s.last[0] = db.LastId(kNodeKind);
  s.last[1] = db.LastId(kSegmentKind);
  s.last[2] = db.LastId(kSegPointKind);
  for (uint32_t id = 1; id <= s.last[0]; ++id) {
    NodeRecord r;
    if (db.IsValidNodeId(id) && db.GetNode(id, &r) == 0) s.nodes.push_back(r);
  }
  for (uint32_t id = 1; id <= s.last[1]; ++id) {
    SegmentRecord r;
    if (db.IsValidSegmentId(id) && db.GetSegment(id, &r) == 0) s.segments.push_back(r);
  }
  for (uint32_t id = 1; id <= s.last[2]; ++id) {
    SegPointRecord r;
    if (db.points().Exists(id) != 0 && db.GetSegPoint(id, &r) == 0) s.points.push_back(r);
  }
  for (uint32_t id = 1; id <= db.LastId(kStreetKind); ++id) {
    if (db.IsValidStreetId(id)) s.streets.emplace_back(id, db.streets().GetName(id));
  }
  return s;
}

// Makes the n-th change of every journal fail.
class FailAtChange {
 public:
  explicit FailAtChange(int n) {
    EditJournal::SetFaultHook([this, n] { return ++seen_ == n; });
  }
  ~FailAtChange() { EditJournal::SetFaultHook(nullptr); }
  int seen() const { return seen_; }

 private:
  int seen_ = 0;
};

class MaintenanceEditsTest : public ::testing::Test, public SampleNet {
 protected:
  // Saves, reopens the network from its folder and snapshots it.
  GraphSnapshot Reopened() {
    EXPECT_EQ(db().Save(), 0);
    CNetDB again;
    EXPECT_EQ(testing::OpenNetwork(&again, net()), 0);
    GraphSnapshot s = Snapshot(again);
    again.Close();
    return s;
  }
  const testing::SampleNetwork& net() const { return ids(); }
};

TEST_F(MaintenanceEditsTest, LowLevelDeletionRemovesTheLowRoadsAndTheirNodes) {
  uint32_t deleted = 0;
  ASSERT_EQ(DeleteLowLevelSegments(db(), 5, NullProgress(), &deleted), 0);
  EXPECT_GT(deleted, 0u);
  for (uint32_t s = 1; s <= db().LastId(kSegmentKind); ++s) {
    if (db().IsValidSegmentId(s)) {
      EXPECT_GE(db().segments().GetLevel(s), 5) << s;
    }
  }
  // No node is left without a segment.
  for (uint32_t n = 1; n <= db().LastId(kNodeKind); ++n) {
    if (!db().IsValidNodeId(n)) continue;
    int slots = 0;
    for (int k = 0; k < kNodeSlots; ++k) slots += db().nodes().GetSegment(n, k) != 0;
    EXPECT_GT(slots, 0) << n;
  }
}

TEST_F(MaintenanceEditsTest, ToolsFailingHalfwayLeaveTheNetworkAsItWas) {
  // Street merging needs streets to merge: "Corso" into "Corso di".
  testing::NetworkBuilder b(&db());
  testing::NetworkBuilder::SegmentOptions corso, corso_di;
  corso.street = b.Street("Corso", 0);
  corso_di.street = b.Street("Corso di", 0);
  b.Segment(b.Node(names_test::kLon0 + 200000, names_test::kLat0), b.Node(names_test::kLon0 + 210000, names_test::kLat0),
            corso);
  b.Segment(b.Node(names_test::kLon0 + 210000, names_test::kLat0), b.Node(names_test::kLon0 + 215000, names_test::kLat0),
            corso);  // two changes, so the second can fail
  b.Segment(b.Node(names_test::kLon0 + 220000, names_test::kLat0), b.Node(names_test::kLon0 + 230000, names_test::kLat0),
            corso_di);
  const GraphSnapshot before = Snapshot(db());
  using Tool = std::function<int()>;
  const std::pair<const char*, Tool> tools[] = {
      {"low levels", [this] { return DeleteLowLevelSegments(db(), 5, NullProgress(), nullptr); }},
      {"street merging",
       [this] {
         StreetMergeReport report;
         return MergeConnectorStreets(db(), names(), NullProgress(), &report);
       }},
  };
  for (const auto& [name, tool] : tools) {
    SCOPED_TRACE(name);
    FailAtChange fault(2);  // after one change went through
    EXPECT_NE(tool(), 0);
    EXPECT_GE(fault.seen(), 2);
    EXPECT_EQ(Snapshot(db()), before);
  }
  EXPECT_EQ(Reopened(), before);
}

TEST_F(MaintenanceEditsTest, StreetMergingRepointsAndDeletesOnlyUnusedStreets) {
  testing::NetworkBuilder b(&db());
  testing::NetworkBuilder::SegmentOptions corso, corso_di, piazza, piazzale;
  corso.street = b.Street("Corso", 0);
  corso_di.street = b.Street("Corso di", 0);
  piazza.street = b.Street("Duomo", 5);
  piazzale.street = b.Street("Duomo", 6);
  int32_t lon = names_test::kLon0 + 200000;
  std::vector<uint32_t> segments;
  for (auto* o : {&corso, &corso_di, &piazza, &piazzale}) {
    segments.push_back(b.Segment(b.Node(lon, names_test::kLat0), b.Node(lon + 10000, names_test::kLat0), *o));
    lon += 20000;
  }
  StreetMergeReport report;
  ASSERT_EQ(MergeConnectorStreets(db(), names(), NullProgress(), &report), 0);
  EXPECT_EQ(db().segments().GetStreetId(segments[0]), corso_di.street);
  EXPECT_EQ(db().segments().GetStreetId(segments[2]), piazzale.street);
  EXPECT_FALSE(db().IsValidStreetId(corso.street));
  EXPECT_FALSE(db().IsValidStreetId(piazza.street));
  EXPECT_TRUE(report.kept_in_use.empty());
  EXPECT_NE(report.log.find("da  Corso,  a  Corso di,"), std::string::npos) << report.log;
}

TEST_F(MaintenanceEditsTest, BorderPointAndSegmentMiddle) {
  EXPECT_NE(SetTownFirstBorderPoint(db(), 999, 0), 0);
  EXPECT_EQ(SetTownFirstBorderPoint(db(), ids().town_milano, 0), 0);
  GeoPoint middle;
  ASSERT_TRUE(SegmentMidpoint(db(), ids().segments[1], &middle));
  EXPECT_FALSE(SegmentMidpoint(db(), 0, &middle));
}

}  // namespace
}  // namespace tebin
