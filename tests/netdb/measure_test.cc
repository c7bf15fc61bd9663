// Network measures: turn order and sectors, next turn, lengths, time tables
// and the partial measures of picked legs, on small hand-built networks.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/geo/geometry.h"
#include "netdb/measure/measures.h"
#include "tests/netdb/netgeo_fixture.h"

namespace tebin {
namespace {

using netgeo_test::ScratchNet;
using SegmentOptions = testing::NetworkBuilder::SegmentOptions;

constexpr int32_t X = 33100000;
constexpr int32_t Y = 163650000;

// A node at (X, Y) with exits in the given directions (degrees,
// counter-clockwise from east), 10,000 units long, added in that order.
struct Star {
  Star(ScratchNet& net, std::initializer_list<double> degrees, uint8_t level = 5) : b(net.builder()) {
    center = b.Node(X, Y);
    for (double d : degrees) {
      const double a = d * kPi / 180;
      const uint32_t far = b.Node(X + static_cast<int32_t>(std::lround(10000 * std::cos(a))),
                                  Y + static_cast<int32_t>(std::lround(10000 * std::sin(a))));
      SegmentOptions options;
      options.level = level;
      options.street = 0;
      arms.push_back(b.Segment(far, center, options));
    }
  }
  testing::NetworkBuilder b;
  uint32_t center = 0;
  std::vector<uint32_t> arms;
};

TEST(TurnOrderTest, ExitsRunFromLeftThroughStraightToRight) {
  ScratchNet net;
  // Arriving from the west (the arm at 180 degrees heads east into the
  // node); the slots are filled south, arriving, north, east.
  Star star(net, {270, 180, 90, 0});
  int order[5], sectors[5];
  const int slot = OrderTurnsAtNode(net.db(), star.center, star.arms[1], order, sectors);
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(order[0], 2);  // north: left
  EXPECT_EQ(order[1], 3);  // east: straight on
  EXPECT_EQ(order[2], 0);  // south: right
  EXPECT_EQ(order[3], 4);  // free slots last, in slot order
  EXPECT_EQ(order[4], 5);
  EXPECT_EQ(sectors[0], 0);
  EXPECT_EQ(sectors[1], 1);
  EXPECT_EQ(sectors[2], 2);
}

TEST(TurnOrderTest, SharpLeftFallsIntoTheBackSector) {
  ScratchNet net;
  // Arriving eastwards; the other arm leaves 160 degrees to the left.
  Star star(net, {180, 160});
  int order[5], sectors[5];
  OrderTurnsAtNode(net.db(), star.center, star.arms[0], order, sectors);
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(sectors[0], 3);
}

TEST(TurnOrderTest, ArrivingSegmentNotAtTheNodeFillsOnlyFiveEntries) {
  ScratchNet net;
  Star star(net, {0, 60, 120, 180, 240, 300});
  int order[5];
  EXPECT_EQ(OrderTurnsAtNode(net.db(), star.center, 12345, order), kNodeSlots);
}

TEST(NextTurnTest, ThroughNodeAnnouncesOnlyRealBendsInTownNetworks) {
  struct Case {
    uint8_t scala;
    double exit;  // direction of the second arm, degrees
    bool announced;
  } cases[] = {
      {1, 300, false},  // extra-urban through node: never
      {0, 300, true},   // urban: a 60-degree bend
      {0, 350, false},  // urban: within 45 degrees of straight on
  };
  for (const Case& c : cases) {
    ScratchNet net(c.scala);
    Star star(net, {180, c.exit});
    const uint32_t next = FindNextTurn(net.db(), star.center, star.arms[0], 0);
    EXPECT_EQ(next, c.announced ? star.arms[1] : 0u) << int(c.scala) << " " << c.exit;
  }
}

TEST(NextTurnTest, RightTurnWinsOverLeftAndOtherStreetOverSame) {
  ScratchNet net(1);
  // Arriving eastwards; exits 60 degrees left and 60 degrees right.
  Star star(net, {180, 60, 300});
  EXPECT_EQ(FindNextTurn(net.db(), star.center, star.arms[0], 0), star.arms[2]);
  // With the right exit on the arriving street, the left one (another
  // street) is announced.
  const uint32_t street = star.b.Street("Via Roma", 0);
  net.db().segments().SetStreetId(star.arms[2], street);
  EXPECT_EQ(FindNextTurn(net.db(), star.center, star.arms[0], street), star.arms[1]);
}

// ---- Time tables -------------------------------------------------------------------

TEST(LegTimesTest, KilometreAtSixtyTakesSixtySecondsTimesTheBandMultiplier) {
  ScratchNet net;
  LegTimes t;
  ComputeLegTimes(net.db(), 0, 0, 0, 0, 7, &t, 0, false, 1000);
  EXPECT_EQ(t.cell[0][0], 60u);   // 1.0
  EXPECT_EQ(t.cell[0][1], 100u);  // 0.6
  EXPECT_EQ(t.cell[0][2], 53u);   // 1.14: 52.6 up
  EXPECT_EQ(t.cell[0][3], 80u);   // 0.75
  EXPECT_EQ(t.cell[6][0], 43u);   // 1.4: 42.9 up
  // Slope -10 divides by the second slope divisor (0.7); in town by 0.8.
  ComputeLegTimes(net.db(), 0, 0, 0, 0, 7, &t, static_cast<uint8_t>(-10), false, 1000);
  EXPECT_EQ(t.cell[0][0], 86u);  // 85.7 up
  ComputeLegTimes(net.db(), 0, 0, 0, 0, 7, &t, 0, true, 1000);
  EXPECT_EQ(t.cell[0][0], 75u);
}

TEST(LegTimesTest, ExtraUrbanFormFillsOneRowOfThree) {
  ScratchNet net(1);
  LegTimes t;
  ComputeLegTimes(net.db(), 0, 0, 0, 0, 7, &t, 0, false, 1000);
  EXPECT_EQ(t.cell[0][2], 53u);
  EXPECT_EQ(t.cell[0][3], 0u);
  EXPECT_EQ(t.cell[1][0], 0u);
}

TEST(LegTimesTest, ZeroSpeedsAndDivisorsNeverDivideByZero) {
  ScratchNet net;
  NetParams& timing = net.db().timing().params;
  timing.MidSpeed[7] = 0;
  timing.SlopeMul[0] = 0;
  timing.TownMul = 0;
  LegTimes t;
  ComputeLegTimes(net.db(), 0, 0, 0, 0, 7, &t, 3, true, 1000);
  EXPECT_EQ(t.cell[0][0], kMaxLegTime);
  timing.MidSpeed[7] = 60;
  timing.TimeZoneMul[0][1] = 0;
  ComputeLegTimes(net.db(), 0, 0, 0, 0, 7, &t, 3, true, 1000);
  EXPECT_EQ(t.cell[0][0], 60u);  // the zero divisors are not applied
  EXPECT_EQ(t.cell[0][1], kMaxLegTime);
}

class SegmentTimesTest : public ::testing::Test {
 protected:
  explicit SegmentTimesTest(uint8_t scala = 0) : net_(scala), b_(net_.builder()) {}
  uint32_t Straight(int32_t dx, std::vector<GeoPoint> shape, uint8_t flags) {
    SegmentOptions options;
    options.level = 7;
    options.flags = flags;
    options.shape = std::move(shape);
    return b_.Segment(b_.Node(X, Y), b_.Node(X + dx, Y), options);
  }
  ScratchNet net_;
  testing::NetworkBuilder b_;
};

TEST_F(SegmentTimesTest, AutoLengthWithoutAutoTimesKeepsTheTimes) {
  const uint32_t s = Straight(20000, {}, SEGF_AUTO_LENGTH);
  CNetDB& db = net_.db();
  db.segments().SetLength(s, 1);
  const uint32_t before = db.segments().GetTime(s, 0, 0);
  UpdateSegmentTimes(db, s);
  EXPECT_EQ(db.segments().GetLength(s),
            static_cast<uint32_t>(SphereDistance(X, Y, X + 20000, Y)));
  EXPECT_EQ(db.segments().GetTime(s, 0, 0), before);
}

TEST_F(SegmentTimesTest, ShapePointOnAStraightLineAddsTheStraightBendSecond) {
  CNetDB& db = net_.db();
  const uint32_t plain = Straight(40000, {}, SEGF_AUTO_LENGTH | SEGF_AUTO_TIMES);
  const uint32_t bent = Straight(40000, {{X + 20000, Y}}, SEGF_AUTO_LENGTH | SEGF_AUTO_TIMES);
  UpdateSegmentTimes(db, plain);
  UpdateSegmentTimes(db, bent);
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 5; ++c) {
      const uint32_t a = db.segments().GetTime(plain, r, c);
      const uint32_t b = db.segments().GetTime(bent, r, c);
      EXPECT_GE(b, a + 1) << r << "," << c;  // one bend second, plus the rounding of two legs
      EXPECT_LE(b, a + 2) << r << "," << c;
    }
  }
}

class InternationalTimesTest : public SegmentTimesTest {
 protected:
  InternationalTimesTest() : SegmentTimesTest(2) {}
};

TEST_F(InternationalTimesTest, TimesComeFromTheStoredLengthAsOnePiece) {
  CNetDB& db = net_.db();
  const uint32_t s = Straight(40000, {{X + 20000, Y + 20000}}, SEGF_AUTO_TIMES);
  db.segments().SetLength(s, 1000);
  UpdateSegmentTimes(db, s);
  EXPECT_EQ(db.segments().GetTime(s, 0, 0), 60u);  // 1 km at 60 km/h
}

// ---- Partial measures ---------------------------------------------------------------

// A segment east 10,000 units, then north 10,000 and north again 10,000:
// A -> P1 (east) -> P2 (north) -> B, level 5 (50 km/h), outside towns.
class PartialTest : public ::testing::Test {
 protected:
  PartialTest() : b_(net_.builder()) {
    SegmentOptions options;
    options.level = 5;
    options.shape = {{X + 10000, Y}, {X + 10000, Y + 10000}};
    a_ = b_.Node(X, Y);
    b2_ = b_.Node(X + 10000, Y + 20000);
    s_ = b_.Segment(a_, b2_, options);
    std::vector<SegPointRecord> p;
    net_.db().GetSegmentPoints(s_, &p);
    p1_ = p[0].id;
    p2_ = p[1].id;
    speeds_.fill(0);  // the mean speeds
  }
  static double D(double x1, double y1, double x2, double y2) { return GreatCircleDistance(x1, y1, x2, y2); }
  // Seconds of a piece at 50 km/h (cell 0, 0).
  static uint32_t T(double metres) { return static_cast<uint32_t>(std::ceil(metres * 3.6 / 50)); }

  ScratchNet net_;
  testing::NetworkBuilder b_;
  uint32_t a_ = 0, b2_ = 0, s_ = 0, p1_ = 0, p2_ = 0;
  LevelSpeeds speeds_{};
};

TEST_F(PartialTest, FromFirstNodeToTheFirstLegMeasuresHalfOfIt) {
  uint32_t length = 0, time = 0;
  MeasureNodeToPoint(net_.db(), s_, 0, a_, &length, &time, speeds_);
  const double half = D(X, Y, X + 5000, Y);
  EXPECT_EQ(length, static_cast<uint32_t>(half));
  EXPECT_EQ(time, T(half));
}

TEST_F(PartialTest, WalkToALaterLegAddsTheBendTime) {
  uint32_t length = 0, time = 0;
  MeasureNodeToPoint(net_.db(), s_, p2_, a_, &length, &time, speeds_);
  const double east = D(X, Y, X + 10000, Y);
  const double north = D(X + 10000, Y, X + 10000, Y + 10000);
  const double half = D(X + 10000, Y + 10000, X + 10000, Y + 15000);
  EXPECT_EQ(length, static_cast<uint32_t>(east) + static_cast<uint32_t>(north) + static_cast<uint32_t>(half));
  // The walk turns left at P1: sector 0, sign "none" 4 s.
  EXPECT_EQ(time, T(east) + T(north) + 4 + T(half));
}

TEST_F(PartialTest, FromTheSecondNodeTheWalkRunsBackFromThePointAfterThePick) {
  uint32_t length = 0, time = 0;
  MeasureNodeToPoint(net_.db(), s_, p1_, b2_, &length, &time, speeds_);
  // Walk P2 -> B, then the piece P2 -> middle of the leg P1 -> P2.
  const double tail = D(X + 10000, Y + 10000, X + 10000, Y + 20000);
  const double half = D(X + 10000, Y + 10000, X + 10000, Y + 5000);
  EXPECT_EQ(length, static_cast<uint32_t>(tail) + static_cast<uint32_t>(half));
  EXPECT_EQ(time, T(tail) + T(half));
}

TEST_F(PartialTest, VehicleSpeedScalesTheTime) {
  uint32_t length = 0, time = 0, slow = 0;
  MeasureNodeToPoint(net_.db(), s_, 0, a_, &length, &time, speeds_);
  speeds_[5] = 25;  // half the mean speed of level 5
  MeasureNodeToPoint(net_.db(), s_, 0, a_, &length, &slow, speeds_);
  EXPECT_EQ(slow, 2 * time);
}

TEST_F(PartialTest, BetweenTwoPicksInEitherOrder) {
  uint32_t l1 = 0, t1 = 0, l2 = 0, t2 = 0;
  MeasureBetweenPoints(net_.db(), s_, 0, p2_, &l1, &t1, speeds_);
  MeasureBetweenPoints(net_.db(), s_, p2_, 0, &l2, &t2, speeds_);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(t1, t2);
  // Middle of the first leg -> P1 -> P2, then P2 -> middle of the last leg.
  const double a = D(X + 5000, Y, X + 10000, Y);
  const double b = D(X + 10000, Y, X + 10000, Y + 10000);
  const double c = D(X + 10000, Y + 10000, X + 10000, Y + 15000);
  EXPECT_EQ(l1, static_cast<uint32_t>(a) + static_cast<uint32_t>(b) + static_cast<uint32_t>(c));
  EXPECT_EQ(t1, T(a) + T(b) + 4 + T(c));
  MeasureBetweenPoints(net_.db(), s_, p1_, p1_, &l1, &t1, speeds_);
  EXPECT_EQ(l1, 0u);
  EXPECT_EQ(t1, 0u);
}

TEST_F(PartialTest, TopologyHelpers) {
  CNetDB& db = net_.db();
  EXPECT_EQ(GetOtherNode(db, s_, a_), b2_);
  EXPECT_EQ(GetOtherNode(db, s_, b2_), a_);
  EXPECT_EQ(GetEndPointAtNode(db, a_, s_), p1_);
  EXPECT_EQ(GetEndPointAtNode(db, b2_, s_), p2_);
  EXPECT_EQ(GetPreviousPoint(db, s_, p2_), p1_);
  EXPECT_EQ(GetPreviousPoint(db, s_, p1_), 0u);
  EXPECT_EQ(GetSegmentSlot(db, a_, s_), 0);
  uint32_t between[kNodeSlots];
  EXPECT_EQ(GetSegmentsBetween(db, a_, b2_, between), 1);
  EXPECT_EQ(between[0], s_);
  EXPECT_NEAR(GetSegmentHeading(db, a_, s_, kHeadingLeaving), 0.0, 1e-9);
  EXPECT_NEAR(GetSegmentHeading(db, b2_, s_, kHeadingArriving), kPi / 2, 1e-9);
  EXPECT_NEAR(GetNodeBearing(db, a_, b2_), std::atan2(20000.0, 10000.0), 1e-9);
  EXPECT_EQ(GetNodeDistance(db, a_, b2_), static_cast<uint32_t>(D(X, Y, X + 10000, Y + 20000)));
  int32_t lon = 0, lat = 0;
  GetLegMidpoint(db, s_, p1_, &lon, &lat, true);
  EXPECT_EQ(lon, X + 10000);
  EXPECT_EQ(lat, Y + 5000);
  GetLegMidpoint(db, s_, p1_, &lon, &lat, false);
  EXPECT_EQ(lon, X + 5000);
  EXPECT_EQ(lat, Y + 10000);
}

}  // namespace
}  // namespace tebin
