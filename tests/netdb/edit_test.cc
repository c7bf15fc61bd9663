// Topology editing: slot and sign rules, adds with their clean-up, splits,
// joins, merges, reversal, legs and deletes, each round-tripped through a
// save and reopen, and every multi-step edit under injected failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "netdb/edit/edit_journal.h"
#include "netdb/edit/topology.h"
#include "netdb/measure/measures.h"
#include "tests/netdb/netgeo_fixture.h"

namespace tebin {
namespace {

using netgeo_test::DumpGraph;
using netgeo_test::GraphDump;
using netgeo_test::ScratchNet;
using SegmentOptions = testing::NetworkBuilder::SegmentOptions;

constexpr int32_t X = 33100000;
constexpr int32_t Y = 163650000;

class EditTest : public ::testing::Test {
 protected:
  explicit EditTest(uint8_t scala = 0) : net_(scala), b_(net_.builder()) {}

  CNetDB& db() { return net_.db(); }
  // A node `i` steps east of the origin; with a zone it is never joined away.
  uint32_t Node(int i, bool zoned = false, int north = 0) {
    return b_.Node(X + 10000 * i, Y + 10000 * north, zoned ? zone_ : 0);
  }
  uint32_t Seg(uint32_t a, uint32_t c, std::vector<GeoPoint> shape = {}, uint8_t way = WAY_BOTH) {
    SegmentOptions options;
    options.level = 4;
    options.way = way;
    options.shape = std::move(shape);
    return b_.Segment(a, c, options);
  }
  SegmentRecord Record(uint32_t s) {
    SegmentRecord r;
    db().GetSegment(s, &r);
    return r;
  }
  std::vector<uint32_t> Chain(uint32_t s) {
    std::vector<SegPointRecord> p;
    db().GetSegmentPoints(s, &p);
    std::vector<uint32_t> ids;
    for (const auto& x : p) ids.push_back(x.id);
    return ids;
  }
  // Saves, reopens and checks that the graph reads back as it was.
  void ExpectSurvivesReopen() {
    const GraphDump before = DumpGraph(db());
    net_.Reopen(true);
    EXPECT_EQ(DumpGraph(db()), before);
  }
  void SetUp() override {
    const uint16_t nation = b_.Nation("Italia");
    const uint16_t state = b_.State("Italia", nation);
    const uint16_t shire = b_.Shire("Milano", MakeZoneRef(state, ZONE_STATE), "MI");
    zone_ = MakeZoneRef(b_.Town("Milano", shire, X, Y), ZONE_TOWN);
  }

  ScratchNet net_;
  testing::NetworkBuilder b_;
  ZoneRef zone_ = 0;
};

// Runs `op` failing at its first, second, ... change until it completes;
// every failed run must leave the graph exactly as it was.
void ExpectAtomic(CNetDB& db, const std::function<int()>& op) {
  for (int k = 1; k < 500; ++k) {
    const GraphDump before = DumpGraph(db);
    int count = 0;
    EditJournal::SetFaultHook([&] { return ++count == k; });
    const int rc = op();
    EditJournal::SetFaultHook(nullptr);
    if (count < k) {
      EXPECT_EQ(rc, 0) << "without a fault";
      EXPECT_GT(k, 1) << "the operation changed nothing";
      return;
    }
    EXPECT_NE(rc, 0) << "fault at change " << k;
    ASSERT_EQ(DumpGraph(db), before) << "fault at change " << k;
  }
  ADD_FAILURE() << "did not complete";
}

// ---- Slots and signs ----------------------------------------------------------------

TEST_F(EditTest, AddingBetweenFullNodesChangesNothing) {
  const uint32_t a = Node(0, true), c = Node(1, true);
  for (int i = 0; i < 6; ++i) {
    Seg(a, Node(2 + i, true, 1));
    Seg(c, Node(2 + i, true, 2));
  }
  const GraphDump before = DumpGraph(db());
  SegmentRecord r = Record(db().nodes().GetSegment(a, 0));
  r.id = 0;
  r.node1 = a;
  r.node2 = c;
  r.point_id = 0;
  EXPECT_EQ(AddSegment(db(), &r), DBERR_NODE_FULL);
  EXPECT_EQ(DumpGraph(db()), before);
  EXPECT_EQ(GetFreeSlot(db(), a), kNodeSlots);
}

TEST_F(EditTest, TrafficLightBelongsToTheWholeNode) {
  const uint32_t n = Node(0, true);
  for (int i = 1; i <= 3; ++i) Seg(n, Node(i, true, 1));
  ASSERT_EQ(SetNodeSign(db(), n, 1, SIGN_TRAFFIC_LIGHTS), 0);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(db().nodes().GetSign(n, s), SIGN_TRAFFIC_LIGHTS);
  EXPECT_EQ(db().nodes().GetSign(n, 3), 0);
  ASSERT_EQ(SetNodeSign(db(), n, 2, SIGN_GIVE_WAY), 0);
  EXPECT_EQ(db().nodes().GetSign(n, 0), 0);
  EXPECT_EQ(db().nodes().GetSign(n, 1), 0);
  EXPECT_EQ(db().nodes().GetSign(n, 2), SIGN_GIVE_WAY);
  EXPECT_EQ(CountSegments(db(), n), 3);
  EXPECT_EQ(GetSingleSegment(db(), n), 0u);
}

TEST_F(EditTest, AddedSegmentWithSignsAndTurnTimes) {
  const uint32_t c = Node(0, true);
  const uint32_t west = Node(-1, true), north = Node(0, true, 1), east = Node(1, true);
  const uint32_t sw = Seg(west, c), sn = Seg(c, north);
  SegmentInfo info;
  info.segment = Record(sw);
  info.segment.id = 0;
  info.segment.node1 = c;
  info.segment.node2 = east;
  info.sign1 = SIGN_STOP;
  // Arriving at c from the east (westwards): west is straight on, north a
  // right turn, then the free slots.
  const uint8_t times[5] = {7, 9, 0, 0, 0};
  std::copy(times, times + 5, info.times1);
  ASSERT_EQ(AddSegment(db(), &info.segment, &info), 0);
  const uint32_t se = info.segment.id;
  EXPECT_EQ(db().nodes().GetSign(c, 2), SIGN_STOP);
  EXPECT_EQ(db().nodes().GetTurnTime(c, 2, 0), 7);  // into the west segment: straight on
  EXPECT_EQ(db().nodes().GetTurnTime(c, 2, 1), 9);  // into the north segment: right
  SegmentInfo read;
  ASSERT_EQ(GetSegmentInfo(db(), se, &read), 0);
  EXPECT_EQ(read.sign1, SIGN_STOP);
  EXPECT_EQ(read.times1[0], 7);
  EXPECT_EQ(read.times1[1], 9);
  (void)sn;
  ExpectSurvivesReopen();
}

// ---- Clean-up joins -------------------------------------------------------------------

TEST_F(EditTest, ContinuingAnEqualDeadEndJoinsThroughTheBareNode) {
  const uint32_t a = Node(0), m = Node(1), c = Node(2);
  const uint32_t s = Seg(a, m);
  SegmentRecord r = Record(s);
  r.id = 0;
  r.node1 = m;
  r.node2 = c;
  ASSERT_EQ(AddSegment(db(), &r), 0);
  EXPECT_EQ(db().LiveCount(kSegmentKind), 1u);
  EXPECT_FALSE(db().IsValidNodeId(m));
  const SegmentRecord joined = Record(s);
  EXPECT_EQ(joined.node1, a);
  EXPECT_EQ(joined.node2, c);
  const std::vector<uint32_t> chain = Chain(s);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(db().points().GetLongitude(chain[0]), X + 10000);
  EXPECT_EQ(db().nodes().GetSegment(c, 0), s);
  ExpectSurvivesReopen();
}

class InternationalEditTest : public EditTest {
 protected:
  InternationalEditTest() : EditTest(2) {}
};

TEST_F(InternationalEditTest, NoJoinsInInternationalNetworks) {
  const uint32_t a = Node(0), m = Node(1), c = Node(2);
  SegmentRecord r = Record(Seg(a, m));
  r.id = 0;
  r.node1 = m;
  r.node2 = c;
  ASSERT_EQ(AddSegment(db(), &r), 0);
  EXPECT_EQ(db().LiveCount(kSegmentKind), 2u);
  EXPECT_TRUE(db().IsValidNodeId(m));
}

TEST_F(EditTest, DissolveNeverMakesALoop) {
  const uint32_t a = Node(0), m = Node(1), c = Node(2, false, 1);
  Seg(a, m);
  Seg(m, a, {{X + 5000, Y + 5000}});
  EXPECT_FALSE(DissolveNode(db(), m));
  EXPECT_EQ(db().LiveCount(kSegmentKind), 2u);
  (void)c;
}

// ---- Split, join, reverse, legs ---------------------------------------------------------

TEST_F(EditTest, SplitAtTheMiddlePointOfThree) {
  const uint32_t a = Node(0, true), c = Node(4, true);
  const uint32_t other = Seg(c, Node(5, true));
  const uint32_t s = Seg(a, c, {{X + 10000, Y + 100}, {X + 20000, Y + 200}, {X + 30000, Y + 300}});
  const std::vector<uint32_t> before = Chain(s);
  const int slot_at_c = 1;
  ASSERT_EQ(db().nodes().GetSegment(c, slot_at_c), s);
  uint32_t n = 0, m = 0;
  ASSERT_EQ(SplitSegmentAtPoint(db(), s, before[1], &n, &m), 0);
  EXPECT_EQ(Chain(s), std::vector<uint32_t>{before[0]});
  EXPECT_EQ(Chain(n), std::vector<uint32_t>{before[2]});
  EXPECT_EQ(Record(s).node2, m);
  EXPECT_EQ(Record(n).node1, m);
  EXPECT_EQ(Record(n).node2, c);
  EXPECT_EQ(db().nodes().GetSegment(c, slot_at_c), n);
  EXPECT_EQ(db().nodes().GetLongitude(m), X + 20000);
  EXPECT_EQ(db().nodes().GetLatitude(m), Y + 200);
  EXPECT_FALSE(db().points().Exists(before[1]));
  (void)other;
  ExpectSurvivesReopen();
  // Joining at the new node gives the chain back (with a new middle point).
  uint32_t remaining = 0, point = 0;
  ASSERT_EQ(JoinAtNode(db(), m, &remaining, &point), 0);
  EXPECT_EQ(remaining, s);
  EXPECT_EQ(Chain(s), (std::vector<uint32_t>{before[0], point, before[2]}));
  EXPECT_EQ(Record(s).node2, c);
  EXPECT_EQ(db().nodes().GetSegment(c, slot_at_c), s);
  EXPECT_FALSE(db().IsValidNodeId(m));
  ExpectSurvivesReopen();
}

TEST_F(EditTest, ReverseSwapsEndsWaySlopeAndChain) {
  const uint32_t a = Node(0, true), c = Node(3, true);
  const uint32_t s = Seg(a, c, {{X + 10000, Y}, {X + 20000, Y}}, WAY_TO_END);
  SegmentRecord r = Record(s);
  r.slope = 5;
  db().segments().WriteRecord(s, &r);
  const std::vector<uint32_t> chain = Chain(s);
  ASSERT_TRUE(ReverseSegment(db(), s));
  r = Record(s);
  EXPECT_EQ(r.node1, c);
  EXPECT_EQ(r.node2, a);
  EXPECT_EQ(ClassWay(r.class_byte), WAY_TO_START);
  EXPECT_EQ(static_cast<int8_t>(r.slope), -5);
  EXPECT_EQ(Chain(s), (std::vector<uint32_t>{chain[1], chain[0]}));
  ExpectSurvivesReopen();
}

TEST_F(EditTest, DeleteFirstLegLeavesTheRestFromTheNewNode) {
  const uint32_t a = Node(0, true), c = Node(2, true);
  Seg(a, Node(0, true, 1));
  const uint32_t s = Seg(a, c, {{X + 10000, Y + 500}});
  ASSERT_EQ(DeleteLeg(db(), s, 0), 0);
  EXPECT_FALSE(db().IsValidSegmentId(s));
  ASSERT_EQ(db().LiveCount(kSegmentKind), 2u);
  // The rest runs from the new node at the old point to c.
  const uint32_t rest = db().nodes().GetSegment(c, 0);
  const SegmentRecord r = Record(rest);
  EXPECT_EQ(r.node2, c);
  EXPECT_EQ(db().nodes().GetLongitude(r.node1), X + 10000);
  EXPECT_EQ(r.point_id, 0u);
  EXPECT_EQ(CountSegments(db(), a), 1);
  ExpectSurvivesReopen();
}

TEST_F(EditTest, ModifyLegGivesTheMiddleLegItsOwnAttributes) {
  const uint32_t a = Node(0, true), c = Node(4, true);
  const uint32_t s = Seg(a, c, {{X + 10000, Y}, {X + 20000, Y}, {X + 30000, Y}});
  const std::vector<uint32_t> chain = Chain(s);
  SegmentRecord attributes = Record(s);
  attributes.class_byte = MakeClassByte(3, WAY_TO_END, 9);
  ASSERT_EQ(ModifyLeg(db(), attributes, chain[0], nullptr), 0);
  // s, the leg and the rest.
  EXPECT_EQ(db().LiveCount(kSegmentKind), 3u);
  int levels9 = 0;
  for (uint32_t id = 1; id <= db().LastId(kSegmentKind); ++id) {
    if (!db().IsValidSegmentId(id) || db().segments().GetLevel(id) != 9) continue;
    ++levels9;
    EXPECT_EQ(db().segments().GetPointId(id), 0u);
    EXPECT_EQ(db().nodes().GetLongitude(db().segments().GetNode1(id)), X + 10000);
    EXPECT_EQ(db().nodes().GetLongitude(db().segments().GetNode2(id)), X + 20000);
  }
  EXPECT_EQ(levels9, 1);
  ExpectSurvivesReopen();
}

// ---- Lengths and times of cut and joined pieces -----------------------------------------

// A leg cut out of a segment whose flags leave its length and times as
// stored: the pieces share them out in proportion to their measured
// lengths. Automatic ones are measured as for every other edit.
struct LegCase {
  const char* name;
  int after;    // chain index of the point the leg starts at; -1: the first leg
  bool remove;  // DeleteLeg instead of ModifyLeg
  uint8_t way;  // the leg's new way; WAY_BOTH leaves it equal to the rest
  uint8_t flags;
  uint32_t length = 1000;  // stored, not measured (about 2.2 km)
  uint32_t seconds = 100;
  std::vector<int> points = {1, 3, 6};  // the shape points, in steps east of the first node (of ten)
};

void PrintTo(const LegCase& c, std::ostream* os) { *os << c.name; }

class LegShareTest : public EditTest, public ::testing::WithParamInterface<LegCase> {
 protected:
  // Walking the pieces from `start`, the length and times up to each cut
  // are the whole's share of the way to it, rounded: a piece rounded on its
  // own would move every cut after it.
  void ExpectCutsKeepTheirShare(uint32_t start, const SegmentRecord& whole) {
    std::vector<SegmentRecord> pieces;
    double measured_sum = 0;
    for (uint32_t id = 1; id <= db().LastId(kSegmentKind); ++id) {
      if (!db().IsValidSegmentId(id)) continue;
      pieces.push_back(Record(id));
      pieces.back().id = id;
      measured_sum += MeasureSegmentLength(db(), id);
    }
    uint32_t at = start;
    double way = 0;
    uint64_t length = 0;
    uint64_t times[kTimeRows][kTimeColumns] = {};
    for (size_t n = 0; n < pieces.size(); ++n) {
      const auto next =
          std::find_if(pieces.begin(), pieces.end(), [at](const SegmentRecord& p) { return p.node1 == at; });
      ASSERT_NE(next, pieces.end()) << "no piece from node " << at;
      SCOPED_TRACE(::testing::Message() << "the cut at the end of piece " << next->id);
      way += MeasureSegmentLength(db(), next->id);
      length += next->length;
      EXPECT_EQ(length, Rounded(whole.length, way / measured_sum));
      for (int row = 0; row < db().time_rows(); ++row) {
        for (int col = 0; col < db().time_columns(); ++col) {
          times[row][col] += next->times[row][col];
          EXPECT_EQ(times[row][col], Rounded(whole.times[row][col], way / measured_sum)) << row << col;
        }
      }
      at = next->node2;
    }
  }
  static uint64_t Rounded(uint32_t total, double share) { return static_cast<uint64_t>(std::llround(total * share)); }
};

TEST_P(LegShareTest, PiecesShareTheSegmentsLengthAndTimes) {
  const LegCase& c = GetParam();
  const uint32_t a = Node(0, true), e = Node(10, true);
  SegmentOptions options;
  options.level = 4;
  options.length = c.length;
  options.seconds = c.seconds;
  options.flags = c.flags;
  for (int step : c.points) options.shape.push_back({X + 10000 * step, Y});
  const uint32_t s = b_.Segment(a, e, options);
  const SegmentRecord whole = Record(s);
  const double measured_whole = MeasureSegmentLength(db(), s);
  const uint32_t point = c.after < 0 ? 0 : Chain(s)[static_cast<size_t>(c.after)];
  if (c.remove) {
    ASSERT_EQ(DeleteLeg(db(), s, point), 0);
  } else {
    SegmentRecord attributes = whole;  // the caller's record is the whole segment's
    attributes.class_byte = MakeClassByte(3, c.way, 4);
    ASSERT_EQ(ModifyLeg(db(), attributes, point, nullptr), 0);
  }

  uint64_t length_sum = 0;
  uint64_t time_sum[kTimeRows][kTimeColumns] = {};
  int changed_way = 0;
  for (uint32_t id = 1; id <= db().LastId(kSegmentKind); ++id) {
    if (!db().IsValidSegmentId(id)) continue;
    const SegmentRecord piece = Record(id);
    const uint32_t measured = MeasureSegmentLength(db(), id);
    SCOPED_TRACE(::testing::Message() << "piece " << id << " of " << measured << " m");
    changed_way += ClassWay(piece.class_byte) != WAY_BOTH;
    length_sum += piece.length;
    for (int row = 0; row < kTimeRows; ++row)
      for (int col = 0; col < kTimeColumns; ++col) time_sum[row][col] += piece.times[row][col];
    if (c.flags & SEGF_AUTO_LENGTH) {
      EXPECT_EQ(piece.length, measured);
    } else {
      EXPECT_NEAR(piece.length, whole.length * measured / measured_whole, 2);
      for (int row = 0; row < db().time_rows(); ++row)
        for (int col = 0; col < db().time_columns(); ++col)
          EXPECT_NEAR(piece.times[row][col], whole.times[row][col] * measured / measured_whole, 2) << row << col;
    }
  }
  EXPECT_EQ(changed_way, c.way == WAY_BOTH ? 0 : 1);
  if (!c.remove && !(c.flags & SEGF_AUTO_LENGTH)) {
    EXPECT_EQ(length_sum, whole.length);
    for (int row = 0; row < kTimeRows; ++row)
      for (int col = 0; col < kTimeColumns; ++col) EXPECT_EQ(time_sum[row][col], whole.times[row][col]) << row << col;
    ExpectCutsKeepTheirShare(a, whole);
  }
  ExpectSurvivesReopen();
}

INSTANTIATE_TEST_SUITE_P(
    Legs, LegShareTest,
    ::testing::Values(LegCase{"FirstLeg", -1, false, WAY_TO_END, 0}, LegCase{"MiddleLeg", 0, false, WAY_TO_START, 0},
                      LegCase{"LastLeg", 2, false, WAY_TO_END, 0}, LegCase{"FirstLegDeleted", -1, true, WAY_BOTH, 0},
                      LegCase{"MiddleLegDeleted", 1, true, WAY_BOTH, 0},
                      LegCase{"MiddleLegUnchangedJoinsBack", 0, false, WAY_BOTH, 0},
                      LegCase{"MeasuredMiddleLeg", 0, false, WAY_TO_END, SEGF_AUTO_LENGTH | SEGF_AUTO_TIMES},
                      // Two pieces of one length, an odd length and odd times to share:
                      // one piece gets the half metre and second, never both.
                      LegCase{"FirstHalfOfAnOddLength", -1, false, WAY_TO_END, 0, 1001, 101, {5, 7, 8}},
                      LegCase{"LastHalfOfAnOddLength", 2, false, WAY_TO_END, 0, 1001, 101, {2, 4, 5}},
                      // Three pieces whose shares each round up: rounded alone they add to one more.
                      LegCase{"MiddleLegOfAnOddLength", 0, false, WAY_TO_START, 0, 998, 98}),
    [](const ::testing::TestParamInfo<LegCase>& info) { return std::string(info.param.name); });

// The joined segment stands for both: their stored lengths and times add up.
TEST_F(EditTest, JoiningAddsTheStoredLengthsAndTimesOfBothSegments) {
  const uint32_t a = Node(0, true), m = Node(1), c = Node(3, true);
  SegmentOptions options;
  options.level = 4;
  options.length = 300;
  options.seconds = 20;
  const uint32_t s0 = b_.Segment(a, m, options);
  options.length = 500;
  options.seconds = 30;
  const uint32_t s1 = b_.Segment(c, m, options);  // runs into the node: reversed by the join
  const SegmentRecord r0 = Record(s0), r1 = Record(s1);
  uint32_t remaining = 0;
  ASSERT_EQ(JoinAtNode(db(), m, &remaining, nullptr), 0);
  ASSERT_EQ(remaining, s0);
  const SegmentRecord joined = Record(s0);
  EXPECT_EQ(joined.length, 800u);
  for (int row = 0; row < db().time_rows(); ++row)
    for (int col = 0; col < db().time_columns(); ++col)
      EXPECT_EQ(joined.times[row][col], r0.times[row][col] + r1.times[row][col]) << row << col;
  ExpectSurvivesReopen();
}

// ---- Deletes and merges -------------------------------------------------------------------

TEST_F(EditTest, FullDeleteCleansUpTheEndNodes) {
  // a: only this segment (deleted with it); c: three others (stays).
  const uint32_t a = Node(0), c = Node(1, true);
  for (int i = 0; i < 3; ++i) Seg(c, Node(2 + i, true, 1));
  const uint32_t s = Seg(a, c, {{X + 5000, Y + 100}});
  const uint32_t point = Chain(s)[0];
  ASSERT_EQ(DeleteSegment(db(), s, true), 0);
  EXPECT_FALSE(db().IsValidNodeId(a));
  EXPECT_TRUE(db().IsValidNodeId(c));
  EXPECT_FALSE(db().points().Exists(point));
  EXPECT_EQ(CountSegments(db(), c), 3);
  // A bare node left with two equal segments is joined away.
  const uint32_t m = Node(6, false, 3), p = Node(7, true, 3), q = Node(5, true, 3), r = Node(6, true, 4);
  Seg(q, m);
  Seg(m, p);
  const uint32_t spur = Seg(m, r);
  ASSERT_EQ(DeleteSegment(db(), spur, true), 0);
  EXPECT_FALSE(db().IsValidNodeId(m));
  ExpectSurvivesReopen();
}

TEST_F(EditTest, DeleteNodeRefusesANodeWithSegments) {
  const uint32_t a = Node(0, true);
  Seg(a, Node(1, true));
  EXPECT_EQ(DeleteNode(db(), a), DBERR_USED_BY_SEGMENT);
  EXPECT_EQ(DeleteNode(db(), 999), DBERR_USED_BY_SEGMENT);
  const uint32_t lone = Node(3, true);
  EXPECT_EQ(DeleteNode(db(), lone), 0);
  EXPECT_FALSE(db().IsValidNodeId(lone));
}

TEST_F(EditTest, MergingFourAndThreeThroughTheJoiningSegmentGivesFive) {
  const uint32_t k = Node(0, true), r = Node(1, true);
  const uint32_t joining = Seg(k, r, {{X + 5000, Y + 300}, {X + 6000, Y + 400}});
  const std::vector<uint32_t> joining_points = Chain(joining);
  for (int i = 0; i < 3; ++i) Seg(k, Node(i, true, 1));
  for (int i = 0; i < 2; ++i) Seg(r, Node(i + 1, true, -1));
  ASSERT_EQ(MergeNodes(db(), k, r, joining), 0);
  EXPECT_EQ(CountSegments(db(), k), 5);
  EXPECT_FALSE(db().IsValidNodeId(r));
  EXPECT_FALSE(db().IsValidSegmentId(joining));
  // The joining segment's shape points went with it.
  for (uint32_t p : joining_points) EXPECT_FALSE(db().points().Exists(p));
  for (int slot = 0; slot < 5; ++slot) {
    const uint32_t s = db().nodes().GetSegment(k, slot);
    EXPECT_TRUE(db().segments().GetNode1(s) == k || db().segments().GetNode2(s) == k);
  }
  ExpectSurvivesReopen();
}

TEST_F(EditTest, MergingTooManyOrTheSameNode) {
  const uint32_t k = Node(0, true), r = Node(1, true);
  for (int i = 0; i < 4; ++i) Seg(k, Node(i, true, 1));
  for (int i = 0; i < 3; ++i) Seg(r, Node(i, true, -1));
  const GraphDump before = DumpGraph(db());
  EXPECT_EQ(MergeNodes(db(), k, r, 0), DBERR_NODE_FULL);
  EXPECT_EQ(DumpGraph(db()), before);
  // The same node: only the joining segment goes.
  const uint32_t loop = Seg(r, r, {{X + 10000, Y + 5000}, {X + 15000, Y + 5000}});
  ASSERT_EQ(MergeNodes(db(), r, r, loop), 0);
  EXPECT_FALSE(db().IsValidSegmentId(loop));
  EXPECT_EQ(CountSegments(db(), r), 3);
}

TEST_F(EditTest, MovingANodeRefreshesItsCellAndSegments) {
  const uint32_t a = Node(0, true), c = Node(1, true);
  SegmentOptions options;
  options.level = 4;
  options.flags = SEGF_AUTO_LENGTH | SEGF_AUTO_TIMES;
  const uint32_t s = b_.Segment(a, c, options);
  const uint32_t before = db().segments().GetLength(s);
  ASSERT_EQ(MoveNode(db(), c, X + 100000, Y + 100000), 0);
  EXPECT_GT(db().segments().GetLength(s), before);
  const uint16_t cell = db().GetCellIndex(X + 100000, Y + 100000);
  bool listed = false;
  for (uint32_t i = 0; i < db().nodes().ListCount(cell); ++i) listed |= db().nodes().GetListEntry(cell, i) == c;
  EXPECT_TRUE(listed);
  uint32_t point = 0;
  ASSERT_EQ(InsertSegPoint(db(), s, 0, X + 50000, Y + 50000, &point), 0);
  EXPECT_EQ(Chain(s), std::vector<uint32_t>{point});
  ASSERT_EQ(MoveSegPoint(db(), s, point, X + 50000, Y), 0);
  EXPECT_EQ(db().points().GetLatitude(point), Y);
  ExpectSurvivesReopen();
}

// ---- Atomicity under injected failures -----------------------------------------------------

TEST_F(EditTest, EveryMultiStepEditCompletesOrChangesNothing) {
  const uint32_t a = Node(0, true), c = Node(4, true), d = Node(5, true);
  const uint32_t s = Seg(a, c, {{X + 10000, Y}, {X + 20000, Y}, {X + 30000, Y}}, WAY_TO_END);
  Seg(c, d);
  Seg(a, Node(0, true, 1));
  ExpectAtomic(db(), [&] { return ReverseSegment(db(), s) ? 0 : 1; });
  const uint32_t p = Chain(s)[1];
  uint32_t n = 0, m = 0;
  ExpectAtomic(db(), [&] { return SplitSegmentAtPoint(db(), s, p, &n, &m); });
  ExpectAtomic(db(), [&] { return JoinAtNode(db(), m); });
  ExpectAtomic(db(), [&] { return DeleteLeg(db(), s, Chain(s)[0]); });
  // A join through the clean-up of an add.
  const uint32_t x = Node(7), y = Node(8), z = Node(9);
  SegmentRecord r = Record(Seg(x, y));
  r.id = 0;
  r.node1 = y;
  r.node2 = z;
  ExpectAtomic(db(), [&] {
    SegmentRecord copy = r;
    return AddSegment(db(), &copy);
  });
  const uint32_t k = Node(10, true), q = Node(11, true);
  const uint32_t joining = Seg(k, q, {{X + 105000, Y + 100}});
  Seg(q, Node(12, true));
  ExpectAtomic(db(), [&] { return MergeNodes(db(), k, q, joining); });
  ExpectSurvivesReopen();
}

// Ids handed out from the deletion list go back where they were taken,
// also when a deletion in between reused the place and its id was handed
// out again in the same edit.
TEST_F(EditTest, RollbackRestoresTheDeletionListAfterInterleavedReuse) {
  const uint32_t s1 = Seg(Node(0), Node(1)), s2 = Seg(Node(2), Node(3)), s3 = Seg(Node(4), Node(5));
  {
    EditJournal j(db());
    ASSERT_EQ(j.DeleteSegment(s1), 0);
    ASSERT_EQ(j.DeleteSegment(s2), 0);
    ASSERT_EQ(j.Finish(0), 0);
  }
  const GraphDump before = DumpGraph(db());
  {
    EditJournal j(db());
    EXPECT_EQ(j.NewId(kSegmentKind), s2);
    ASSERT_EQ(j.DeleteSegment(s3), 0);  // takes the place s2 left
    EXPECT_EQ(j.NewId(kSegmentKind), s3);
    EXPECT_EQ(j.NewId(kSegmentKind), s1);
    j.Rollback();
  }
  EXPECT_EQ(DumpGraph(db()), before);
  EXPECT_EQ(db().NewSegmentId(), s2);
  EXPECT_EQ(db().NewSegmentId(), s1);
}

TEST_F(EditTest, SplitWithNoNodeIdLeftChangesNothing) {
  const uint32_t a = Node(0, true), c = Node(3, true);
  const uint32_t s = Seg(a, c, {{X + 10000, Y}, {X + 20000, Y}});
  const SegmentRecord before = Record(s);
  const uint32_t segments = db().LastId(kSegmentKind);
  const uint32_t last_node = db().LastId(kNodeKind);
  db().mutable_header().LastID[kNodeKind] = 0xFFFFFFFFu;
  EXPECT_NE(SplitSegmentAtPoint(db(), s, Chain(s)[0], nullptr, nullptr), 0);
  EXPECT_EQ(db().LastId(kSegmentKind), segments);
  EXPECT_EQ(db().LastId(kNodeKind), 0xFFFFFFFFu);
  db().mutable_header().LastID[kNodeKind] = last_node;
  EXPECT_EQ(Record(s), before);
  EXPECT_EQ(Chain(s).size(), 2u);
}

}  // namespace
}  // namespace tebin
