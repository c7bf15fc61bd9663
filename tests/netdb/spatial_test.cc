// Grid cells, nearest node and segment picking (with and without the
// search cache), the joined segment read and the zone chain, on the shared
// sample network (hand-checked positions).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "tests/netdb/netgeo_fixture.h"
#include "netdb/spatial/nearest.h"
#include "netdb/spatial/segment_info.h"
#include "netdb/spatial/spatial_cache.h"
#include "netdb/edit/topology.h"

namespace tebin {
namespace {

using netgeo_test::ScratchNet;
using testing::OpenNetwork;
using testing::SampleNetwork;
using testing::TempDir;

constexpr int32_t kLon0 = 33020000;
constexpr int32_t kLat0 = 163650000;

class SampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = testing::BuildSampleNetwork(dir_.path());
    ASSERT_EQ(OpenNetwork(&db_, net_), 0);
  }
  std::vector<SegPointRecord> Points(uint32_t segment) {
    std::vector<SegPointRecord> p;
    db_.GetSegmentPoints(segment, &p);
    return p;
  }

  TempDir dir_;
  SampleNetwork net_;
  CNetDB db_;
};

// ---- Cells ---------------------------------------------------------------------------

TEST_F(SampleTest, CellIndexClampsOutsidePositionsAndKeepsEdgesInLastCell) {
  // 300,000 x 300,000 units in 50,000-unit cells: 6 x 6.
  ASSERT_EQ(db_.GetCellCount(), 36);
  const DBData& h = db_.header();
  EXPECT_EQ(db_.GetCellIndex(h.X1 - 1000, h.Y1 + 1000), 0);
  EXPECT_EQ(db_.GetCellIndex(INT32_MIN, INT32_MAX), 0);
  EXPECT_EQ(db_.GetCellIndex(h.X2 + 1000, h.Y2 - 1000), 35);
  EXPECT_EQ(db_.GetCellIndex(INT32_MAX, INT32_MIN), 35);
  EXPECT_EQ(db_.GetCellIndex(h.X2, h.Y1), 5);   // east edge: last column
  EXPECT_EQ(db_.GetCellIndex(h.X1, h.Y2), 30);  // south edge: last row
  EXPECT_EQ(db_.GetCellIndex(h.X1 + 50000, h.Y1 - 50000), 7);
}

TEST_F(SampleTest, CellsInRectCoverTheRectangleRowByRow) {
  const DBData& h = db_.header();
  std::vector<uint16_t> cells;
  db_.GetCellsInRect(h.X1 + 10, h.Y1 - 10, h.X1 + 20, h.Y1 - 20, &cells);
  EXPECT_EQ(cells, std::vector<uint16_t>{0});
  db_.GetCellsInRect(h.X1 + 60000, h.Y1 - 60000, h.X1 + 160000, h.Y1 - 110000, &cells);
  EXPECT_EQ(cells, (std::vector<uint16_t>{7, 8, 9, 13, 14, 15}));
  db_.GetCellsInRect(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, &cells);
  EXPECT_EQ(cells.size(), 36u);
}

// A grid of 255 x 257 = 65535 cells: row starts and spans near the top of
// the 16-bit range must not wrap, and every walk must end.
TEST(CellWrapTest, FullSixteenBitGridWalksEnd) {
  DBData h = testing::TestHeader(9, 3, 1, 0);
  h.X1 = -127500;
  h.X2 = 127500;
  h.Y1 = 128500;
  h.Y2 = -128500;
  h.Larghezza = 1000;
  h.Altezza = 1000;
  ScratchNet net(h);
  CNetDB& db = net.db();
  ASSERT_EQ(db.GetCellCount(), 65535);
  std::vector<uint16_t> cells;
  db.GetCellsInRect(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, &cells);
  ASSERT_EQ(cells.size(), 65535u);
  EXPECT_EQ(cells.front(), 0);
  EXPECT_EQ(cells.back(), 65534);
  // The last row and column only.
  db.GetCellsInRect(h.X2 - 10, h.Y2 + 10, INT32_MAX, INT32_MIN, &cells);
  EXPECT_EQ(cells, std::vector<uint16_t>{65534});
  db.GetCellsInRect(h.X2 - 1500, h.Y2 + 1500, h.X2, h.Y2, &cells);
  EXPECT_EQ(cells, (std::vector<uint16_t>{65533 - 255, 65534 - 255, 65533, 65534}));
  // An inverted rectangle gives nothing rather than a huge span.
  db.GetCellsInRect(h.X2, h.Y1, h.X1, h.Y2, &cells);
  EXPECT_TRUE(cells.empty());
  // The 50,000-unit square around the south-east corner: 50 x 50 cells.
  db.GetCellsNear(h.X2, h.Y2, &cells);
  EXPECT_EQ(cells.size(), 2500u);
  EXPECT_EQ(cells.back(), 65534);
}

// ---- Nearest node --------------------------------------------------------------------

TEST_F(SampleTest, NearestNodeIsFoundWithinTheRadiusOnly) {
  const int32_t x = db_.nodes().GetLongitude(net_.nodes[3]);
  const int32_t y = db_.nodes().GetLatitude(net_.nodes[3]);
  uint32_t node = 99, segment = 99, point = 99;
  ASSERT_EQ(db_.search_radius(), 500u);
  ASSERT_EQ(db_.FindNearestNode(x - 400, y - 400, &node), 0);
  EXPECT_EQ(node, net_.nodes[3]);
  ASSERT_EQ(db_.FindNearestNode(x - 600, y + 10, &node), 0);
  EXPECT_EQ(node, 0u);
  // With the segment output a nearer shape point wins.
  const SegPointRecord p = Points(net_.segments[2])[0];
  ASSERT_EQ(db_.FindNearestNode(p.longitude + 100, p.latitude, &node, &segment, &point), 0);
  EXPECT_EQ(node, 0u);
  EXPECT_EQ(segment, net_.segments[2]);
  EXPECT_EQ(point, p.id);
}

// ---- Nearest segment -----------------------------------------------------------------

TEST_F(SampleTest, NearestSegmentProjectsOnTheLeg) {
  db_.SetSearchRadius(30000);
  // segments[1] runs straight from (20000, 3000) to (40000, 0), relative to
  // the origin; the click lies 100 units above its middle.
  uint32_t segment = 0, point = 99;
  SnapResult snap;
  ASSERT_EQ(FindNearestSegment(db_, kLon0 + 30000, kLat0 + 1600, &segment, &point, false, 0, &snap), 0);
  EXPECT_EQ(segment, net_.segments[1]);
  EXPECT_EQ(point, 0u);
  EXPECT_NEAR(snap.distance, 100 / std::sqrt(1 + 0.15 * 0.15), 1e-6);
  EXPECT_NEAR(snap.lat, 3000 - 0.15 * (snap.lon - (kLon0 + 20000)) + kLat0, 1e-3);
  // The network keeps the point for later readers; a search that finds
  // nothing leaves it as it was.
  EXPECT_EQ(db_.last_snap().distance, snap.distance);
  EXPECT_EQ(db_.last_snap().lon, snap.lon);
  EXPECT_EQ(db_.last_snap().lat, snap.lat);
  ASSERT_EQ(FindNearestSegment(db_, kLon0 - 900000, kLat0 - 900000, &segment, nullptr, false, 0), 0);
  EXPECT_EQ(segment, 0u);
  EXPECT_EQ(db_.last_snap().lon, snap.lon);
  EXPECT_EQ(db_.last_snap().lat, snap.lat);
}

TEST_F(SampleTest, NearestSegmentNamesTheLegsStartingPoint) {
  db_.SetSearchRadius(30000);
  // segments[2]: (40000, 0) -> (47000, 4000) -> (54000, 5000) -> (60000, 3000).
  const std::vector<SegPointRecord> p = Points(net_.segments[2]);
  ASSERT_EQ(p.size(), 2u);
  uint32_t segment = 0, point = 0;
  SnapResult snap;
  ASSERT_EQ(FindNearestSegment(db_, kLon0 + 50500, kLat0 + 4600, &segment, &point, false, 0, &snap), 0);
  EXPECT_EQ(segment, net_.segments[2]);
  EXPECT_EQ(point, p[0].id);
  // Beyond the end of segments[2] and before the start of segments[3]
  // (south-west of nodes[3]) the shared end point is the nearest.
  ASSERT_EQ(FindNearestSegment(db_, kLon0 + 59900, kLat0 + 2600, &segment, &point, false, 0, &snap), 0);
  EXPECT_NEAR(snap.distance, std::sqrt(100.0 * 100 + 400 * 400), 1e-9);
  EXPECT_EQ(snap.lon, kLon0 + 60000);
  EXPECT_EQ(snap.lat, kLat0 + 3000);
}

TEST_F(SampleTest, NearestSegmentNeedsAnEndNodeWithinTheRadius) {
  uint32_t segment = 99;
  // The middle of segments[1], 10,000 units from both of its nodes.
  ASSERT_EQ(FindNearestSegment(db_, kLon0 + 30000, kLat0 + 1500, &segment, nullptr, false, 0), 0);
  EXPECT_EQ(segment, 0u);
  db_.SetSearchRadius(10001);
  ASSERT_EQ(FindNearestSegment(db_, kLon0 + 30000, kLat0 + 1500, &segment, nullptr, false, 0), 0);
  EXPECT_EQ(segment, net_.segments[1]);
}

TEST_F(SampleTest, MinimumLevelLimitsTheCandidateNodes) {
  db_.SetSearchRadius(25000);
  // Around nodes[3] the nodes have levels 2-4 (priorities of their segments).
  const int32_t x = kLon0 + 60000, y = kLat0 + 3000;
  uint32_t segment = 0;
  ASSERT_EQ(FindNearestSegment(db_, x, y, &segment, nullptr, false, 0), 0);
  EXPECT_NE(segment, 0u);
  ASSERT_EQ(FindNearestSegment(db_, x, y, &segment, nullptr, false, 10), 0);
  EXPECT_EQ(segment, 0u);
  // nodes[11] joins priorities 10 and 11.
  ASSERT_EQ(FindNearestSegment(db_, kLon0 + 220000, kLat0 + 3000, &segment, nullptr, false, 10), 0);
  EXPECT_TRUE(segment == net_.segments[10] || segment == net_.segments[11]) << segment;
}

TEST_F(SampleTest, InsideTownsSkipsSegmentsWithoutTown) {
  testing::NetworkBuilder b(&db_);
  const uint32_t n1 = b.Node(kLon0 + 5000, kLat0 + 90000);
  const uint32_t n2 = b.Node(kLon0 + 25000, kLat0 + 90000);
  const uint32_t loose = b.Segment(n1, n2, {});
  db_.SetSearchRadius(20000);
  uint32_t segment = 0;
  ASSERT_EQ(FindNearestSegment(db_, kLon0 + 15000, kLat0 + 90100, &segment, nullptr, false, 0), 0);
  EXPECT_EQ(segment, loose);
  ASSERT_EQ(FindNearestSegment(db_, kLon0 + 15000, kLat0 + 90100, &segment, nullptr, true, 0), 0);
  EXPECT_NE(segment, loose);
}

// ---- Search cache ----------------------------------------------------------------------

TEST_F(SampleTest, CachedSearchesAnswerAsFreshOnes) {
  db_.SetSearchRadius(30000);
  struct Case {
    int32_t dx, dy;
    int min_level;
  } const cases[] = {{30000, 1600, 0}, {50500, 4600, 0}, {59900, 2600, 0}, {60000, 3000, 10},
                     {220000, 3000, 10}, {-900000, -900000, 0}, {30000, 1600, 0}, {220000, 3000, 10}};
  SpatialCache cache;
  // Twice round: the second finds everything kept.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "round " << round << " at " << c.dx << "," << c.dy << " level "
                                        << c.min_level);
      uint32_t fresh = 0, fresh_point = 0, kept = 0, kept_point = 0;
      SnapResult fresh_snap, kept_snap;
      ASSERT_EQ(FindNearestSegment(db_, kLon0 + c.dx, kLat0 + c.dy, &fresh, &fresh_point, false, c.min_level,
                                   &fresh_snap), 0);
      ASSERT_EQ(FindNearestSegment(db_, kLon0 + c.dx, kLat0 + c.dy, &kept, &kept_point, false, c.min_level,
                                   &kept_snap, &cache), 0);
      EXPECT_EQ(kept, fresh);
      if (fresh == 0) continue;
      EXPECT_EQ(kept_point, fresh_point);
      EXPECT_EQ(kept_snap.distance, fresh_snap.distance);
      EXPECT_EQ(kept_snap.lon, fresh_snap.lon);
      EXPECT_EQ(kept_snap.lat, fresh_snap.lat);
    }
  }
}

TEST_F(SampleTest, CachedSearchSeesEditsMadeAfterIt) {
  db_.SetSearchRadius(20000);
  SpatialCache cache;
  const int32_t x = kLon0 + 15000, y = kLat0 + 90100;
  uint32_t before = 0;
  ASSERT_EQ(FindNearestSegment(db_, x, y, &before, nullptr, false, 0, nullptr, &cache), 0);
  // A new road right under the position: new nodes in the cell lists and
  // new records.
  testing::NetworkBuilder b(&db_);
  const uint32_t west = b.Node(kLon0 + 5000, kLat0 + 90000);
  const uint32_t added = b.Segment(west, b.Node(kLon0 + 25000, kLat0 + 90000), {});
  uint32_t after = 0;
  SnapResult snap;
  ASSERT_EQ(FindNearestSegment(db_, x, y, &after, nullptr, false, 0, &snap, &cache), 0);
  EXPECT_NE(before, added);
  EXPECT_EQ(after, added);
  EXPECT_NEAR(snap.distance, 100, 1e-9);
  // Its west node moved north: the road now slants and the foot moves.
  ASSERT_EQ(MoveNode(db_, west, kLon0 + 5000, kLat0 + 90200), 0);
  ASSERT_EQ(FindNearestSegment(db_, x, y, &after, nullptr, false, 0, &snap, &cache), 0);
  EXPECT_EQ(after, added);
  EXPECT_NEAR(snap.lat, kLat0 + 90100, 1e-3);
  EXPECT_NEAR(snap.distance, 0, 1e-3);
}

TEST(NearestClosedTest, ClosedNetworkAnswersNotOpen) {
  CNetDB db;
  uint32_t s = 0;
  SegmentInfo info;
  EXPECT_EQ(FindNearestSegment(db, 0, 0, &s, nullptr, false, 0), DBERR_NOT_OPEN);
  EXPECT_EQ(GetSegmentInfo(db, 1, &info), DBERR_NOT_OPEN);
}

// ---- Joined read and zone chain -------------------------------------------------------

TEST_F(SampleTest, SegmentInfoJoinsRecordsZonesAndTurns) {
  SegmentInfo info;
  EXPECT_EQ(GetSegmentInfo(db_, 9999, &info), DBERR_USED_BY_SEGMENT);
  // segments[4] (Brera borough would be i < 4; 4 is in the town) ends at the
  // lit junction nodes[5].
  ASSERT_EQ(GetSegmentInfo(db_, net_.segments[4], &info), 0);
  EXPECT_EQ(info.segment.id, net_.segments[4]);
  EXPECT_EQ(info.node1.id, net_.nodes[4]);
  EXPECT_EQ(info.node2.id, net_.nodes[5]);
  EXPECT_EQ(info.street.id, net_.streets.corso_santagostino);
  EXPECT_EQ(info.borough.id, 0u);
  EXPECT_TRUE(info.borough.name.empty());
  EXPECT_EQ(info.town.name, "Milano");
  EXPECT_EQ(info.shire.name, "Milano");
  EXPECT_EQ(info.county.name, "Lombardia");
  EXPECT_EQ(info.nation.name, "Italia");
  EXPECT_EQ(info.sign2, SIGN_TRAFFIC_LIGHTS);
  // Arriving from the west at nodes[5]: the branch turns left (15 s) before
  // straight on along segments[5] (4 s).
  EXPECT_EQ(info.times2[0], 15);
  EXPECT_EQ(info.times2[1], 4);
  EXPECT_EQ(info.times2[2], 0);
  // A borough segment carries the borough and its town.
  ASSERT_EQ(GetSegmentInfo(db_, net_.segments[0], &info), 0);
  EXPECT_EQ(info.borough.name, "Brera");
  EXPECT_EQ(info.town.name, "Milano");
}

TEST_F(SampleTest, SegmentInfoWithoutStreetGivesEmptyStreet) {
  testing::NetworkBuilder b(&db_);
  const uint32_t s = b.Segment(b.Node(kLon0, kLat0 + 90000), b.Node(kLon0 + 1000, kLat0 + 90000), {});
  SegmentInfo info;
  ASSERT_EQ(GetSegmentInfo(db_, s, &info), 0);
  EXPECT_EQ(info.street.id, 0u);
  EXPECT_TRUE(info.street.name.empty());
  EXPECT_EQ(info.street.rect, GeoRect::Empty());
  EXPECT_EQ(info.town.id, 0u);
}

TEST_F(SampleTest, ResolveZonesWalksUpFromEachStart) {
  ZoneChain chain;
  EXPECT_EQ(db_.ResolveZones(0, net_.segments[0], 2), net_.town_milano);  // via the borough
  EXPECT_EQ(db_.ResolveZones(0, 0, 2), 0u);
  // A shire directly in a nation fills only the shire and the nation.
  testing::NetworkBuilder b(&db_);
  const uint16_t shire = b.Shire("Ticino", MakeZoneRef(net_.nation, ZONE_NATION));
  EXPECT_EQ(db_.ResolveZones(3, shire, 6, &chain), net_.nation);
  EXPECT_EQ(chain.shire, shire);
  EXPECT_EQ(chain.county, 0);
  EXPECT_EQ(chain.state, 0);
  EXPECT_EQ(chain.nation, net_.nation);
}

}  // namespace
}  // namespace tebin
