// The registry of open networks and the hyperlinks between them.
#include <gtest/gtest.h>

#include "netdb/db/net_db.h"
#include "netdb/db/net_db_list.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

using testing::OpenNetwork;
using testing::ReadFile;
using testing::SampleNetwork;
using testing::TempDir;
using testing::WriteFile;

class FakeRoute : public HyperLinkRouteClient {
 public:
  void CollectHyperLinks() override { ++collected; }
  void ReleaseIfDrivenBy(HyperLinkRouteClient* other) override { released_by = other; }
  int collected = 0;
  HyperLinkRouteClient* released_by = nullptr;
};

class FakeData : public HyperLinkBuilder {
 public:
  void CompleteHyperlink(const HyperLinkEnd& end) override { got = end; }
  HyperLinkEnd got;
};

TEST(Registry, SlotIdsAreReusedOldestFirst) {
  CNetDBList list;
  NetworkEntry e[5];
  for (int i = 0; i < 3; ++i) ASSERT_EQ(list.Register(&e[i]), 1);
  EXPECT_EQ(e[0].slot_id, 1);
  EXPECT_EQ(e[1].slot_id, 2);
  EXPECT_EQ(e[2].slot_id, 3);
  ASSERT_EQ(list.Unregister(2), 1);
  ASSERT_EQ(list.Register(&e[3]), 1);
  EXPECT_EQ(e[3].slot_id, 2);
  ASSERT_EQ(list.Unregister(1), 1);
  ASSERT_EQ(list.Unregister(3), 1);
  ASSERT_EQ(list.Register(&e[4]), 1);
  EXPECT_EQ(e[4].slot_id, 1);
  NetworkEntry f;
  ASSERT_EQ(list.Register(&f), 1);
  EXPECT_EQ(f.slot_id, 3);
  EXPECT_EQ(list.FindByNetworkId(42), nullptr);
}

TEST(Registry, LinkEndsPairAcrossNetworksOnly) {
  CNetDBList list;
  EXPECT_EQ(list.SetLinkEnd({4, 1, 1, 1}), 0);
  EXPECT_EQ(list.SetLinkEnd({4, 2, 2, 2}), 0);
  EXPECT_EQ(list.pending_first(), (HyperLinkEnd{4, 2, 2, 2}));
  EXPECT_EQ(list.SetLinkEnd({7, 3, 3, 3}), 1);
  EXPECT_EQ(list.pending_second(), (HyperLinkEnd{7, 3, 3, 3}));
}

class TwoNetworks : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = testing::BuildSampleNetwork(dir_a_.path(), 12);
    b_ = testing::BuildSampleNetwork(dir_b_.path(), 13);
  }
  TempDir dir_a_, dir_b_;
  SampleNetwork a_, b_;
};

TEST_F(TwoNetworks, RegisteringBringsInThePartnersLinks) {
  CNetDB net_a, net_b;
  // Network 12 holds a link from its node 5 towards a position in 13.
  CNetDB probe;
  ASSERT_EQ(OpenNetwork(&probe, b_), 0);
  const uint32_t target = b_.nodes[4];
  const int32_t x = probe.nodes().GetLongitude(target) + 30;
  const int32_t y = probe.nodes().GetLatitude(target) - 30;
  probe.Close();
  WriteFile(a_.main + "hyplinks.dat", "12,100,200," + std::to_string(a_.nodes[0]) + ",13," + std::to_string(x) +
                                          "," + std::to_string(y) + ",0\r\n");
  ASSERT_EQ(OpenNetwork(&net_a, a_), 0);
  ASSERT_EQ(net_a.hyperlinks().size(), 1u);

  CNetDBList list;
  FakeRoute route_a, route_b;
  NetworkEntry ea{0, nullptr, nullptr, &net_a, &route_a};
  ASSERT_EQ(list.Register(&ea), 1);
  EXPECT_EQ(route_a.collected, 1);
  ASSERT_EQ(OpenNetwork(&net_b, b_), 0);
  EXPECT_TRUE(net_b.hyperlinks().empty());
  NetworkEntry eb{0, nullptr, nullptr, &net_b, &route_b};
  ASSERT_EQ(list.Register(&eb), 1);
  EXPECT_EQ(route_a.collected, 2);
  EXPECT_EQ(route_b.collected, 1);

  ASSERT_EQ(net_b.hyperlinks().size(), 1u);
  const HyperLink& mirrored = net_b.hyperlinks()[0];
  EXPECT_EQ(mirrored.first, (HyperLinkEnd{13, x, y, target}));
  EXPECT_EQ(mirrored.second, (HyperLinkEnd{12, 100, 200, a_.nodes[0]}));
  EXPECT_EQ(net_a.hyperlinks()[0].second.node_id, target);
  // A second refresh adds nothing: 13 now has links towards 12.
  net_b.RefreshHyperLinks(list);
  EXPECT_EQ(net_b.hyperlinks().size(), 1u);

  EXPECT_EQ(list.FindByNetworkId(13)->net, &net_b);
  EXPECT_EQ(list.FindByPath(&route_a)->net, &net_a);
  list.ReleaseOtherPaths(&route_a);
  EXPECT_EQ(route_b.released_by, &route_a);
  EXPECT_EQ(route_a.released_by, nullptr);

  // Closing writes each network's links.
  ASSERT_EQ(list.Unregister(eb.slot_id), 1);
  ASSERT_EQ(net_b.Close(), 0);
  EXPECT_EQ(ReadFile(b_.main + "hyplinks.dat"),
            "13," + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(target) + ",12,100,200," +
                std::to_string(a_.nodes[0]) + "\r\n");
}

TEST_F(TwoNetworks, CommitHandsEachDataObjectTheOtherEnd) {
  CNetDB net_a, net_b;
  ASSERT_EQ(OpenNetwork(&net_a, a_), 0);
  ASSERT_EQ(OpenNetwork(&net_b, b_), 0);
  CNetDBList list;
  FakeData data_a, data_b;
  NetworkEntry ea{0, nullptr, &data_a, &net_a, nullptr};
  NetworkEntry eb{0, nullptr, &data_b, &net_b, nullptr};
  list.Register(&ea);
  list.Register(&eb);
  ASSERT_EQ(list.SetLinkEnd({12, 1, 2, 3}), 0);
  ASSERT_EQ(list.SetLinkEnd({13, 4, 5, 6}), 1);
  list.CommitLink();
  EXPECT_EQ(data_a.got, (HyperLinkEnd{13, 4, 5, 6}));
  EXPECT_EQ(data_b.got, (HyperLinkEnd{12, 1, 2, 3}));
  EXPECT_EQ(list.pending_first(), HyperLinkEnd{});
}

}  // namespace
}  // namespace tebin
