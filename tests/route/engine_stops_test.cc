// The stop list of the route object: placing stops by route type, the
// flags derived from the stop count, validation and the network checks.
#include <gtest/gtest.h>

#include "tests/route/engine_route_fixture.h"

namespace tebin {
namespace {

using testing::MakePath;
using testing::RouteNet;
using testing::TempDir;

class StopsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = std::make_unique<RouteNet>(dir_.path(), 21);
    for (int i = 0; i < 4; ++i) nodes_.push_back(net_->Node(i, 0));
    RouteNet::Seg one_way;
    one_way.way = WAY_TO_END;
    segs_.push_back(net_->Segment(nodes_[0], nodes_[1], 60));
    segs_.push_back(net_->Segment(nodes_[1], nodes_[2], one_way));
    one_way.way = WAY_TO_START;
    segs_.push_back(net_->Segment(nodes_[2], nodes_[3], one_way));
    path_ = MakePath(*net_);
  }
  RouteStop Stop(int i) { return net_->SegmentStop(segs_[i % 3]); }

  TempDir dir_;
  std::unique_ptr<RouteNet> net_;
  std::unique_ptr<CPath> path_;
  std::vector<uint32_t> nodes_, segs_;
};

TEST_F(StopsTest, ValidationFillsNodesByWayAndFoldsStopTimes) {
  struct Case {
    int seg;
    uint32_t node;  // 0: a stop on the segment
    uint32_t departure, arrival;
  } cases[] = {
      {0, 0, nodes_[0], nodes_[0]},            // two-way: both at Node1
      {1, 0, nodes_[2], nodes_[1]},            // to end: leave at Node2, reach at Node1
      {2, 0, nodes_[2], nodes_[3]},            // to start: leave at Node1, reach at Node2
      {1, nodes_[3], nodes_[3], nodes_[3]},    // a node stop, whatever the way
  };
  for (const Case& c : cases) {
    RouteStop s = net_->SegmentStop(segs_[c.seg]);
    s.nodeId = c.node;
    s.stopHours = 25;
    s.stopMinutes = 75;
    ASSERT_EQ(path_->ValidateStop(&s), PATH_OK);
    EXPECT_EQ(s.departureNode, c.departure) << c.seg;
    EXPECT_EQ(s.arrivalNode, c.arrival) << c.seg;
    EXPECT_EQ(s.stopHours, 1);
    EXPECT_EQ(s.stopMinutes, 15);
  }
  RouteStop bad = Stop(0);
  bad.segmentId = 999;
  EXPECT_EQ(path_->ValidateStop(&bad), PATH_BAD_ELEMENT);
  bad = Stop(0);
  bad.networkId = 99;  // not registered
  EXPECT_EQ(path_->ValidateStop(&bad), PATH_NO_SUCH_NETWORK);
  EXPECT_EQ(path_->SetStart(bad), PATH_NO_SUCH_NETWORK);
  EXPECT_TRUE(path_->stops().empty());
}

TEST_F(StopsTest, PointToPointPlacing) {
  path_->SetRouteType(ROUTE_POINT_TO_POINT);
  uint16_t at = 99;
  // An intermediate before the start leaves a zeroed start record.
  ASSERT_EQ(path_->InsertStop(Stop(1), &at), PATH_OK);
  EXPECT_EQ(at, 1);
  ASSERT_EQ(path_->stops().size(), 2u);
  EXPECT_EQ(path_->stops()[0], RouteStop{});
  ASSERT_EQ(path_->SetStart(Stop(0), &at), PATH_OK);
  EXPECT_EQ(at, 0);
  ASSERT_EQ(path_->SetEnd(Stop(2), &at), PATH_OK);
  EXPECT_EQ(at, 2);
  // A new intermediate goes before the end, which moves to the last index.
  ASSERT_EQ(path_->InsertStop(Stop(0), &at), PATH_OK);
  EXPECT_EQ(at, 2);
  ASSERT_EQ(path_->stops().size(), 4u);
  EXPECT_EQ(path_->stops()[3].segmentId, segs_[2]);
  EXPECT_EQ(path_->viaCount(), 2);
  EXPECT_TRUE(path_->IsReady());
  EXPECT_EQ(path_->DeleteStop(4), PATH_BAD_INDEX);
  EXPECT_EQ(path_->stops().size(), 4u);
  ASSERT_EQ(path_->DeleteStop(1), PATH_OK);
  EXPECT_EQ(path_->viaCount(), 1);
  path_->ClearStops();
  EXPECT_FALSE(path_->IsReady());
  EXPECT_EQ(path_->viaCount(), 0);
}

TEST_F(StopsTest, RefusalsAndPlacesByRouteType) {
  path_->SetRouteType(ROUTE_CIRCUIT);
  EXPECT_EQ(path_->SetEnd(Stop(0)), PATH_NOT_ALLOWED);
  ASSERT_EQ(path_->SetStart(Stop(0)), PATH_OK);
  EXPECT_FALSE(path_->IsReady());  // a circuit needs a stop to visit
  ASSERT_EQ(path_->InsertStop(Stop(1)), PATH_OK);
  EXPECT_TRUE(path_->IsReady());

  path_->ClearStops();
  path_->SetRouteType(ROUTE_ONE_TO_MANY);
  EXPECT_EQ(path_->InsertStop(Stop(0)), PATH_NOT_ALLOWED);
  ASSERT_EQ(path_->SetStart(Stop(0)), PATH_OK);
  ASSERT_EQ(path_->SetEnd(Stop(1)), PATH_OK);
  ASSERT_EQ(path_->SetEnd(Stop(2)), PATH_OK);
  EXPECT_EQ(path_->viaCount(), 2);
  EXPECT_EQ(path_->stops()[2].segmentId, segs_[2]);

  // Many to one: the end is index 0 and each start comes after the others.
  path_->ClearStops();
  path_->SetRouteType(ROUTE_MANY_TO_ONE);
  EXPECT_EQ(path_->InsertStop(Stop(0)), PATH_NOT_ALLOWED);
  ASSERT_EQ(path_->SetEnd(Stop(0)), PATH_OK);
  uint16_t at = 0;
  ASSERT_EQ(path_->SetStart(Stop(1), &at), PATH_OK);
  EXPECT_EQ(at, 1);
  ASSERT_EQ(path_->SetStart(Stop(2), &at), PATH_OK);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(path_->stops()[0].segmentId, segs_[0]);
  EXPECT_TRUE(path_->IsReady());

  // Reachability stores no end but takes it.
  path_->ClearStops();
  path_->SetRouteType(ROUTE_REACHABILITY);
  EXPECT_EQ(path_->SetEnd(Stop(1)), PATH_OK);
  EXPECT_TRUE(path_->stops().empty());
  EXPECT_TRUE(path_->hasEnd());
  ASSERT_EQ(path_->SetStart(Stop(0)), PATH_OK);
  EXPECT_TRUE(path_->IsReady());
}

TEST_F(StopsTest, FlagsDerivedFromTheStopCount) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(path_->AppendStop(Stop(i)), PATH_OK);
  struct Case {
    int32_t type;
    bool start, via, end;
    uint16_t via_count;
  } cases[] = {
      {ROUTE_POINT_TO_POINT, true, true, true, 1}, {ROUTE_CIRCUIT, true, true, false, 2},
      {ROUTE_ONE_TO_MANY, true, false, true, 2},   {ROUTE_MANY_TO_ONE, true, false, true, 2},
      {ROUTE_REACHABILITY, true, false, false, 0},
  };
  for (const Case& c : cases) {
    path_->SetRouteType(c.type);
    EXPECT_EQ(path_->hasStart(), c.start) << c.type;
    EXPECT_EQ(path_->hasVia(), c.via) << c.type;
    EXPECT_EQ(path_->hasEnd(), c.end) << c.type;
    EXPECT_EQ(path_->viaCount(), c.via_count) << c.type;
  }
  EXPECT_EQ(path_->FindMapIndex(1234), kNoNetworkIndex);
}

TEST_F(StopsTest, ClosedNetworkRefusesEverything) {
  CPath detached;
  EXPECT_EQ(detached.SetStart(Stop(0)), PATH_NO_NETWORK);
  EXPECT_EQ(detached.AppendStop(Stop(0)), PATH_NO_NETWORK);
  EXPECT_EQ(detached.DeleteStop(0), PATH_NO_NETWORK);
  RouteParams p;
  EXPECT_EQ(detached.ComputeRoute(p, 0, nullptr), PATH_NO_NETWORK);
  CNetDB closed;
  EXPECT_EQ(detached.AttachNetwork(&closed), PATH_NOT_OPEN);
}

}  // namespace
}  // namespace tebin
