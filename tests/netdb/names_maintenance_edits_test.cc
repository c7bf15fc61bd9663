// Maintenance tools that change the network: the low-level segment
// deletion and the street merging, each all or nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "netdb/edit/edit_journal.h"
#include "netdb/names/maintenance.h"
#include "netdb/names/maintenance_edits.h"
#include "tests/netdb/names_fixture.h"
#include "tests/support/network/test_network.h"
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
  // Saves, closes the network and snapshots it as its folder reopens.
  GraphSnapshot Reopened() {
    EXPECT_EQ(db().Save(), 0);
    EXPECT_EQ(db().Close(), 0);
    CNetDB again;
    EXPECT_EQ(testing::OpenNetwork(&again, net()), 0);
    GraphSnapshot s = Snapshot(again);
    again.Close();
    return s;
  }
  const testing::SampleNetwork& net() const { return ids(); }
};

TEST_F(MaintenanceEditsTest, LowLevelDeletionRemovesTheLowRoadsAndTheirNodes) {
  // Beside the sample: kept roads in a borough and in a town, and dead ends
  // hanging off the main line's node 9, north of it, one road each.
  testing::NetworkBuilder b(&db());
  const ZoneRef brera = MakeZoneRef(ids().borough_brera, ZONE_BOROUGH);
  const ZoneRef milano = MakeZoneRef(ids().town_milano, ZONE_TOWN);
  auto road = [&](uint32_t from, int32_t north, uint8_t level, ZoneRef zone, uint32_t street) {
    testing::NetworkBuilder::SegmentOptions o;
    o.level = level;
    o.zone = zone;
    o.street = street;
    const int32_t lon = db().nodes().GetLongitude(from), lat = db().nodes().GetLatitude(from) + north;
    const uint32_t to = b.Node(lon, lat);
    return std::pair{b.Segment(from, to, o), to};
  };
  const uint32_t start = b.Node(names_test::kLon0 + 20000, names_test::kLat0 - 30000);
  const auto [in_borough, borough_end] = road(start, -5000, 7, brera, ids().streets.via_roma_5);
  const auto [in_town, town_end] = road(borough_end, -5000, 7, milano, ids().streets.via_roma_5);
  const auto [borough_dead_end, borough_dead_node] = road(ids().nodes[11], 4000, 5, brera, 0);
  const auto [named_dead_end, named_node] = road(ids().nodes[10], 4000, 5, 0, ids().streets.via_rovigo);
  const auto [higher_dead_end, higher_node] = road(ids().nodes[12], 4000, 6, 0, 0);
  const auto [town_dead_end, town_node] = road(ids().nodes[13], 4000, 5, milano, 0);
  // The walk must start from the last node, and the segment pass reach the
  // last segment: a low road joining the main line's two ends.
  const uint32_t junction = ids().nodes[9];
  const auto [walked_first, walked_middle] = road(junction, 4000, 5, 0, 0);
  const auto [walked_last, walked_end] = road(walked_middle, 4000, 5, 0, 0);
  ASSERT_EQ(walked_end, db().LastId(kNodeKind));
  testing::NetworkBuilder::SegmentOptions low;
  low.level = 4;
  const uint32_t low_last = b.Segment(ids().nodes[0], ids().nodes[14], low);

  auto slots = [this](uint32_t node) {
    int n = 0;
    for (int k = 0; k < kNodeSlots; ++k) n += db().nodes().GetSegment(node, k) != 0;
    return n;
  };

  uint32_t deleted = 0;
  ASSERT_EQ(DeleteLowLevelSegments(db(), 5, NullProgress(), &deleted), 0);
  for (uint32_t s = 1; s <= db().LastId(kSegmentKind); ++s) {
    if (db().IsValidSegmentId(s)) {
      EXPECT_GE(db().segments().GetLevel(s), 5) << s;
    }
  }
  // "Segmenti analizzati": a kept road loses its borough, not its town.
  ASSERT_TRUE(db().IsValidSegmentId(in_borough));
  EXPECT_EQ(db().segments().GetUpZone(in_borough), 0u);
  EXPECT_EQ(db().segments().GetUpZone(in_town), milano);
  // "Nodi analizzati": the dead ends of level 5 without street and zone go,
  // road by road back to the junction; the borough's lost its zone first.
  for (const auto& [segment, node] : {std::pair{walked_first, walked_middle}, std::pair{walked_last, walked_end},
                                      std::pair{borough_dead_end, borough_dead_node}}) {
    EXPECT_FALSE(db().IsValidSegmentId(segment)) << segment;
    EXPECT_FALSE(db().IsValidNodeId(node)) << node;
  }
  EXPECT_EQ(slots(junction), 2) << "the walk stops at the main line";
  for (const auto& [segment, node] : {std::pair{named_dead_end, named_node}, std::pair{higher_dead_end, higher_node},
                                      std::pair{town_dead_end, town_node}}) {
    EXPECT_TRUE(db().IsValidSegmentId(segment)) << "a dead end with a street, of another level or in a town stays";
    EXPECT_TRUE(db().IsValidNodeId(node)) << node;
  }
  EXPECT_FALSE(db().IsValidSegmentId(low_last));
  // The sample's roads below level 5 (segments 0-4 and the branch), the low
  // road and the three dead ends walked.
  EXPECT_EQ(deleted, 5u + 1u + 1u + 3u);
  // No node is left without a segment.
  for (uint32_t n = 1; n <= db().LastId(kNodeKind); ++n) {
    if (db().IsValidNodeId(n)) { EXPECT_GT(slots(n), 0) << n; }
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
      {"planar nodes", [this] { return RemovePlanarNodes(db(), NullProgress(), nullptr); }},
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
  testing::NetworkBuilder::SegmentOptions corso, corso_di, piazza, piazzale, zara;
  corso.street = b.Street("Corso", 0);
  corso_di.street = b.Street("Corso di", 0);
  piazza.street = b.Street("Duomo", 5);
  piazzale.street = b.Street("Duomo", 6);
  zara.street = b.Street("Zara", 0);
  const uint32_t zara_della = b.Street("Zara della", 0);  // the last name of all
  // The streets merged away own the last segment and the last node: the
  // re-pointing must reach them.
  int32_t lon = names_test::kLon0 + 200000;
  std::vector<uint32_t> segments;
  for (auto* o : {&zara, &corso_di, &piazzale, &corso, &piazza}) {
    segments.push_back(b.Segment(b.Node(lon, names_test::kLat0), b.Node(lon + 10000, names_test::kLat0), *o));
    lon += 20000;
  }
  const uint32_t corso_node = db().segments().GetNode1(segments[3]);
  const uint32_t piazza_node = db().LastId(kNodeKind);
  db().nodes().SetStreetId(corso_node, corso.street);
  db().nodes().SetStreetId(piazza_node, piazza.street);
  StreetMergeReport report;
  ASSERT_EQ(MergeConnectorStreets(db(), names(), NullProgress(), &report), 0);
  EXPECT_EQ(db().segments().GetStreetId(segments[0]), zara_della);
  EXPECT_EQ(db().segments().GetStreetId(segments[3]), corso_di.street);
  EXPECT_EQ(db().segments().GetStreetId(segments[4]), piazzale.street);
  EXPECT_EQ(db().nodes().GetStreetId(corso_node), corso_di.street);
  EXPECT_EQ(db().nodes().GetStreetId(piazza_node), piazzale.street);
  for (uint32_t gone : {corso.street, piazza.street, zara.street}) EXPECT_FALSE(db().IsValidStreetId(gone)) << gone;
  EXPECT_TRUE(report.kept_in_use.empty());
  EXPECT_NE(report.log.find("da  Corso,  a  Corso di,"), std::string::npos) << report.log;
}

TEST_F(MaintenanceEditsTest, PlanarNodesPartTheLowerRoadsFromTheLevel12Road) {
  testing::NetworkBuilder b(&db());
  const int32_t lon = names_test::kLon0 + 300000;
  const int32_t lat = names_test::kLat0 + 300000;
  const uint32_t west = b.Node(lon - 10000, lat), east = b.Node(lon + 10000, lat);
  const uint32_t north = b.Node(lon, lat + 10000), south = b.Node(lon, lat - 10000);
  const uint32_t cross = b.Node(lon, lat);  // the last node: the walk must reach it
  testing::NetworkBuilder::SegmentOptions top, low;
  top.level = 12;
  low.level = 3;
  const uint32_t top_w = b.Segment(west, cross, top);
  const uint32_t top_e = b.Segment(cross, east, top);
  const uint32_t low_n = b.Segment(cross, north, low);
  const uint32_t low_s = b.Segment(south, cross, low);
  b.TurnTime(cross, low_n, low_s, 7);
  uint32_t treated = 0;
  ASSERT_EQ(RemovePlanarNodes(db(), NullProgress(), &treated), 0);
  // The crossing and the sample's node where its level-11 road meets the
  // level-12 one.
  EXPECT_EQ(treated, 2u);

  // The crossing keeps the level-12 road only.
  std::vector<uint32_t> left;
  for (int k = 0; k < kNodeSlots; ++k) {
    if (uint32_t s = db().nodes().GetSegment(cross, k); s != 0) left.push_back(s);
  }
  EXPECT_EQ(left, (std::vector<uint32_t>{top_w, top_e}));
  // The lower roads meet on one new node at the same place, turn time kept.
  const uint32_t moved = db().segments().GetNode1(low_n);
  ASSERT_NE(moved, cross);
  EXPECT_EQ(db().segments().GetNode2(low_s), moved);
  EXPECT_EQ(db().nodes().GetLongitude(moved), lon);
  EXPECT_EQ(db().nodes().GetLatitude(moved), lat);
  NodeRecord r;
  ASSERT_EQ(db().GetNode(moved, &r), 0);
  EXPECT_EQ(r.segments[0], low_n);
  EXPECT_EQ(r.segments[1], low_s);
  EXPECT_EQ(r.times[0][1], 7);
  // A second run finds nothing left to part.
  ASSERT_EQ(RemovePlanarNodes(db(), NullProgress(), &treated), 0);
  EXPECT_EQ(treated, 0u);
}

// Two square towns side by side, each with a border chain.
class BoroughBorderTest : public MaintenanceEditsTest {
 protected:
  static constexpr int32_t kWest = names_test::kLon0 + 5000000;
  static constexpr int32_t kSouth = names_test::kLat0;
  static constexpr int32_t kSide = 100000;

  void SetUp() override {
    testing::NetworkBuilder b(&db());
    alfa_ = b.Town("Alfa", ids().shire_milano, kWest + kSide / 2, kSouth + kSide / 2);
    beta_ = b.Town("Beta", ids().shire_milano, kWest + kSide * 3 / 2, kSouth + kSide / 2);
    GiveSquareBorder(alfa_, kWest, kSouth, kSide);
    GiveSquareBorder(beta_, kWest + kSide, kSouth, kSide);
  }

  // A border chain of four points, after the points already there.
  void GiveSquareBorder(uint32_t town, int32_t west, int32_t south, int32_t side) {
    uint32_t point = 0;
    while (db().boundary_points().Exists(point + 1) != 0) ++point;
    const GeoPoint corners[] = {{west, south}, {west + side, south}, {west + side, south + side}, {west, south + side}};
    const uint32_t first = point + 1;
    for (int i = 0; i < 4; ++i) {
      SegPointRecord r;
      r.id = ++point;
      r.longitude = corners[i].lon;
      r.latitude = corners[i].lat;
      r.next = i < 3 ? point + 1 : 0;
      ASSERT_EQ(db().boundary_points().WriteRecord(point, &r), 0);
    }
    db().towns().SetPointId(town, first);
  }
  uint32_t alfa_ = 0, beta_ = 0;
};

// A town is tried only when its position lies within 2,400,000 of the
// borough's longitude and 1,800,000 of its latitude: a wider reach east and
// west than north and south.
TEST_F(BoroughBorderTest, OnlyTownsWithinTheSearchWindowAreTried) {
  const struct {
    const char* name;
    int32_t dlon, dlat;
    bool moves;
  } cases[] = {
      {"east at the edge", 2400000, 0, true},        {"east past the edge", 2400001, 0, false},
      {"west at the edge", -2400000, 0, true},       {"west past the edge", -2400001, 0, false},
      {"north at the edge", 0, 1800000, true},       {"north past the edge", 0, 1800001, false},
      {"south at the edge", 0, -1800000, true},      {"south past the edge", 0, -1800001, false},
      {"north-east corner", 2400000, 1800000, true}, {"south-west corner", -2400000, -1800000, true},
  };
  testing::NetworkBuilder b(&db());
  std::vector<uint32_t> boroughs;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each borough outside Alfa, under a small border of its own town
    // whose position lies the case's distance away.
    const int32_t lon = kWest + 300000 + static_cast<int32_t>(i) * 50000;
    const int32_t lat = kSouth + 500000;
    boroughs.push_back(b.Borough("Frazione " + std::to_string(i), alfa_, lon, lat));
    const uint32_t town =
        b.Town("Vicina " + std::to_string(i), ids().shire_milano, lon + cases[i].dlon, lat + cases[i].dlat);
    GiveSquareBorder(town, lon - 1000, lat - 1000, 2000);
  }
  std::string report;
  ASSERT_EQ(MoveBoroughsToBorderTowns(db(), names(), NullProgress(), &report), 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(db().boroughs().GetTownId(boroughs[i]) != alfa_, cases[i].moves) << cases[i].name << "\n" << report;
  }
}

TEST_F(BoroughBorderTest, BoroughsOutsideTheirTownMoveToTheTownHoldingThem) {
  testing::NetworkBuilder b(&db());
  const uint32_t home = b.Borough("Casa", alfa_, kWest + 10000, kSouth + 10000);
  const uint32_t north = b.Borough("Nord", alfa_, kWest + kSide + 50000, kSouth + 80000);
  const uint32_t south = b.Borough("Sud", alfa_, kWest + kSide + 50000, kSouth + 20000);
  b.Borough("Sud", beta_, kWest + kSide + 60000, kSouth + 30000);
  const uint32_t far = b.Borough("Lontano", alfa_, kWest + 900000, kSouth);
  std::string report;
  ASSERT_EQ(MoveBoroughsToBorderTowns(db(), names(), NullProgress(), &report), 0);
  EXPECT_EQ(db().boroughs().GetTownId(home), alfa_);
  EXPECT_EQ(db().boroughs().GetTownId(north), beta_);
  EXPECT_EQ(db().boroughs().GetTownId(south), alfa_);
  EXPECT_EQ(db().boroughs().GetTownId(far), alfa_);
  EXPECT_NE(report.find("Nord,Alfa passa a Beta\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Sud,Alfa passerebbe a Beta ma esiste gi\xE0\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Lontano,Alfa non trovata\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("Casa,"), std::string::npos) << report;
}

TEST_F(BoroughBorderTest, ARefusedMovePutsTheMovedBoroughsBack) {
  testing::NetworkBuilder b(&db());
  const uint32_t north = b.Borough("Nord", alfa_, kWest + kSide + 50000, kSouth + 80000);
  const uint32_t broken = b.Borough("Ovest", alfa_, kWest + kSide + 50000, kSouth + 20000);
  // A rectangle that misses the borough's position: its rewrite is refused.
  db().boroughs().SetRect(broken, GeoRect{kWest, kSouth + 10, kWest + 10, kSouth});
  std::string report;
  EXPECT_NE(MoveBoroughsToBorderTowns(db(), names(), NullProgress(), &report), 0);
  EXPECT_EQ(db().boroughs().GetTownId(north), alfa_);
  EXPECT_EQ(db().boroughs().GetTownId(broken), alfa_);
  uint32_t found = 0;
  ASSERT_EQ(db().SearchBoroughIndex("Nord", alfa_, &found, true), 0);
  EXPECT_EQ(found, north);
}

TEST_F(BoroughBorderTest, FixedBorderPointsGoOnlyWhereTownAndPointExist) {
  const uint32_t alfa_first = db().towns().GetPointId(alfa_);
  const uint32_t beta_first = db().towns().GetPointId(beta_);
  const std::vector<FixedBorderPoint> done =
      SetFixedBorderPoints(db(), {{alfa_, beta_first}, {999, alfa_first}, {beta_, 987654}});
  ASSERT_EQ(done.size(), 3u);
  EXPECT_EQ(done[0].result, 0);
  EXPECT_EQ(done[1].result, DBERR_BAD_UPZONE);
  EXPECT_EQ(done[2].result, DBERR_BAD_POINT_ID);
  EXPECT_EQ(db().towns().GetPointId(alfa_), beta_first);
  EXPECT_EQ(db().towns().GetPointId(beta_), beta_first);  // unchanged
}

TEST_F(MaintenanceEditsTest, TrafficSituationsFindTheirNearestNode) {
  const uint32_t node = ids().nodes[2];
  const int32_t lon = db().nodes().GetLongitude(node);
  const int32_t lat = db().nodes().GetLatitude(node);
  std::vector<TrafficSituationPlace> places = {{true, lon + 5, lat - 5, 4, "Coda"}, {false, 0, 0, 1, "Senza"}};
  std::vector<uint32_t> nodes;
  std::string text;
  ASSERT_TRUE(LocateTrafficSituations(db(), places, &nodes, &text));
  // A situation without a place is listed at node 1.
  EXPECT_EQ(nodes, (std::vector<uint32_t>{node, 1}));
  EXPECT_EQ(text, std::to_string(node) + ";4;" + std::to_string(lat - 5) + ";" + std::to_string(lon + 5) +
                      ";Coda\n1;1;0;0;Senza\n");
  // One situation far from every node: nothing is given back.
  places.push_back({true, lon + 90000000, lat, 0, "Lontana"});
  nodes.clear();
  text.clear();
  EXPECT_FALSE(LocateTrafficSituations(db(), places, &nodes, &text));
  EXPECT_TRUE(nodes.empty());
  EXPECT_TRUE(text.empty());
}

TEST(RouteTimingTest, ReportsMilliseconds) {
  bool ran = false;
  const std::string text = TimeRouteSearch([&ran] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(text.ends_with(" millisecondi")) << text;
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[0]))) << text;
}

TEST_F(MaintenanceEditsTest, BorderPointAndSegmentMiddle) {
  EXPECT_NE(SetTownFirstBorderPoint(db(), 999, 0), 0);
  EXPECT_EQ(SetTownFirstBorderPoint(db(), ids().town_milano, 0), 0);
  // Segment 1 runs from (20000, 3000) to (40000, 0) past the sample's origin.
  GeoPoint middle;
  ASSERT_TRUE(SegmentMidpoint(db(), ids().segments[1], &middle));
  EXPECT_EQ(middle.lon, names_test::kLon0 + 30000);
  EXPECT_EQ(middle.lat, names_test::kLat0 + 1500);
  EXPECT_FALSE(SegmentMidpoint(db(), 0, &middle));
}

}  // namespace
}  // namespace tebin
