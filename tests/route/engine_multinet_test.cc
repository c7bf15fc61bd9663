// Routes across two networks joined by a hyperlink, and the lifetimes of
// the route objects a route uses.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/route/engine_route_fixture.h"

namespace tebin {
namespace {

using testing::LegNodeIds;
using testing::MakePath;
using testing::PlainParams;
using testing::RouteNet;
using testing::TempDir;

class MultiNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    n1_ = std::make_unique<RouteNet>(dir_.path(), 71);
    n2_ = std::make_unique<RouteNet>(dir_.path(), 72);
    n3_ = std::make_unique<RouteNet>(dir_.path(), 73);
    a1_ = n1_->Node(0, 0), b1_ = n1_->Node(1, 0), c1_ = n1_->Node(2, 0);
    a2_ = n2_->Node(3, 0), b2_ = n2_->Node(4, 0), c2_ = n2_->Node(5, 0);
    x3_ = n3_->Node(1, 1), y3_ = n3_->Node(2, 1);
    n1_->Segment(a1_, b1_, 100);
    n1_->Segment(b1_, c1_, 100);
    n2_->Segment(a2_, b2_, 100);
    n2_->Segment(b2_, c2_, 100);
    n3_->Segment(x3_, y3_, 1);
    Link(*n1_, c1_, *n2_, a2_);
    Link(*n1_, b1_, *n3_, x3_);
    p1_ = MakePath(*n1_, &registry_);
    p2_ = MakePath(*n2_, &registry_);
    p3_ = MakePath(*n3_, &registry_);
    Register(*n1_, p1_.get(), &e1_);
    Register(*n2_, p2_.get(), &e2_);
    Register(*n3_, p3_.get(), &e3_);
  }
  void TearDown() override {
    for (NetworkEntry* e : {&e1_, &e2_, &e3_}) registry_.Unregister(e->slot_id);
  }
  static void Link(RouteNet& a, uint32_t na, RouteNet& b, uint32_t nb) {
    const HyperLinkEnd ea{a.id(), a.db().nodes().GetLongitude(na), a.db().nodes().GetLatitude(na), na};
    const HyperLinkEnd eb{b.id(), b.db().nodes().GetLongitude(nb), b.db().nodes().GetLatitude(nb), nb};
    ASSERT_EQ(a.db().AddHyperLink({ea, eb}), 0);
    ASSERT_EQ(b.db().AddHyperLink({eb, ea}), 0);
  }
  void Register(RouteNet& net, CPath* path, NetworkEntry* e) {
    e->net = &net.db();
    e->path = path;
    ASSERT_EQ(registry_.Register(e), 1);
  }
  int RouteAcross() {
    p1_->ClearStops();
    p1_->SetRouteType(ROUTE_POINT_TO_POINT);
    EXPECT_EQ(p1_->AppendStop(n1_->NodeStop(a1_)), PATH_OK);
    EXPECT_EQ(p1_->AppendStop(n2_->NodeStop(c2_)), PATH_OK);
    return p1_->ComputeRoute(PlainParams(), 0, nullptr);
  }

  TempDir dir_;
  CNetDBList registry_;
  std::unique_ptr<RouteNet> n1_, n2_, n3_;
  std::unique_ptr<CPath> p1_, p2_, p3_;
  NetworkEntry e1_, e2_, e3_;
  uint32_t a1_, b1_, c1_, a2_, b2_, c2_, x3_, y3_;
};

TEST_F(MultiNetTest, RouteCrossesTheHyperlinkOnceAtNoCost) {
  ASSERT_EQ(RouteAcross(), PATH_OK);
  EXPECT_EQ(LegNodeIds(*p1_, 0), (std::vector<uint32_t>{a1_, b1_, c1_, a2_, b2_, c2_}));
  std::vector<uint32_t> nets;
  for (uint32_t key : p1_->legNodes(0)) nets.push_back(KeyNet(key));
  EXPECT_EQ(nets, (std::vector<uint32_t>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(p1_->legTimes(0), (std::vector<int32_t>{0, 100, 200, 200, 300, 400}));
  EXPECT_EQ(p1_->legSlots(0)[3], 6);  // reached through its first hyperlink
  EXPECT_EQ(p1_->GetArrivalTime() - p1_->departureTime(), 400u);
  EXPECT_EQ(p1_->GetRouteLength(), 4000u);
  EXPECT_EQ(p2_->drivenBy(), p1_.get());
  // The third network holds no stop: its link is never followed.
  ASSERT_EQ(p1_->networks().size(), 2u);
  for (const LinkEnd& e : p1_->linkEnds()) {
    if (e.otherNetworkId == n3_->id()) {
      EXPECT_EQ(e.otherIndex, kNoNetworkIndex);
    }
  }

  std::vector<RouteStep> rows;
  std::vector<uint32_t> first;
  ASSERT_EQ(p1_->BuildItinerary(&rows, &first), 7);  // the near side of the link gets no row
  EXPECT_EQ(rows[3].stepNetwork, 1);
  EXPECT_EQ(rows[3].stepTurn, 0u);
  EXPECT_EQ(rows[3].stepTime, 200u);
  EXPECT_EQ(rows[2].stepNetwork, 0);
  EXPECT_EQ(rows.back().stepLength, 4000u);
}

TEST_F(MultiNetTest, ReleasingTheDriverReleasesTheDrivenRoute) {
  ASSERT_EQ(RouteAcross(), PATH_OK);
  ASSERT_EQ(p2_->drivenBy(), p1_.get());
  p1_->DropResults(false);
  EXPECT_EQ(p2_->drivenBy(), nullptr);
  EXPECT_FALSE(p1_->routeDone());
}

TEST_F(MultiNetTest, ARouteObjectGoingAwayDropsTheRoutesThatUseIt) {
  ASSERT_EQ(RouteAcross(), PATH_OK);
  ASSERT_TRUE(p1_->routeDone());
  registry_.Unregister(e2_.slot_id);
  p2_.reset();
  EXPECT_FALSE(p1_->routeDone());
  EXPECT_TRUE(p1_->networks().empty());
  // Stops of the departed network no longer validate.
  EXPECT_EQ(p1_->AppendStop(n2_->NodeStop(c2_)), PATH_NO_SUCH_NETWORK);
}

TEST_F(MultiNetTest, ACircuitInAnotherNetworkUsesThatNetworksStoresAndFolder) {
  // Every stop in the second network: its route object holds the labels,
  // whether the searches run at once or (with an observer) one by one.
  std::vector<std::vector<uint32_t>> legs[2];
  for (const bool one_by_one : {false, true}) {
    p1_->ClearStops();
    p1_->SetRouteType(ROUTE_CIRCUIT);
    for (uint32_t n : {a2_, c2_, b2_}) ASSERT_EQ(p1_->AppendStop(n2_->NodeStop(n)), PATH_OK);
    p1_->SetSettleObserver(one_by_one ? std::function<void(uint32_t)>([](uint32_t) {}) : nullptr);
    ASSERT_EQ(p1_->ComputeRoute(PlainParams(), 0, nullptr), PATH_OK) << one_by_one;
    EXPECT_EQ(p1_->GetArrivalTime() - p1_->departureTime(), 400u);
    for (uint16_t leg = 0; leg < p1_->GetLegCount(); ++leg) legs[one_by_one].push_back(LegNodeIds(*p1_, leg));
  }
  p1_->SetSettleObserver(nullptr);
  EXPECT_EQ(legs[0], legs[1]);
  EXPECT_EQ(legs[0].size(), 3u);
}

}  // namespace
}  // namespace tebin
