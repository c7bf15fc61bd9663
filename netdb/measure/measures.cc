#include "netdb/measure/measures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/geo/geometry.h"

namespace tebin {

namespace {

struct Pos {
  double x = 0;
  double y = 0;
};

Pos NodePos(CNetDB& db, uint32_t node) {
  return {static_cast<double>(db.nodes().GetLongitude(node)), static_cast<double>(db.nodes().GetLatitude(node))};
}

Pos PointPos(const SegPointRecord& p) { return {static_cast<double>(p.longitude), static_cast<double>(p.latitude)}; }

double Heading(const Pos& a, const Pos& b) { return VectorAngle(a.x, a.y, b.x, b.y); }

double Distance(const Pos& a, const Pos& b) { return GreatCircleDistance(a.x, a.y, b.x, b.y); }

int ClampLevel(int level) { return std::clamp(level, 0, kRoadLevels - 1); }

uint32_t SaturateU32(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return kMaxLegTime;
  return static_cast<uint32_t>(v);
}

// The whole line of a segment: first end node, shape points, second end node.
std::vector<Pos> SegmentLine(CNetDB& db, uint32_t segment, std::vector<SegPointRecord>* points) {
  db.GetSegmentPoints(segment, points);
  std::vector<Pos> line;
  line.reserve(points->size() + 2);
  line.push_back(NodePos(db, db.segments().GetNode1(segment)));
  for (const SegPointRecord& p : *points) line.push_back(PointPos(p));
  line.push_back(NodePos(db, db.segments().GetNode2(segment)));
  return line;
}

// Index in the chain of a picked point (0 for the leg from Node1ID, i + 1
// for the leg that starts at the i-th point); -1 when not in the chain.
int PickedLeg(const std::vector<SegPointRecord>& points, uint32_t point) {
  if (point == 0) return 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (points[i].id == point) return static_cast<int>(i) + 1;
  }
  return -1;
}

// Sums legs of a walk along a segment as the route measures do: each piece
// adds its first time cell scaled by the speed factor and its length; from
// the second leg of a walk on, the bend time of the heading change.
class WalkCost {
 public:
  WalkCost(CNetDB& db, uint32_t segment, const LevelSpeeds& speeds) : db_(db) {
    level_ = ClampLevel(db.segments().GetLevel(segment));
    slope_ = db.segments().GetSlope(segment);
    in_town_ = db.ResolveZones(0, segment, 2) != 0;
    const uint16_t mean = db.timing().params.MidSpeed[level_];
    const uint16_t vehicle = speeds[level_];
    // A zero speed on either side leaves the mean-speed times as they are.
    factor_ = (level_ < 12 && mean != 0 && vehicle != 0) ? static_cast<float>(mean) / vehicle : 1.0f;
  }

  void Leg(const Pos& a, const Pos& b, bool with_bend) {
    LegTimes t;
    ComputeLegTimes(db_, a.x, a.y, b.x, b.y, level_, &t, slope_, in_town_, 0);
    time_ += std::trunc(static_cast<double>(t.cell[0][0]) * factor_);
    length_ += std::trunc(Distance(a, b));
    const double heading = Heading(a, b);
    if (with_bend && have_heading_) {
      time_ += db_.timing().sectors[TurnSectorOf(db_, heading - heading_)].TurnTime[SIGN_NONE];
    }
    heading_ = heading;
    have_heading_ = true;
  }

  void Result(uint32_t* length, uint32_t* time) const {
    *length = SaturateU32(length_);
    *time = SaturateU32(time_);
  }

 private:
  CNetDB& db_;
  int level_ = 0;
  uint8_t slope_ = 0;
  bool in_town_ = false;
  float factor_ = 1.0f;
  double length_ = 0;
  double time_ = 0;
  double heading_ = 0;
  bool have_heading_ = false;
};

}  // namespace

// ---- Topology ------------------------------------------------------------------------

uint32_t GetOtherNode(CNetDB& db, uint32_t segment, uint32_t node) {
  const uint32_t n1 = db.segments().GetNode1(segment);
  return node == n1 ? db.segments().GetNode2(segment) : n1;
}

uint32_t GetEndPointAtNode(CNetDB& db, uint32_t node, uint32_t segment) {
  const uint32_t first = db.segments().GetPointId(segment);
  if (first == 0 || node == db.segments().GetNode1(segment)) return first;
  std::vector<SegPointRecord> points;
  db.GetSegmentPoints(segment, &points);
  return points.empty() ? 0 : points.back().id;
}

uint32_t GetPreviousPoint(CNetDB& db, uint32_t segment, uint32_t point) {
  std::vector<SegPointRecord> points;
  db.GetSegmentPoints(segment, &points);
  for (size_t i = 1; i < points.size(); ++i) {
    if (points[i].id == point) return points[i - 1].id;
  }
  return 0;
}

int GetSegmentSlot(CNetDB& db, uint32_t node, uint32_t segment) {
  for (int slot = 0; slot < kNodeSlots; ++slot) {
    if (db.nodes().GetSegment(node, slot) == segment) return slot;
  }
  return kNodeSlots;
}

int GetSegmentsBetween(CNetDB& db, uint32_t a, uint32_t b, uint32_t out[kNodeSlots]) {
  int n = 0;
  for (int slot = 0; slot < kNodeSlots; ++slot) {
    const uint32_t s = db.nodes().GetSegment(a, slot);
    if (s != 0 && GetOtherNode(db, s, a) == b) out[n++] = s;
  }
  return n;
}

// ---- Angles and turns -------------------------------------------------------------

double GetSegmentHeading(CNetDB& db, uint32_t node, uint32_t segment, int mode) {
  const Pos at = NodePos(db, node);
  Pos ref;
  if (uint32_t p = GetEndPointAtNode(db, node, segment); p != 0) {
    ref = {static_cast<double>(db.points().GetLongitude(p)), static_cast<double>(db.points().GetLatitude(p))};
  } else {
    ref = NodePos(db, GetOtherNode(db, segment, node));
  }
  return mode == kHeadingArriving ? Heading(ref, at) : Heading(at, ref);
}

double GetNodeBearing(CNetDB& db, uint32_t a, uint32_t b) { return Heading(NodePos(db, a), NodePos(db, b)); }

uint32_t GetNodeDistance(CNetDB& db, uint32_t a, uint32_t b) {
  const int32_t d = SphereDistance(db.nodes().GetLongitude(a), db.nodes().GetLatitude(a), db.nodes().GetLongitude(b),
                                   db.nodes().GetLatitude(b));
  return static_cast<uint32_t>(std::max(d, 0));
}

int TurnSectorOf(CNetDB& db, double angle) {
  const auto& t = db.timing().sectors;
  const std::array<AngleBounds, kTurnSectors> bounds = {
      AngleBounds{t[0].LowAngle, t[0].HighAngle}, AngleBounds{t[1].LowAngle, t[1].HighAngle},
      AngleBounds{t[2].LowAngle, t[2].HighAngle}, AngleBounds{t[3].LowAngle, t[3].HighAngle}};
  return FindAngleSector(angle, std::span<const AngleBounds, 4>(bounds));
}

int OrderTurnsAtNode(CNetDB& db, uint32_t node, uint32_t arriving, int order[5], int sectors[5]) {
  const double h0 = GetSegmentHeading(db, node, arriving, kHeadingArriving);
  int result = kNodeSlots;
  double angle[5];
  int n = 0;
  for (int slot = 0; slot < kNodeSlots; ++slot) {
    const uint32_t s = db.nodes().GetSegment(node, slot);
    if (s == arriving && result == kNodeSlots) {
      result = slot;
      continue;
    }
    if (n == 5) continue;  // the arriving segment does not stand at the node
    if (s == 0) {
      angle[n] = -kPi;
    } else {
      double a = GetSegmentHeading(db, node, s, kHeadingLeaving) - h0;
      if (a > kPi) {
        a -= kTwoPi;
      } else if (a < -kPi) {
        a += kTwoPi;
      }
      angle[n] = a;
    }
    order[n++] = slot;
  }
  // Largest angle first; neighbours change places only when strictly out of
  // order, so equal angles keep slot order and free slots stay last.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < 5; ++i) {
      if (angle[i] < angle[i + 1]) {
        std::swap(angle[i], angle[i + 1]);
        std::swap(order[i], order[i + 1]);
        swapped = true;
      }
    }
  }
  if (sectors) {
    for (int i = 0; i < 5; ++i) sectors[i] = TurnSectorOf(db, angle[i]);
  }
  return result;
}

uint32_t FindNextTurn(CNetDB& db, uint32_t node, uint32_t arriving, uint32_t street) {
  const bool urban = db.header().Scala == 0;
  const double tolerance = urban ? 0.7853981633974483 : 0.08726646259971647;
  const uint32_t far_end = GetOtherNode(db, arriving, node);
  const double d = GetSegmentHeading(db, node, arriving, kHeadingArriving);
  int count = 0;
  uint32_t same = 0, other = 0;
  double same_o = 0, other_o = 0;
  for (int slot = 0; slot < kNodeSlots; ++slot) {
    const uint32_t s = db.nodes().GetSegment(node, slot);
    if (s == 0) continue;
    ++count;
    if (GetOtherNode(db, s, node) == far_end) continue;
    // (leaving - d + pi) reduced to 0..2pi: pi is straight on, less turns right.
    double o = GetSegmentHeading(db, node, s, kHeadingLeaving) + kPi / 2 - d;
    if (o < 0) o += kTwoPi;
    o = std::fmod(o + kPi / 2, kTwoPi);
    if (std::fabs(o - kPi) <= tolerance) continue;
    if (db.segments().GetStreetId(s) == street) {
      if (same == 0 || o < same_o) same = s, same_o = o;
    } else {
      if (other == 0 || o < other_o) other = s, other_o = o;
    }
  }
  if (count <= 2 && !urban) return 0;
  return other != 0 ? other : same;
}

// ---- Lengths and times ---------------------------------------------------------------

uint32_t MeasureSegmentLength(CNetDB& db, uint32_t segment) {
  std::vector<SegPointRecord> points;
  std::vector<Pos> line = SegmentLine(db, segment, &points);
  if (points.empty()) return GetNodeDistance(db, db.segments().GetNode1(segment), db.segments().GetNode2(segment));
  double sum = 0;
  for (size_t i = 1; i < line.size(); ++i) sum += Distance(line[i - 1], line[i]);
  return SaturateU32(sum);
}

uint32_t ComputeSegmentLength(CNetDB& db, uint32_t segment) {
  const uint32_t length = MeasureSegmentLength(db, segment);
  db.segments().SetLength(segment, length);
  return length;
}

void ComputeLegTimes(CNetDB& db, double x1, double y1, double x2, double y2, int level, LegTimes* out,
                     uint8_t slope, bool in_town, uint32_t length) {
  const NetParams& timing = db.timing().params;
  const double km = (length != 0 ? length : GreatCircleDistance(x1, y1, x2, y2)) * 0.001;
  double t = km * 3600.0;  // seconds at 1 km/h
  if (slope != 0) {
    const int s = std::abs(static_cast<int>(static_cast<int8_t>(slope)));
    const float divisor = timing.SlopeMul[s <= 8 ? 0 : (s <= 12 ? 1 : 2)];
    if (divisor > 0) t /= divisor;
  }
  if (in_town && timing.TownMul > 0) t /= timing.TownMul;
  const uint16_t mean = timing.MidSpeed[ClampLevel(level)];
  for (int i = 0; i < db.time_rows() && i < kTimeRows; ++i) {
    for (int j = 0; j < db.time_columns() && j < kTimeColumns; ++j) {
      const float speed = static_cast<float>(mean) * timing.TimeZoneMul[i][j];
      out->cell[i][j] = speed > 0 ? SaturateU32(std::ceil(t / speed)) : kMaxLegTime;
    }
  }
}

void RecomputeSegment(CNetDB& db, uint32_t segment, SegmentRecord* r) {
  const uint8_t flags = db.segments().GetFlags(segment);
  if (flags & SEGF_AUTO_LENGTH) r->length = MeasureSegmentLength(db, segment);
  if (!(flags & SEGF_AUTO_TIMES)) return;
  const int level = ClampLevel(db.segments().GetLevel(segment));
  const uint8_t slope = db.segments().GetSlope(segment);
  const bool in_town = db.ResolveZones(0, segment, 2) != 0;
  LegTimes table;
  std::vector<SegPointRecord> points;
  std::vector<Pos> line = SegmentLine(db, segment, &points);
  if (!points.empty() && db.header().Scala != 2) {
    // Legs from Node1ID through the points; every shape point adds the bend
    // time of its angle (sign "none").
    double sum[kTimeRows][kTimeColumns] = {};
    double previous = 0;
    for (size_t k = 1; k < line.size(); ++k) {
      LegTimes leg;
      ComputeLegTimes(db, line[k - 1].x, line[k - 1].y, line[k].x, line[k].y, level, &leg, slope, in_town, 0);
      const double heading = Heading(line[k - 1], line[k]);
      const double bend = k == 1 ? 0 : db.timing().sectors[TurnSectorOf(db, heading - previous)].TurnTime[SIGN_NONE];
      previous = heading;
      for (int i = 0; i < db.time_rows() && i < kTimeRows; ++i) {
        for (int j = 0; j < db.time_columns() && j < kTimeColumns; ++j) sum[i][j] += leg.cell[i][j] + bend;
      }
    }
    for (int i = 0; i < kTimeRows; ++i) {
      for (int j = 0; j < kTimeColumns; ++j) table.cell[i][j] = SaturateU32(sum[i][j]);
    }
  } else {
    ComputeLegTimes(db, line.front().x, line.front().y, line.back().x, line.back().y, level, &table, slope, in_town,
                    r->length);
  }
  for (int i = 0; i < kTimeRows; ++i) {
    for (int j = 0; j < kTimeColumns; ++j) r->times[i][j] = table.cell[i][j];
  }
}

void UpdateSegmentTimes(CNetDB& db, uint32_t segment) {
  SegmentRecord r;
  db.segments().ReadRecord(segment, &r);
  const uint8_t flags = db.segments().GetFlags(segment);
  RecomputeSegment(db, segment, &r);
  if (flags & SEGF_AUTO_LENGTH) db.segments().SetLength(segment, r.length);
  if (flags & SEGF_AUTO_TIMES) db.segments().SetTimes(segment, r.times);
}

void GetLegMidpoint(CNetDB& db, uint32_t segment, uint32_t point, int32_t* lon, int32_t* lat, bool use_points) {
  Pos a = NodePos(db, db.segments().GetNode1(segment));
  Pos b = NodePos(db, db.segments().GetNode2(segment));
  if (use_points && db.segments().GetPointId(segment) != 0) {
    std::vector<SegPointRecord> points;
    std::vector<Pos> line = SegmentLine(db, segment, &points);
    int leg = PickedLeg(points, point);
    if (leg >= 0) {
      a = line[leg];
      b = line[leg + 1];
    }
  }
  *lon = TruncToInt32((a.x + b.x) * 0.5);
  *lat = TruncToInt32((a.y + b.y) * 0.5);
}

void MeasureNodeToPoint(CNetDB& db, uint32_t segment, uint32_t point, uint32_t end_node, uint32_t* length,
                        uint32_t* time, const LevelSpeeds& speeds) {
  WalkCost walk(db, segment, speeds);
  std::vector<SegPointRecord> points;
  std::vector<Pos> line = SegmentLine(db, segment, &points);
  const int leg = std::max(PickedLeg(points, point), 0);
  Pos current = line.front();
  if (!points.empty()) {
    if (end_node == db.segments().GetNode1(segment)) {
      // From Node1ID through the points up to and including the picked one.
      for (int k = 1; k <= leg; ++k) walk.Leg(line[k - 1], line[k], true);
      current = line[leg];
    } else {
      // From the point after the picked one on to Node2ID.
      const size_t start = static_cast<size_t>(leg) + 1;
      for (size_t k = start + 1; k < line.size(); ++k) walk.Leg(line[k - 1], line[k], true);
      current = line[start];
    }
  }
  int32_t mx = 0, my = 0;
  GetLegMidpoint(db, segment, point, &mx, &my, true);
  walk.Leg(current, {static_cast<double>(mx), static_cast<double>(my)}, false);
  walk.Result(length, time);
}

void MeasureBetweenPoints(CNetDB& db, uint32_t segment, uint32_t point1, uint32_t point2, uint32_t* length,
                          uint32_t* time, const LevelSpeeds& speeds) {
  std::vector<SegPointRecord> points;
  std::vector<Pos> line = SegmentLine(db, segment, &points);
  int leg1 = PickedLeg(points, point1);
  int leg2 = PickedLeg(points, point2);
  if (leg1 < 0 || leg2 < 0 || leg1 == leg2) {
    *length = *time = 0;
    return;
  }
  if (leg2 < leg1) {
    std::swap(leg1, leg2);
    std::swap(point1, point2);
  }
  WalkCost walk(db, segment, speeds);
  int32_t mx = 0, my = 0;
  GetLegMidpoint(db, segment, point1, &mx, &my, true);
  Pos current{static_cast<double>(mx), static_cast<double>(my)};
  // Through the point after P1 and the following points up to P2.
  for (int k = leg1 + 1; k <= leg2; ++k) {
    walk.Leg(current, line[k], true);
    current = line[k];
  }
  GetLegMidpoint(db, segment, point2, &mx, &my, true);
  walk.Leg(current, {static_cast<double>(mx), static_cast<double>(my)}, false);
  walk.Result(length, time);
}

}  // namespace tebin
