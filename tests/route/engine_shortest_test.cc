// The route a criterion picks is the best one by that criterion, as the
// leg shows it: a shortest route is never longer than another path between
// the same stops, whatever the segments' lengths and wherever the stops lie
// on their segments.
#include <gtest/gtest.h>

#include "netdb/measure/measures.h"
#include "tests/route/engine_route_fixture.h"

namespace tebin {
namespace {

using testing::LegNodeIds;
using testing::MakePath;
using testing::PlainParams;
using testing::RouteNet;
using testing::RoutePointToPoint;
using testing::TempDir;

struct Criterion {
  const char* name;
  float time, length, toll;
};
// Each of them ranks toll-free paths of equal times by their length.
constexpr Criterion kLengthCriteria[] = {
    {"shortest", 0, 1, 0},
    {"no toll", 0, 20.0f / 120, 100.0f / 120},
    {"half time, half length", 0.5f, 0.5f, 0},
};

//   A ---------------- 1000 m ---------------- B
//   A -- 143 m x 7, through X1 .. X6 (1001 m) -- B
// Every segment takes a second a metre. Costs cut to whole units at
// each node counted the seven odd lengths half a unit short each, so the
// longer way looked the cheaper.
TEST(ShortestTest, ManyShortSegmentsDoNotMakeALongerPathLookShorter) {
  TempDir dir;
  RouteNet net(dir.path(), 31);
  const uint32_t a = net.Node(0, 0);
  const uint32_t b = net.Node(8, 0);
  net.Segment(a, b, 1000, 1000);
  uint32_t previous = a;
  for (int i = 1; i <= 7; ++i) {
    const uint32_t next = i == 7 ? b : net.Node(i, 1);
    net.Segment(previous, next, 143, 143);
    previous = next;
  }
  auto path = MakePath(net);
  path->vehicles()[2] = testing::PlainVehicle(2, 500, 600, 20000);  // the default car's costs
  for (const Criterion& c : kLengthCriteria) {
    path->SetWeights(c.time, c.length, c.toll);
    ASSERT_EQ(RoutePointToPoint(*path, {net.NodeStop(a), net.NodeStop(b)}, PlainParams()), PATH_OK) << c.name;
    EXPECT_EQ(path->GetRouteLength(), 1000u) << c.name;
    EXPECT_EQ(LegNodeIds(*path, 0), (std::vector<uint32_t>{a, b})) << c.name;
  }
}

//     N1 ===S==== N2        S runs from N1 to N2; the stop lies near N2.
//       \        /
//        P (1,-1)
// From N1 the way to P is shorter than over all of S and on from N2, so a
// search that leaves the stop at N1 (and reaches it there) went round by N1,
// though from the stop's point the way by N2 is half as long.
class StopPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = std::make_unique<RouteNet>(dir_.path(), 32);
    n1_ = net_->Node(0, 0);
    n2_ = net_->Node(2, 0);
    p_ = net_->Node(1, -1);
    RouteNet::Seg s;
    s.seconds = 86;
    s.length = 864;
    // A bend close to N2: the stop lies in the middle of its last stretch.
    s.shape = {{RouteNet::Lon(0) + 36000, RouteNet::Lat(0)}};
    s_ = net_->Segment(n1_, n2_, s);
    net_->Segment(n1_, p_, 75, 753);
    net_->Segment(n2_, p_, 75, 753);
    std::vector<SegPointRecord> points;
    ASSERT_TRUE(net_->db().GetSegmentPoints(s_, &points));
    ASSERT_EQ(points.size(), 1u);
    stop_ = net_->SegmentStop(s_, points[0].id);
    path_ = MakePath(*net_);
  }
  // Metres along S from the stop's point to `node`.
  uint32_t Along(uint32_t node) {
    uint32_t length = 0, time = 0;
    MeasureNodeToPoint(net_->db(), s_, stop_.pointId, node, &length, &time, path_->vehicles()[2].Speed);
    return length;
  }

  TempDir dir_;
  std::unique_ptr<RouteNet> net_;
  std::unique_ptr<CPath> path_;
  uint32_t n1_ = 0, n2_ = 0, p_ = 0, s_ = 0;
  RouteStop stop_;
};

TEST_F(StopPointTest, ALegLeavesAndReachesAStopAtTheNearerEndOfItsSegment) {
  ASSERT_LT(Along(n2_) * 5, Along(n1_)) << "the stop lies near N2";
  const uint32_t best = Along(n2_) + 753;
  for (const Criterion& c : {Criterion{"fastest", 1, 0, 0}, kLengthCriteria[0], kLengthCriteria[1]}) {
    path_->SetWeights(c.time, c.length, c.toll);
    // From the stop to P, then from P back to the stop.
    ASSERT_EQ(RoutePointToPoint(*path_, {stop_, net_->NodeStop(p_)}, PlainParams()), PATH_OK) << c.name;
    EXPECT_EQ(path_->GetRouteLength(), best) << c.name << ": leaving";
    EXPECT_EQ(LegNodeIds(*path_, 0), (std::vector<uint32_t>{n1_, n2_, p_})) << c.name << ": over the point to N2";
    ASSERT_EQ(RoutePointToPoint(*path_, {net_->NodeStop(p_), stop_}, PlainParams()), PATH_OK) << c.name;
    EXPECT_EQ(path_->GetRouteLength(), best) << c.name << ": arriving";
    EXPECT_EQ(LegNodeIds(*path_, 0), (std::vector<uint32_t>{p_, n2_, n1_})) << c.name << ": from N2 to the point";
    // The itinerary and the clock agree with the leg.
    std::vector<RouteStep> rows;
    std::vector<uint32_t> first;
    ASSERT_GT(path_->BuildItinerary(&rows, &first), 0) << c.name;
    EXPECT_EQ(rows.back().stepLength, best) << c.name;
    EXPECT_EQ(rows.back().stepTime, path_->GetArrivalTime() - path_->departureTime()) << c.name;
    uint32_t seconds = 0;
    for (uint32_t t : path_->timeByLevel()) seconds += t;
    EXPECT_EQ(seconds, rows.back().stepTime) << c.name;
  }
}

// A circuit builds its legs after its searches, from the label sets it
// saved: they too reach and leave the stop over N2.
TEST_F(StopPointTest, ACircuitGoesToAndFromTheStopOverTheNearerEnd) {
  path_->SetRouteType(ROUTE_CIRCUIT);
  for (const RouteStop& s : {net_->NodeStop(p_), stop_}) ASSERT_EQ(path_->AppendStop(s), PATH_OK);
  for (const Criterion& c : {Criterion{"fastest", 1, 0, 0}, kLengthCriteria[0]}) {
    path_->SetWeights(c.time, c.length, c.toll);
    ASSERT_EQ(path_->ComputeRoute(PlainParams(), 0, nullptr), PATH_OK) << c.name;
    EXPECT_EQ(path_->GetRouteLength(), 2 * (Along(n2_) + 753)) << c.name;
  }
}

// One route to many places: the alternatives are ranked by the leg each
// one shows.
TEST_F(StopPointTest, AlternativesAreRankedByTheirLengthFromPointToPoint) {
  // Q lies 1000 m from P: farther than the stop by N2, nearer than by N1.
  const uint32_t q = net_->Node(1, -3);
  net_->Segment(p_, q, 100, 1000);
  ASSERT_LT(Along(n2_) + 753, 1000u);
  ASSERT_GT(Along(n1_) + 753, 1000u);
  path_->SetWeights(0, 1, 0);
  path_->SetRouteType(ROUTE_ONE_TO_MANY);
  for (const RouteStop& s : {net_->NodeStop(p_), net_->NodeStop(q), stop_}) ASSERT_EQ(path_->AppendStop(s), PATH_OK);
  ASSERT_EQ(path_->ComputeRoute(PlainParams(), 0, nullptr), PATH_OK);
  EXPECT_EQ(path_->visitOrder()[0], 1) << "the stop, the nearer destination, comes first";
  EXPECT_EQ(path_->legs()[0].legLength, Along(n2_) + 753);
}

}  // namespace
}  // namespace tebin
