// The network integrity check: a clean sample network, then one damaged
// by hand with each kind of error, a stop half-way, and proof that the
// check writes nothing.
#include <gtest/gtest.h>

#include "netdb/db/result_codes.h"
#include "netdb/names/net_check.h"
#include "tests/netdb/names_fixture.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

using names_test::SampleNet;

class NetCheckTest : public ::testing::Test, public SampleNet {
 protected:
  static std::array<bool, kCheckKinds> All() {
    std::array<bool, kCheckKinds> all;
    all.fill(true);
    return all;
  }
  uint32_t CountOf(const NetCheck& check, int tab, int code) {
    for (const CheckErrorKind& k : check.lists()[tab].kinds) {
      if (k.code == code) return k.count;
    }
    ADD_FAILURE() << "no row " << code << " on tab " << tab;
    return 0;
  }
};

// Stops once it has been asked `limit` times.
class StopAfter : public ProgressSink {
 public:
  explicit StopAfter(int limit) : limit_(limit) {}
  void Begin(int32_t, const std::string&) override {}
  void Step(int32_t) override {}
  void End() override {}
  bool Cancelled() override { return ++asked_ > limit_; }

 private:
  int limit_;
  int asked_ = 0;
};

TEST_F(NetCheckTest, CleanNetworkHasNoErrors) {
  NetCheck check;
  int tabs_started = 0;
  NetCheck::Observer observer;
  observer.tab_started = [&tabs_started](int) { ++tabs_started; };
  EXPECT_EQ(check.Run(db(), All(), observer, NullProgress()), NetCheck::Result::kClean);
  EXPECT_EQ(check.total(), 0u);
  EXPECT_EQ(tabs_started, kCheckKinds);
  for (const CheckList& list : check.lists()) {
    for (const CheckErrorKind& k : list.kinds) EXPECT_EQ(k.count, 0u) << list.title << ": " << k.text;
  }
  EXPECT_EQ(NetCheck::ResultMessage(NetCheck::Result::kClean), 63267u);
}

TEST_F(NetCheckTest, NothingChosenIsClean) {
  NetCheck check;
  std::array<bool, kCheckKinds> none{};
  EXPECT_EQ(check.Run(db(), none, {}, NullProgress()), NetCheck::Result::kClean);
}

TEST_F(NetCheckTest, DamagedNetworkReportsEachKind) {
  const auto& n = ids();
  // Node: a slot names a segment that does not exist.
  NodeRecord node;
  ASSERT_EQ(db().GetNode(n.nodes[0], &node), 0);
  node.segments[3] = 99999;
  ASSERT_EQ(db().nodes().WriteRecord(node.id, &node), 0);
  // Segment: its street deleted without the usage check.
  ASSERT_EQ(db().DeleteStreet(n.streets.strasse, false), 0);  // segment 7
  // Segment: a bad way.
  SegmentRecord seg;
  ASSERT_EQ(db().GetSegment(n.segments[1], &seg), 0);
  seg.class_byte = static_cast<uint8_t>((seg.class_byte & ~0x0C) | 0x0C);
  ASSERT_EQ(db().segments().WriteRecord(seg.id, &seg), 0);
  // Shape point: next points past every point.
  ASSERT_EQ(db().GetSegment(n.segments[0], &seg), 0);
  SegPointRecord point;
  ASSERT_EQ(db().GetSegPoint(seg.point_id, &point), 0);
  point.next = 99999;
  ASSERT_EQ(db().points().WriteRecord(point.id, &point), 0);
  // Street: empty name.
  StreetRecord street;
  ASSERT_EQ(db().GetStreet(n.streets.vico_lungo, &street), 0);
  street.name.clear();
  ASSERT_EQ(db().streets().WriteRecord(street.id, &street), 0);
  // Town: level out of range.
  TownRecord town;
  ASSERT_EQ(db().GetTown(n.town_sesto, &town), 0);
  town.level = 9;
  ASSERT_EQ(db().towns().WriteRecord(town.id, &town), 0);
  // Node index: node 1 listed a second time in another cell, a bogus id,
  // and node 2 taken out of its cell.
  CNodeTable& nodes = db().nodes();
  const uint32_t cell1 = db().GetCellIndex(nodes.GetLongitude(n.nodes[0]), nodes.GetLatitude(n.nodes[0]));
  const uint32_t other = cell1 + 1 < db().GetCellCount() ? cell1 + 1 : cell1 - 1;
  ASSERT_EQ(nodes.AddToCell(other, n.nodes[0], 0), 0);
  ASSERT_EQ(nodes.AddToCell(other, 99999, 0), 0);
  ASSERT_EQ(db().RemoveNodeFromCell(n.nodes[2]), 0);
  const uint32_t modified = db().ModifiedFlags();

  NetCheck check;
  EXPECT_EQ(check.Run(db(), All(), {}, NullProgress()), NetCheck::Result::kCorrupt);
  EXPECT_EQ(CountOf(check, 1, DBERR_BAD_SEGMENT_ID), 1u);
  EXPECT_EQ(CountOf(check, 2, DBERR_BAD_STREET_ID), 1u);
  EXPECT_EQ(CountOf(check, 2, DBERR_BAD_WAY), 1u);
  EXPECT_EQ(CountOf(check, 3, DBERR_BAD_POINT_ID), 1u);
  EXPECT_EQ(CountOf(check, 4, DBERR_EMPTY_NAME), 1u);
  EXPECT_EQ(CountOf(check, 6, DBERR_BAD_TOWN_LEVEL), 1u);
  EXPECT_EQ(CountOf(check, kNodeIndexTab, kIndexBadNode), 1u);
  // The second listing of node 1 is either the wrong cell or the repeat,
  // by which cell comes first; together they are one error more.
  EXPECT_EQ(CountOf(check, kNodeIndexTab, kIndexNodeTwice) + CountOf(check, kNodeIndexTab, kIndexWrongCell), 1u);
  EXPECT_EQ(CountOf(check, kNodeIndexTab, kIndexNodeUnused), 1u);
  // The summary sums each tab.
  const auto& summary = check.lists()[0].kinds;
  EXPECT_EQ(summary[0].count, 1u);
  EXPECT_EQ(summary[1].count, 2u);
  EXPECT_EQ(summary[3].count, 1u);
  EXPECT_EQ(summary[10].count, 3u);
  EXPECT_EQ(check.total(), 9u);
  // Read only.
  EXPECT_EQ(db().ModifiedFlags(), modified);
  EXPECT_EQ(db().nodes().ListCount(other) >= 2, true);

  // A second run starts from 0.
  EXPECT_EQ(check.Run(db(), All(), {}, NullProgress()), NetCheck::Result::kCorrupt);
  EXPECT_EQ(check.total(), 9u);
}

TEST_F(NetCheckTest, StopKeepsWhatWasCounted) {
  ASSERT_EQ(db().DeleteStreet(ids().streets.strasse, false), 0);
  NodeRecord node;
  ASSERT_EQ(db().GetNode(ids().nodes[0], &node), 0);
  node.segments[3] = 99999;
  ASSERT_EQ(db().nodes().WriteRecord(node.id, &node), 0);
  // 16 nodes, then a few segments: the segment pass stops before segment 8.
  NetCheck check;
  StopAfter stop(16 + 3);
  EXPECT_EQ(check.Run(db(), All(), {}, stop), NetCheck::Result::kCancelled);
  EXPECT_EQ(check.lists()[0].kinds[0].count, 1u);  // nodes complete
  EXPECT_EQ(check.lists()[0].kinds[1].count, 0u);  // segment 8 not reached
  EXPECT_EQ(NetCheck::ResultMessage(NetCheck::Result::kCancelled), 63266u);
}

}  // namespace
}  // namespace tebin
