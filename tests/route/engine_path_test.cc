// Point-to-point routes on a small hand-checked network: each criterion,
// one-way streets, turn times, tolls, pedestrian-only and capacity limits,
// time bands and weekdays, and the itinerary rows.
#include <gtest/gtest.h>

#include "tests/route/engine_route_fixture.h"

namespace tebin {
namespace {

using testing::LegNodeIds;
using testing::MakePath;
using testing::PlainParams;
using testing::RouteNet;
using testing::RoutePointToPoint;
using testing::TempDir;

//   A(0,1) --100s-- B(1,1) --100s-- C(2,1)
//     |100s          |30s/500m       | 90s/900m
//   D(0,0) --100s-- E(1,0) --100s-- F(2,0)
// Segments are 1000 m unless marked. Fastest A->F: A B E F (230 s);
// then A B C F (290 s), then A D E F (300 s).
class LadderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = std::make_unique<RouteNet>(dir_.path(), 11);
    a_ = net_->Node(0, 1);
    b_ = net_->Node(1, 1);
    c_ = net_->Node(2, 1);
    d_ = net_->Node(0, 0);
    e_ = net_->Node(1, 0);
    f_ = net_->Node(2, 0);
    toll_street_ = net_->builder().Street("Autostrada", 29);
    ab_ = net_->Segment(a_, b_, 100);
    bc_ = net_->Segment(b_, c_, 100);
    ad_ = net_->Segment(a_, d_, 100);
    de_ = net_->Segment(d_, e_, 100);
    ef_ = net_->Segment(e_, f_, 100);
    cf_ = net_->Segment(c_, f_, 90, 900);
  }
  // B-E with the given options (30 s, 500 m).
  void AddBE(RouteNet::Seg seg = {}) {
    seg.seconds = 30;
    seg.length = 500;
    be_ = net_->Segment(b_, e_, seg);
  }
  std::vector<uint32_t> Route(RouteParams params = PlainParams(), int vehicle = 2) {
    if (!path_) path_ = MakePath(*net_);
    params.Vehicle = vehicle;
    result_ = RoutePointToPoint(*path_, {net_->NodeStop(a_), net_->NodeStop(f_)}, params);
    if (result_ != PATH_OK) return {};
    return LegNodeIds(*path_, 0);
  }
  uint32_t RouteSeconds() const { return path_->GetArrivalTime() - path_->departureTime(); }

  TempDir dir_;
  std::unique_ptr<RouteNet> net_;
  std::unique_ptr<CPath> path_;
  int result_ = -1;
  uint32_t a_, b_, c_, d_, e_, f_;
  uint32_t ab_, bc_, ad_, de_, ef_, cf_, be_ = 0;
  uint32_t toll_street_ = 0;
};

TEST_F(LadderTest, FastestRouteAndItineraryRows) {
  AddBE();
  const std::vector<uint32_t> nodes = Route();
  ASSERT_EQ(result_, PATH_OK);
  EXPECT_EQ(nodes, (std::vector<uint32_t>{a_, b_, e_, f_}));
  EXPECT_EQ(RouteSeconds(), 230u);
  EXPECT_EQ(path_->GetRouteLength(), 2500u);
  EXPECT_EQ(path_->legTimes(0), (std::vector<int32_t>{0, 100, 130, 230}));
  EXPECT_TRUE(path_->routeDone());
  // Level 5 carries the whole route.
  EXPECT_EQ(path_->lengthByLevel()[5], 2500u);
  EXPECT_EQ(path_->timeByLevel()[5], 230u);

  std::vector<RouteStep> rows;
  std::vector<uint32_t> first;
  ASSERT_EQ(path_->BuildItinerary(&rows, &first), 6);  // nodeCount + 2
  EXPECT_EQ(first, (std::vector<uint32_t>{0}));
  const uint32_t times[] = {0, 0, 100, 130, 230, 230};
  const uint32_t lengths[] = {0, 0, 1000, 1500, 2500, 2500};
  const uint32_t segments[] = {path_->workStops()[0].segmentId, ab_, be_, ef_, path_->workStops()[1].segmentId,
                               path_->workStops()[1].segmentId};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(rows[i].stepTime, times[i]) << i;
    EXPECT_EQ(rows[i].stepLength, lengths[i]) << i;
    EXPECT_EQ(rows[i].stepSegment, segments[i]) << i;
  }
  EXPECT_EQ(rows.back().stepLength, path_->GetRouteLength());
  EXPECT_EQ(rows[0].stepTurn, 0u);
  EXPECT_EQ(rows.back().stepFlags, 0);
  // Distance cost at 1000 a km.
  EXPECT_FLOAT_EQ(rows.back().stepCost, 2500.0f);
}

TEST_F(LadderTest, OneWayStreetIsTravelledOnlyByPedestrians) {
  RouteNet::Seg seg;
  seg.way = WAY_TO_START;  // E -> B only
  AddBE(seg);
  EXPECT_EQ(Route(), (std::vector<uint32_t>{a_, b_, c_, f_}));
  EXPECT_EQ(RouteSeconds(), 290u);
  // Pedestrians ignore the way and spend 1 s at every node.
  EXPECT_EQ(Route(PlainParams(), 0), (std::vector<uint32_t>{a_, b_, e_, f_}));
  EXPECT_EQ(RouteSeconds(), 233u);
  // The other direction is allowed to cars: F -> A goes through E -> B.
  path_->ClearStops();
  ASSERT_EQ(RoutePointToPoint(*path_, {net_->NodeStop(f_), net_->NodeStop(a_)}, PlainParams()), PATH_OK);
  EXPECT_EQ(LegNodeIds(*path_, 0), (std::vector<uint32_t>{f_, e_, b_, a_}));
}

TEST_F(LadderTest, TurnTimesOfTheNodeMatrix) {
  AddBE();
  // Turning from A-B into B-E costs 70 s: A B E F becomes 300 s.
  net_->builder().TurnTime(b_, ab_, be_, 70);
  EXPECT_EQ(Route(), (std::vector<uint32_t>{a_, b_, c_, f_}));
  EXPECT_EQ(RouteSeconds(), 290u);
  net_->builder().TurnTime(b_, ab_, be_, 50);
  EXPECT_EQ(Route(), (std::vector<uint32_t>{a_, b_, e_, f_}));
  EXPECT_EQ(RouteSeconds(), 280u);
}

TEST(RouteTurnTest, TurnTimesBySignInAnExtraUrbanNetwork) {
  // Kind 1 networks take the turn time of the node's sign for the arriving
  // slot, sector 2 of the route parameters, whatever the leaving slot.
  TempDir dir;
  RouteNet net(dir.path(), 13, 1);
  const uint32_t a = net.Node(0, 0), b = net.Node(1, 0), c = net.Node(2, 0), d = net.Node(1, 1);
  const uint32_t ab = net.Segment(a, b, 100);
  net.Segment(b, c, 100);
  net.Segment(a, d, 150);
  net.Segment(d, c, 100);
  auto path = MakePath(net);
  RouteParams p = PlainParams();
  p.TurnTimes[SIGN_STOP] = {3, 80, 5, 7};
  net.builder().Sign(b, ab, SIGN_STOP);
  ASSERT_EQ(RoutePointToPoint(*path, {net.NodeStop(a), net.NodeStop(c)}, p), PATH_OK);
  EXPECT_EQ(LegNodeIds(*path, 0), (std::vector<uint32_t>{a, d, c}));  // 250 < 100 + 80 + 100
  p.TurnTimes[SIGN_STOP][1] = 40;
  ASSERT_EQ(RoutePointToPoint(*path, {net.NodeStop(a), net.NodeStop(c)}, p), PATH_OK);
  EXPECT_EQ(LegNodeIds(*path, 0), (std::vector<uint32_t>{a, b, c}));
  EXPECT_EQ(path->GetArrivalTime() - path->departureTime(), 240u);
}

TEST_F(LadderTest, TollRoadUnderEachCriterion) {
  RouteNet::Seg seg;
  seg.street = toll_street_;
  AddBE(seg);
  path_ = MakePath(*net_);
  path_->vehicles()[2] = testing::PlainVehicle(2, 1000, 3000, 3600);
  struct Case {
    const char* name;
    float time, length, toll;
    std::vector<uint32_t> nodes;
  };
  const Case cases[] = {
      {"fastest", 1, 0, 0, {a_, b_, e_, f_}},
      {"shortest", 0, 1, 0, {a_, b_, e_, f_}},                // 2500 m < 2900 m
      {"no toll", 0, 20.0f / 120, 100.0f / 120, {a_, b_, c_, f_}},  // the toll adds 2 a metre on B-E
      {"cheapest", 0.5f, 0, 0.5f, {a_, b_, c_, f_}},          // 115 + 500 > 145 on the toll-free side
  };
  for (const Case& c : cases) {
    path_->SetWeights(c.time, c.length, c.toll);
    EXPECT_EQ(Route(), c.nodes) << c.name;
    EXPECT_EQ(result_, PATH_OK) << c.name;
  }
  // The itinerary's distance cost counts the toll rate on B-E.
  path_->SetWeights(1, 0, 0);
  ASSERT_EQ(Route(), (std::vector<uint32_t>{a_, b_, e_, f_}));
  std::vector<RouteStep> rows;
  std::vector<uint32_t> first;
  ASSERT_GT(path_->BuildItinerary(&rows, &first), 0);
  EXPECT_FLOAT_EQ(rows.back().stepCost, 1000.0f + 1500.0f + 1000.0f);
}

TEST_F(LadderTest, PedestrianOnlySegmentAndCapacityFilter) {
  RouteNet::Seg seg;
  seg.capacity = 2;  // no lorries
  AddBE(seg);
  RouteNet::Seg walk;
  walk.level = 12;
  walk.seconds = 20;
  const uint32_t ae = net_->Segment(a_, e_, walk);
  EXPECT_EQ(Route(PlainParams(), 2), (std::vector<uint32_t>{a_, b_, e_, f_}));  // car
  EXPECT_EQ(Route(PlainParams(), 3), (std::vector<uint32_t>{a_, b_, c_, f_}));  // lorry
  EXPECT_EQ(Route(PlainParams(), 0), (std::vector<uint32_t>{a_, e_, f_}));      // pedestrian
  EXPECT_EQ(RouteSeconds(), 20u + 100u + 2u);
  (void)ae;
}

TEST_F(LadderTest, TimeBandAndWeekdayChangeTheRoute) {
  AddBE();
  // B-E, left 100 s after the departure, is slow on Wednesdays between 9:30
  // and 17:00 (band 2), in Wednesday's night band (before 7:00 and after
  // 20:00) and all Sunday.
  net_->SetTime(be_, 2, 2, 500);
  net_->SetTime(be_, 2, 4, 500);
  for (int band = 0; band < 5; ++band) net_->SetTime(be_, 6, band, 500);
  // A-B, left at the departure clock itself, is slow in Thursday's night
  // band and on Fridays between 9:30 and 17:00: A D E F then.
  net_->SetTime(ab_, 3, 4, 500);
  net_->SetTime(ab_, 4, 2, 500);
  const std::vector<uint32_t> via_c{a_, b_, c_, f_}, via_e{a_, b_, e_, f_}, via_d{a_, d_, e_, f_};
  struct Case {
    const char* name;
    int day, hour, minute;
    std::vector<uint32_t> nodes;
  };
  const Case cases[] = {
      {"Wednesday noon", 2, 12, 0, via_c},
      {"Wednesday 8:30", 2, 8, 30, via_e},
      {"Sunday 8:30", 6, 8, 30, via_c},
      // After 20:00 the last band runs through midnight.
      {"Monday 23:30", 0, 23, 30, via_e},
      // A band starts at its first second, and ends the second before the next.
      {"Friday 9:29", 4, 9, 29, via_e},
      {"Friday 9:30", 4, 9, 30, via_d},
      {"Friday 16:59", 4, 16, 59, via_d},
      {"Friday 17:00", 4, 17, 0, via_e},
      {"Thursday 6:59", 3, 6, 59, via_d},
      {"Thursday 7:00", 3, 7, 0, via_e},
      // B is left at 0:00:40: Wednesday's night band, not Tuesday's.
      {"Tuesday 23:59", 1, 23, 59, via_c},
  };
  RouteParams p = PlainParams();
  for (const Case& c : cases) {
    p.Day = c.day;
    p.Hour = c.hour;
    p.Minute = c.minute;
    EXPECT_EQ(Route(p), c.nodes) << c.name;
  }
  // Band and day coefficients scale the table times.
  p.Day = 2;
  p.Hour = 12;
  p.Minute = 0;
  for (auto& row : p.TimeZoneRow) row.fill(2.0f);
  net_->SetTimes(be_, 30);
  EXPECT_EQ(Route(p), (std::vector<uint32_t>{a_, b_, e_, f_}));
  EXPECT_EQ(RouteSeconds(), 460u);
}

// A level's times are the network's mean speed over the vehicle's speed for
// the level, on networks with time tables as on those without.
TEST_F(LadderTest, AVehicleSlowerOnALevelTakesLongerOnItsSegments) {
  RouteNet::Seg seg;
  seg.level = 4;  // mean speed 40; the rest of the ladder is level 5
  AddBE(seg);
  struct Case {
    uint16_t speed;
    std::vector<uint32_t> nodes;
    uint32_t level4, level5;  // seconds on each level
  };
  const Case cases[] = {
      {40, {a_, b_, e_, f_}, 30, 200},
      {20, {a_, b_, e_, f_}, 60, 200},  // half the speed, twice the time
      {8, {a_, b_, c_, f_}, 0, 290},    // B-E at 150 s: 350 s against 290 s
  };
  for (const Case& c : cases) {
    path_ = MakePath(*net_);
    path_->vehicles()[2].Speed[4] = c.speed;
    EXPECT_EQ(Route(), c.nodes) << c.speed;
    EXPECT_EQ(path_->timeByLevel()[4], c.level4) << c.speed;
    EXPECT_EQ(path_->timeByLevel()[5], c.level5) << c.speed;
  }
}

TEST_F(LadderTest, StopsOnSegmentsCountTheirApproaches) {
  AddBE();
  // A stop in the middle of A-B and one in the middle of E-F (straight
  // segments: the stretch from Node1 is the whole segment).
  path_ = MakePath(*net_);
  const RouteStop s = net_->SegmentStop(ab_);
  const RouteStop t = net_->SegmentStop(ef_);
  ASSERT_EQ(RoutePointToPoint(*path_, {s, t}, PlainParams()), PATH_OK);
  // Both segments are two-way: the stops are left and reached at their
  // Node1 (A and E), and the path along A-B is corrected to start at the point.
  const RouteLeg& leg = path_->legs()[0];
  EXPECT_GT(path_->GetRouteLength(), 0u);
  EXPECT_LT(path_->GetRouteLength(), 2500u);
  std::vector<RouteStep> rows;
  std::vector<uint32_t> first;
  ASSERT_GT(path_->BuildItinerary(&rows, &first), 2);
  EXPECT_EQ(rows.back().stepLength, path_->GetRouteLength());
  EXPECT_EQ(rows.back().stepTime, path_->GetArrivalTime() - path_->departureTime());
  (void)leg;

  // Two stops in order on one segment: a one-node leg of the distance
  // between their points.
  RouteNet::Seg shaped;
  shaped.seconds = 100;
  shaped.shape = {{RouteNet::Lon(0) + 5000, RouteNet::Lat(2)}, {RouteNet::Lon(0) + 10000, RouteNet::Lat(2)}};
  const uint32_t g = net_->Node(0, 2);
  const uint32_t h = net_->Node(1, 2);
  const uint32_t gh = net_->Segment(g, h, shaped);
  std::vector<SegPointRecord> points;
  ASSERT_TRUE(net_->db().GetSegmentPoints(gh, &points));
  ASSERT_EQ(points.size(), 2u);
  ASSERT_EQ(RoutePointToPoint(*path_, {net_->SegmentStop(gh, 0), net_->SegmentStop(gh, points[1].id)}, PlainParams()),
            PATH_OK);
  EXPECT_EQ(path_->legs()[0].nodeCount, 1u);
  uint32_t length = 0, time = 0;
  MeasureBetweenPoints(net_->db(), gh, 0, points[1].id, &length, &time, path_->vehicles()[2].Speed);
  EXPECT_EQ(path_->GetRouteLength(), length);
  ASSERT_EQ(path_->BuildItinerary(&rows, &first), 2);
  EXPECT_EQ(rows[1].stepLength, length);
}

}  // namespace
}  // namespace tebin

namespace tebin {
namespace {

TEST(RouteKindTest, InternationalNetworksUseTheFirstCellWithoutTurnsOrCoefficients) {
  TempDir dir;
  RouteNet net(dir.path(), 14, 2);
  const uint32_t a = net.Node(0, 0), b = net.Node(1, 0), c = net.Node(2, 0);
  const uint32_t ab = net.Segment(a, b, 100);
  const uint32_t bc = net.Segment(b, c, 0);  // a zero time counts as 1 s
  net.builder().TurnTime(b, ab, bc, 50);
  auto path = MakePath(net);
  RouteParams p = PlainParams();
  for (auto& row : p.TimeZoneRow) row.fill(3.0f);  // not applied in this kind
  path->vehicles()[2].Speed[5] = 25;               // half the mean speed: level factor 2
  ASSERT_EQ(RoutePointToPoint(*path, {net.NodeStop(a), net.NodeStop(c)}, p), PATH_OK);
  EXPECT_EQ(path->GetArrivalTime() - path->departureTime(), 202u);
}

}  // namespace
}  // namespace tebin
